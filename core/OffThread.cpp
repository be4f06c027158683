#include "OffThread.h"

#include <chrono>
#include <future>
#include <system_error>

namespace {

constexpr std::chrono::milliseconds kServeStep{20};

}  // namespace

void runServing(const std::function<void()>& work, const std::function<void()>& serve) {
    std::future<void> done;
    try {
        done = std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        // No thread to be had (the system's limit, or no address space for its stack): the work
        // runs here, the window waiting for it.
        work();
        return;
    }
    while (done.wait_for(kServeStep) != std::future_status::ready) {
        serve();
    }
    done.get();
}
