/*
 * Asks the X server for a window's frame widths and converts them to device-independent pixels.
 * The steps run from connection to atom to property, and each one that yields nothing ends the
 * call with an empty result, so callers need a fallback. Both requests wait for the server's
 * reply.
 */
#include "FrameExtents.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>

namespace {

struct FreeDeleter {
    void operator()(void* reply) const { std::free(reply); }
};

// The 1 passed below means "only if it exists": the server then creates no atom and answers with
// none when the name is unknown.
xcb_atom_t frameExtentsAtom(xcb_connection_t* connection) {
    constexpr const char* kName = "_NET_FRAME_EXTENTS";
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(kName)), kName),
        nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

std::optional<QMargins> frameExtents(const QWidget& window) {
    // Only the xcb platform holds an X connection; the offscreen one may answer for X11 without.
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        !window.testAttribute(Qt::WA_WState_Created)) {
        return std::nullopt;
    }
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return std::nullopt;
    }
    const xcb_atom_t atom = frameExtentsAtom(connection);
    if (atom == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    // winId() would create a native window for a widget without one, hence the check for
    // WA_WState_Created above.
    const auto id = static_cast<xcb_window_t>(window.winId());
    const std::unique_ptr<xcb_get_property_reply_t, FreeDeleter> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, atom, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    // Four 32-bit values make 16 bytes; a property that is not set has format 0 and ends here too.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
        return std::nullopt;
    }
    // Left, right, top, bottom, in the screen's pixels.
    const auto* extents = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const qreal ratio = window.devicePixelRatio();
    const auto scaled = [ratio](std::uint32_t pixels) {
        return static_cast<int>(std::lround(pixels / ratio));
    };
    // QMargins takes left, top, right, bottom, so the middle two change places. At a ratio of 1.5,
    // a top of 45 pixels becomes 30.
    return QMargins(scaled(extents[0]), scaled(extents[2]), scaled(extents[1]), scaled(extents[3]));
}
