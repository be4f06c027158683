#pragma once

#include <mutex>
#include <string>
#include <thread>

// A module of the game's own, in its private library folder beside the program (found from the
// program's own path, so the build tree and an installed package both find theirs), loaded once:
// ahead on a thread of its own, or at the first need, which then waits for a load under way.
class PrivateModule {
public:
    explicit PrivateModule(std::string fileName);
    ~PrivateModule();
    PrivateModule(const PrivateModule&) = delete;
    PrivateModule& operator=(const PrivateModule&) = delete;

    void loadAhead();
    // The module's symbol; throws std::runtime_error with the reason in German when the module
    // cannot be loaded or lacks it.
    void* symbol(const char* name);

private:
    void load();

    std::string m_fileName;
    std::once_flag m_loaded;
    void* m_handle = nullptr;
    std::string m_failure;
    std::mutex m_aheadLock;
    std::thread m_ahead;
};
