/*
 * Changes X11 properties of a window by reading the current value, editing it and writing the
 * whole list back, so that entries Qt has set survive. Each install function attaches an OnShow
 * filter holding its amendment, and the filter hands that amendment the X11 connection and window
 * id at each show event. The amendments must give the same result when repeated, since a window
 * may be hidden and shown many times.
 */
#include "WindowManagerHints.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>

namespace {

// xcb allocates replies with malloc, so unique_ptr must release them with free rather than delete.
struct FreeDeleter {
    void operator()(void* reply) const { std::free(reply); }
};

// The Motif hints' fields and bits, as window managers read _MOTIF_WM_HINTS.
constexpr std::uint32_t kMotifFunctionsFlag = 1U << 0;
constexpr std::uint32_t kMotifResize = 1U << 1;
constexpr std::uint32_t kMotifMaximize = 1U << 4;
constexpr std::uint32_t kMotifFields = 5;

// Waits for the server's answer. The 0 passed to xcb_intern_atom makes the server create the atom
// if it does not exist yet, so XCB_ATOM_NONE comes back only when the request fails.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Reads at most 1024 32-bit values. A property that is not set is reported with format 0, so it
// gives an empty vector, just as a failed request does.
std::vector<std::uint32_t> property(xcb_connection_t* connection, xcb_window_t window,
                                    xcb_atom_t name, xcb_atom_t type) {
    const std::unique_ptr<xcb_get_property_reply_t, FreeDeleter> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, 1024), nullptr));
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 20 bytes make 5 values.
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

void setProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                 xcb_atom_t type, const std::vector<std::uint32_t>& values) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, name, type, 32,
                        static_cast<std::uint32_t>(values.size()), values.data());
    // xcb only queues requests; the flush sends the change at once.
    xcb_flush(connection);
}

using Amend = std::function<void(xcb_connection_t*, xcb_window_t)>;

// Runs its amendment on the window's X11 window each time the window is shown: Qt has created
// and described it by then, and maps it right after.
class OnShow final : public QObject {
public:
    // The window is the parent and deletes the filter with itself, so callers need not keep the
    // pointer.
    OnShow(QWidget& window, Amend amend) : QObject(&window), m_amend(std::move(amend)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && QGuiApplication::platformName() == u"xcb") {
            const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
            auto* window = static_cast<QWidget*>(watched);
            if (x11 != nullptr && x11->connection() != nullptr && window->isWindow()) {
                m_amend(x11->connection(), static_cast<xcb_window_t>(window->winId()));
            }
        }
        // The event is only observed; returning true would keep it from the window.
        return false;
    }

private:
    Amend m_amend;
};

}  // namespace

namespace WindowManagerHints {

void installFixedSize(QWidget& window) {
    new OnShow(window, [](xcb_connection_t* connection, xcb_window_t id) {
        const xcb_atom_t motif = atomNamed(connection, "_MOTIF_WM_HINTS");
        std::vector<std::uint32_t> hints = property(connection, id, motif, motif);
        if (hints.size() < kMotifFields || (hints[0] & kMotifFunctionsFlag) == 0U) {
            return;  // all functions: Qt names them only for a window with a title bar
        }
        // Element 0 holds the flags, element 1 the functions. The mask is 0x12, so 0x3E becomes
        // 0x2C and the other functions stay.
        hints[1] &= ~(kMotifResize | kMotifMaximize);
        setProperty(connection, id, motif, motif, hints);
    });
}

void installOffTaskbar(QWidget& window) {
    new OnShow(window, [](xcb_connection_t* connection, xcb_window_t id) {
        // Qt keeps the states it does not know of when it writes its own before mapping.
        const xcb_atom_t state = atomNamed(connection, "_NET_WM_STATE");
        std::vector<std::uint32_t> states = property(connection, id, state, XCB_ATOM_ATOM);
        for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
            const xcb_atom_t skip = atomNamed(connection, name);
            // On a later show the atoms may still be listed; the check avoids duplicates.
            if (std::find(states.begin(), states.end(), skip) == states.end()) {
                states.push_back(skip);
            }
        }
        setProperty(connection, id, state, XCB_ATOM_ATOM, states);
    });
}

}  // namespace WindowManagerHints
