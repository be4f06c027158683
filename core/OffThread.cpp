#include "OffThread.h"

#include <chrono>
#include <future>

namespace {

constexpr std::chrono::milliseconds kServeStep{20};

}  // namespace

void runServing(const std::function<void()>& work, const std::function<void()>& serve) {
    std::future<void> done = std::async(std::launch::async, work);
    while (done.wait_for(kServeStep) != std::future_status::ready) {
        serve();
    }
    done.get();
}
