/*
 * Loads a shared library from a folder found relative to the running program, at most once, and
 * hands out its functions by name. The load runs either on a helper thread started ahead or inside
 * the first lookup; a lookup that comes during the load waits for it. A failed load is kept as
 * text and thrown at each lookup.
 */
#include "PrivateModule.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <dlfcn.h>

#include "ThreadName.h"

namespace {

std::filesystem::path moduleFolder() {
    std::error_code failure;
    // On failure the path is empty, which leaves the module folder relative to the working
    // directory.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
    return (program.parent_path() / TONLOTTO_MODULE_DIR).lexically_normal();
}

}  // namespace

PrivateModule::PrivateModule(std::string fileName) : m_fileName(std::move(fileName)) {}

PrivateModule::~PrivateModule() {
    const std::lock_guard lock(m_aheadLock);
    if (m_ahead.joinable()) {
        // Destroying a thread that is still joinable would end the program.
        m_ahead.join();
    }
}

void PrivateModule::loadAhead() {
    const std::lock_guard lock(m_aheadLock);
    // A finished thread stays joinable until joined, so later calls start no second one.
    if (!m_ahead.joinable()) {
        m_ahead = std::thread([this] {
            nameThisThread("tonlotto-load");
            std::call_once(m_loaded, [this] { load(); });
        });
    }
}

void* PrivateModule::symbol(const char* name) {
    std::call_once(m_loaded, [this] { load(); });
    if (m_handle == nullptr) {
        throw std::runtime_error(m_failure);
    }
    void* found = dlsym(m_handle, name);
    if (found == nullptr) {
        throw std::runtime_error("das Modul " + m_fileName + " ist unvollständig");
    }
    return found;
}

void PrivateModule::load() {
    const std::filesystem::path path = moduleFolder() / m_fileName;
    // RTLD_NOW makes unresolved functions fail here, not at their first call.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        // A module that is there but does not load (damaged, or a library it needs is missing):
        // the loader's own words, in English, follow in brackets.
        const char* why = dlerror();
        std::error_code unknown;
        m_failure = "das Modul " + path.string() +
                    (!std::filesystem::exists(path, unknown) ? std::string(" fehlt")
                     : why != nullptr ? std::string(" lässt sich nicht laden (") + why + ")"
                                      : std::string(" lässt sich nicht laden"));
    }
}
