#pragma once

#include <QPushButton>

// A push button whose caption wraps at word boundaries onto further lines, centred, so that a
// long song name stays readable on an answer button. The ampersand still marks the access key.
class WrappingButton final : public QPushButton {
    Q_OBJECT

public:
    explicit WrappingButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
