#pragma once

#include <QGroupBox>

// A frame with a caption drawn as the classic toolkit draws it: the etched border lies wholly
// inside the frame's box, its top line at half the caption's height, the caption set into that
// line near the left. Controls placed inside the frame then lie inside its border, where the
// toolkit's own group box would draw the top line through them and its bottom edge out of sight.
class CaptionFrame final : public QGroupBox {
    Q_OBJECT

public:
    explicit CaptionFrame(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
