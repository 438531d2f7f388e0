// The application's main bundle: resources looked up by name in the resources directory, and the store
// receipt. The device sets it up before launch; lookups from any thread.
#pragma once

#include "platform/foundation/url.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace foundation {

class Bundle {
  public:
    // A bundle over an absolute resources directory.
    explicit Bundle(std::string resourcePath);

    // The main bundle: the current directory's until the device (or a test) installs another.
    static Bundle& mainBundle();
    static void setMainBundle(std::shared_ptr<Bundle> bundle);

    const std::string& resourcePath() const { return resourcePath_; }

    // The file URL of the resource "name.ext" (just "name" when ext is empty), or nothing when the
    // resources hold no such file.
    std::optional<URL> URLForResource(const std::string& name, const std::string& ext) const;
    // The path of the resource "name.type", or nothing when the resources hold no such file.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const;

    // Whether the bundle answers the store-receipt request at all.
    bool respondsToAppStoreReceiptURL() const;
    // The file URL of the store receipt ("StoreKit/NAME" in the resources), or nothing when there is none
    // or the bundle does not answer the request.
    std::optional<URL> appStoreReceiptURL() const;

    // Settings: the receipt's file name (nothing: no receipt; default "receipt"), and whether the bundle
    // answers the request (default yes).
    void setStoreReceiptName(std::optional<std::string> name);
    void setAnswersStoreReceiptURL(bool answers);

  private:
    std::optional<std::string> lookUp(const std::string& name, const std::string& ext) const;

    const std::string resourcePath_;
    mutable std::mutex mutex_;
    std::optional<std::string> receiptName_ = "receipt";
    bool answersReceiptURL_ = true;
};

} // namespace foundation
