#pragma once

#include <vector>

#include <QAccessible>
#include <QPushButton>
#include <QString>

#include "app/FrmMain.h"
#include "tests/support/Controls.h"

// The three answer captions as the player reads them: access-key marks resolved the way Qt draws
// a caption and reads it out.
inline std::vector<QString> shownCaptions(const FrmMain& form) {
    std::vector<QString> shown;
    for (int k = 1; k <= 3; ++k) {
        shown.push_back(
            QAccessible::queryAccessibleInterface(answerButton(form, k))->text(QAccessible::Name));
    }
    return shown;
}
