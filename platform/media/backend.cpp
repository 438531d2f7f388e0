/*
 * Holds the process's one backend behind a mutex, creating a FileBackend on demand.
 */
#include "platform/media/backend.h"

#include "platform/media/file_backend.h"

#include <mutex>

namespace media {

namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<Backend> backend;
};

Installed& installed() {
    // Never deleted, so it stays usable during exit.
    static Installed* instance = new Installed;
    return *instance;
}

} // namespace

std::shared_ptr<Backend> Backend::current() {
    auto& instance = installed();
    std::lock_guard lock(instance.mutex);
    // Created lazily. After install(nullptr), the next call creates a fresh FileBackend.
    if (!instance.backend)
        instance.backend = std::make_shared<FileBackend>();
    return instance.backend;
}

void Backend::install(std::shared_ptr<Backend> backend) {
    auto& instance = installed();
    std::lock_guard lock(instance.mutex);
    instance.backend = std::move(backend);
}

} // namespace media
