#pragma once

#include <stdexcept>
#include <string>

#include <QObject>
#include <QPushButton>
#include <QString>

// A window's control found by its object name, the game's name for it ("cmdRechts", "txtSek"),
// as a screen reader or a person sees the window: the forms hand out none of their widgets. A
// control that is not there, or not of that kind, throws std::out_of_range: it ends the test
// rather than its process.
template <typename Widget = QWidget>
Widget* control(const QObject& window, const QString& name) {
    Widget* const found = window.findChild<Widget*>(name);
    if (found == nullptr) {
        throw std::out_of_range("no control " + name.toStdString());
    }
    return found;
}

// The main window's answer button index, 1 to 3.
inline QPushButton* answerButton(const QObject& window, int index) {
    return control<QPushButton>(window, QStringLiteral("cmd(%1)").arg(index));
}
