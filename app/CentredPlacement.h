#pragma once

#include <QObject>

class QWidget;

// Keeps a top-level window centred on the screen that holds the pointer (or the primary one),
// its frame included: placed when it is shown, and once more when the window manager has put its
// frame around it, since only then is the frame's size known. The frame never lies off the
// screen's free area. Installs itself on the window and lives as long as the window.
class CentredPlacement final : public QObject {
public:
    static void install(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CentredPlacement(QWidget& window);
    void centre();

    QWidget& m_window;
    // Set once the window has been centred with its frame's real size.
    bool m_framed = false;
};
