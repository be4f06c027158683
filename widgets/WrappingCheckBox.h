#pragma once

#include <QCheckBox>

// A check box whose caption wraps at word boundaries beside the box, vertically centred; the
// whole control reacts to clicks. The ampersand still marks the access key.
class WrappingCheckBox final : public QCheckBox {
    Q_OBJECT

public:
    explicit WrappingCheckBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};
