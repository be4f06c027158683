#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTimer>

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
    // settled: called a check interval after the last placing, so the window manager has had
    // time to carry it out.
    void checkFrame(bool settled);
    void centre();
    // The window's outer box: its frame as the window manager announces it, else as Qt knows it.
    QRect framedGeometry() const;

    // Unframed: placed by the client area alone; Framed: placed by the real frame, not yet seen
    // there; Placed: seen there, done until the next showing.
    enum class Stage { Unframed, Framed, Placed };

    QWidget& m_window;
    QTimer m_frameCheck;
    int m_frameChecksLeft = 0;
    Stage m_stage = Stage::Unframed;
    QPoint m_target;  // where the frame's top left corner was put
};
