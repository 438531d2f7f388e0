// Native module that tells JavaScript three facts about the running build (simulator, test-distribution
// receipt, provisioning profile) as constants. Constants are gathered on whichever thread the runtime asks
// from; the module holds no state.
#pragma once

#include "platform/runtime/module.h"

#include <memory>
#include <optional>
#include <string>

class RNEnvironment final : public runtime::Module {
  public:
    static constexpr const char* className = "RNEnvironment";
    static std::string moduleName() { return ""; }
    static bool requiresMainQueueSetup() { return false; }

    std::shared_ptr<foundation::TaskQueue> methodQueue() override;
    std::optional<runtime::Value> constantsToExport() override;

    bool isSimulator() const;
    bool isAppStoreReceiptSandbox() const;
    bool hasEmbeddedMobileProvision() const;
};
