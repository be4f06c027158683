#pragma once

#include <QString>

#include "core/BoxStyle.h"

class QWidget;

// Modal message boxes by their classic style numbers (BoxStyle), over an owner window.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows the box modally over owner and returns the button chosen.
    virtual MsgAnswer show(QWidget* owner, BoxStyle style, const QString& title,
                           const QString& text) = 0;
};

class QtMessageBoxes final : public MessageBoxes {
public:
    MsgAnswer show(QWidget* owner, BoxStyle style, const QString& title,
                   const QString& text) override;
};
