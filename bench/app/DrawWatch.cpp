// Watches one window (and the windows inside it) on the X display for drawing, through the
// Damage extension: prints the monotonic clock's seconds (as Python's time.monotonic reads it)
// once for each drawing the X server reports, until the window is gone.
// Usage: DrawWatch WINDOW-ID
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include "bench/BenchHelp.h"

namespace {

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    if (answeredHelp(argc, argv,
                     "Usage: DrawWatch WINDOW-ID\n"
                     "Prints the monotonic clock's seconds once for each drawing the X server "
                     "reports in the window,\nuntil it is gone (bench/app/server-faults.py uses "
                     "it).\n")) {
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s WINDOW-ID\n", argv[0]);
        return 2;
    }
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    const xcb_query_extension_reply_t* damage =
        xcb_connection_has_error(x) != 0 ? nullptr : xcb_get_extension_data(x, &xcb_damage_id);
    if (damage == nullptr || damage->present == 0) {
        std::fprintf(stderr, "no X display with the Damage extension\n");
        return 1;
    }
    std::free(xcb_damage_query_version_reply(x, xcb_damage_query_version(x, 1, 1), nullptr));
    const xcb_damage_damage_t id = xcb_generate_id(x);
    // Qt draws into the top-level window itself; a report for each change, subtracted at once.
    xcb_damage_create(x, id, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);
    while (true) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_wait_for_event(x),
                                                                         &std::free);
        if (!event) {
            return 0;
        }
        const int type = event->response_type & 0x7f;
        if (type == XCB_DESTROY_NOTIFY || type == 0) {
            return 0;
        }
        if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            std::printf("%.6f\n", monotonicSeconds());
            std::fflush(stdout);
            xcb_damage_subtract(x, id, XCB_NONE, XCB_NONE);
            xcb_flush(x);
        }
    }
}
