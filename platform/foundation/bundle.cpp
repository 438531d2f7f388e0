/*
 * Resolves resources as regular files under the bundle's resource directory, tracing each lookup
 * and each store-receipt request, and keeps the two receipt settings behind a mutex. The main
 * bundle is a shared pointer that is never freed, first over the current directory and replaced by
 * setMainBundle.
 */
#include "platform/foundation/bundle.h"

#include "platform/foundation/console.h"

#include <sys/stat.h>

#include <filesystem>

namespace foundation {

namespace {

// Never freed, so it outlives static destruction; the current directory is read once, at the first
// call.
std::shared_ptr<Bundle>& installed() {
    static auto* bundle =
        new std::shared_ptr<Bundle>(std::make_shared<Bundle>(std::filesystem::current_path().string()));
    return *bundle;
}

} // namespace

Bundle::Bundle(std::string resourcePath) : resourcePath_(std::move(resourcePath)) {
}

Bundle& Bundle::mainBundle() {
    return *installed();
}

void Bundle::setMainBundle(std::shared_ptr<Bundle> bundle) {
    installed() = std::move(bundle);
}

// Only a regular file counts, with stat following symbolic links; a directory or missing path
// gives nothing. Name "Info" and ext "plist" give RESOURCE_DIR/Info.plist.
std::optional<std::string> Bundle::lookUp(const std::string& name, const std::string& ext) const {
    const std::string fileName = ext.empty() ? name : name + "." + ext;
    const std::string path = resourcePath_ + "/" + fileName;
    struct stat status;
    const bool found = ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    Trace::record("bundle", "resource " + fileName + (found ? " -> found" : " -> missing"));
    if (!found)
        return std::nullopt;
    return path;
}

std::optional<URL> Bundle::URLForResource(const std::string& name, const std::string& ext) const {
    auto path = lookUp(name, ext);
    if (!path)
        return std::nullopt;
    return URL::fileURLWithPath(*path);
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type) const {
    return lookUp(name, type);
}

bool Bundle::respondsToAppStoreReceiptURL() const {
    std::lock_guard lock(mutex_);
    return answersReceiptURL_;
}

std::optional<URL> Bundle::appStoreReceiptURL() const {
    // The name is copied under the lock, and the trace and URL are built after releasing it.
    std::optional<std::string> name;
    {
        std::lock_guard lock(mutex_);
        if (answersReceiptURL_)
            name = receiptName_;
    }
    Trace::record("bundle", "store receipt URL -> " + name.value_or("none"));
    if (!name)
        return std::nullopt;
    // The URL is built without checking that the receipt file exists.
    return URL::fileURLWithPath(resourcePath_ + "/StoreKit/" + *name);
}

void Bundle::setStoreReceiptName(std::optional<std::string> name) {
    std::lock_guard lock(mutex_);
    receiptName_ = std::move(name);
}

void Bundle::setAnswersStoreReceiptURL(bool answers) {
    std::lock_guard lock(mutex_);
    answersReceiptURL_ = answers;
}

} // namespace foundation
