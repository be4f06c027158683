#pragma once

#include <functional>

// Runs `work` on a thread of its own while the calling thread serves `serve` every 20 ms, for
// work that may wait on something outside the game (a song file on a slow or hung disk): the
// calling thread keeps the window answering. Work that ends within the first 20 ms is never
// served for; work that gets no thread runs on the calling thread. Returns once the work has
// ended and throws what it threw.
void runServing(const std::function<void()>& work, const std::function<void()>& serve);
