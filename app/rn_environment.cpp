/*
 * Registers RNEnvironment with the runtime and exports three booleans as module constants. Each
 * boolean is computed afresh by its own member each time constantsToExport runs, and the methods
 * run on the main task queue.
 */
#include "app/rn_environment.h"

#include "platform/foundation/bundle.h"
#include "platform/foundation/main_queue.h"
#include "platform/runtime/module_registry.h"

// Nothing reads the flag; its initializer registers the module.
const bool registered = runtime::registerModule<RNEnvironment>();

std::shared_ptr<foundation::TaskQueue> RNEnvironment::methodQueue() {
    return foundation::MainQueue::mainTaskQueue();
}

std::optional<runtime::Value> RNEnvironment::constantsToExport() {
    const bool simulator = isSimulator();
    const bool testFlight = isAppStoreReceiptSandbox();
    const bool mobileProvision = hasEmbeddedMobileProvision();
    // The keys are what JavaScript reads: isSimulator, isTestFlight and hasMobileProvision.
    return runtime::Value{
        {"isSimulator", simulator}, {"isTestFlight", testFlight}, {"hasMobileProvision", mobileProvision}};
}

bool RNEnvironment::isSimulator() const {
    return false;
}

bool RNEnvironment::isAppStoreReceiptSandbox() const {
    const auto& bundle = foundation::Bundle::mainBundle();
    // A bundle that cannot give a receipt URL answers false, as does one whose receipt URL is
    // empty.
    if (!bundle.respondsToAppStoreReceiptURL())
        return false;
    const auto receiptURL = bundle.appStoreReceiptURL();
    // Only a last path component of exactly sandboxReceipt counts.
    return receiptURL && receiptURL->lastPathComponent() == "sandboxReceipt";
}

bool RNEnvironment::hasEmbeddedMobileProvision() const {
    // True when the main bundle has a resource named embedded with extension mobileprovision.
    return foundation::Bundle::mainBundle().pathForResource("embedded", "mobileprovision").has_value();
}
