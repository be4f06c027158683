#pragma once

#include <string>
#include <vector>

// The threads of this process as the system lists them (/proc/self/task), for tests that check
// which threads run and whether they wake.
struct ThreadRecord {
    int id = 0;
    std::string name;
    // Voluntary and involuntary switches so far: a thread that sleeps adds none.
    long switches = 0;
};

std::vector<ThreadRecord> threadsNamed(const std::string& prefix);
// How many times the threads with a name starting with `prefix` were switched in so far.
long switchesOfThreadsNamed(const std::string& prefix);
