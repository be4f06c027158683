#include "PrivateModule.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <dlfcn.h>

#include "ThreadName.h"

namespace {

std::filesystem::path moduleFolder() {
    std::error_code failure;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
    return program.parent_path() / TONLOTTO_MODULE_DIR;
}

}  // namespace

PrivateModule::PrivateModule(std::string fileName) : m_fileName(std::move(fileName)) {}

PrivateModule::~PrivateModule() {
    const std::lock_guard lock(m_aheadLock);
    if (m_ahead.joinable()) {
        m_ahead.join();
    }
}

void PrivateModule::loadAhead() {
    const std::lock_guard lock(m_aheadLock);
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
        throw std::runtime_error("Das Modul " + m_fileName + " ist unvollständig");
    }
    return found;
}

void PrivateModule::load() {
    const std::filesystem::path path = moduleFolder() / m_fileName;
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        const char* why = dlerror();
        m_failure = "Das Modul " + path.string() + " lässt sich nicht laden" +
                    (why != nullptr ? std::string(": ") + why : std::string());
    }
}
