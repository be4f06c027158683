#pragma once

#include <QString>

class QWidget;

// Modal message boxes by their classic style numbers:
// 16 stop icon and OK, 48 warning icon and OK, 64 information icon and OK,
// 21 stop icon with Retry and Cancel. Texts are shown as plain text, never as markup.
enum class MsgAnswer { Ok, Retry, Cancel };

class MessageBoxes {
public:
    static constexpr int kStop = 16;
    static constexpr int kWarning = 48;
    static constexpr int kInformation = 64;
    static constexpr int kStopRetryCancel = 21;

    virtual ~MessageBoxes() = default;
    // Shows the box modally over owner and returns the button chosen.
    virtual MsgAnswer show(QWidget* owner, int style, const QString& title,
                           const QString& text) = 0;
};

class QtMessageBoxes final : public MessageBoxes {
public:
    MsgAnswer show(QWidget* owner, int style, const QString& title, const QString& text) override;
};
