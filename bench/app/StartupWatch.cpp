// Starts one program on the X display and times it as the X server sees it: from just before
// the exec to the first top-level window mapped, and to the first drawing into that window
// (the Damage extension, set up on every top-level window as it is created, so no drawing comes
// before the watch). At the map it reads the program's memory from /proc, then ends it.
// Prints one line: map_ms paint_ms rss_kib pss_kib threads. Usage: StartupWatch PROGRAM [ARGS...]
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Memory {
    long rss = -1;
    long pss = -1;
    long threads = -1;
};

// Rss and Pss from smaps_rollup, in KiB, and the number of threads; -1 where unread.
Memory memoryAndThreads(pid_t pid) {
    Memory memory;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        std::sscanf(line.c_str(), "Threads: %ld", &memory.threads);
    }
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    while (std::getline(rollup, line)) {
        std::sscanf(line.c_str(), "Rss: %ld", &memory.rss);
        std::sscanf(line.c_str(), "Pss: %ld", &memory.pss);
    }
    return memory;
}

// Whether the window says it belongs to the process: a window manager's frame does not.
bool belongsTo(xcb_connection_t* x, xcb_window_t window, pid_t pid) {
    const char name[] = "_NET_WM_PID";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, sizeof name - 1, name), nullptr),
        &std::free);
    if (!atom) {
        return false;
    }
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(
            x, xcb_get_property(x, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    return property && xcb_get_property_value_length(property.get()) == 4 &&
           *static_cast<uint32_t*>(xcb_get_property_value(property.get())) ==
               static_cast<uint32_t>(pid);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "Usage: %s PROGRAM [ARGS...]\n", argv[0]);
        return argc < 2 ? 2 : 0;
    }
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x) != 0) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(x, &xcb_damage_id);
    if (damage == nullptr || damage->present == 0) {
        std::fprintf(stderr, "the X server has no Damage extension\n");
        return 1;
    }
    std::free(xcb_damage_query_version_reply(x, xcb_damage_query_version(x, 1, 1), nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &mask));

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    // With a window manager the program's window is mapped into a frame, not onto the root:
    // the frame's children are watched too.
    std::set<xcb_window_t> watched;
    double mapMs = -1;
    double paintMs = -1;
    xcb_window_t mapped = XCB_NONE;
    Memory memory;
    const int fd = xcb_get_file_descriptor(x);
    while (paintMs < 0 && msSince(start) < 10000) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(x),
                                                                         &std::free);
        if (!event) {
            pollfd waiting{fd, POLLIN, 0};
            poll(&waiting, 1, 100);
            continue;
        }
        const int type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event.get());
            const xcb_damage_damage_t id = xcb_generate_id(x);
            xcb_damage_create(x, id, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_change_window_attributes(x, created->window, XCB_CW_EVENT_MASK, &mask);
            watched.insert(created->window);
            xcb_flush(x);
        } else if (type == XCB_MAP_NOTIFY && mapMs < 0) {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
            if (map->override_redirect == 0 && watched.count(map->window) != 0 &&
                belongsTo(x, map->window, pid)) {
                mapMs = msSince(start);
                memory = memoryAndThreads(pid);
                mapped = map->window;
            }
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            const auto* drawn = reinterpret_cast<xcb_damage_notify_event_t*>(event.get());
            if (mapMs >= 0 && drawn->drawable == mapped) {
                paintMs = msSince(start);
            }
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    xcb_disconnect(x);
    std::printf("%.2f %.2f %ld %ld %ld\n", mapMs, paintMs, memory.rss, memory.pss, memory.threads);
    return mapMs < 0 ? 1 : 0;
}
