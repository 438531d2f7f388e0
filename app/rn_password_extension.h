// Native module that lets JavaScript ask the password manager's app extension whether it is installed and
// for the login stored for a URL. Called by the runtime on the main queue; the module holds no state.
#pragma once

#include "platform/runtime/module.h"

#include <memory>
#include <string>
#include <vector>

class RNPasswordExtension final : public runtime::Module {
  public:
    static constexpr const char* className = "RNPasswordExtension";
    static std::string moduleName() { return ""; }
    static std::vector<runtime::MethodRecord> exportedMethods();

    std::shared_ptr<foundation::TaskQueue> methodQueue() override;

    // Answers [null, 1] when the extension is available, else [error].
    void isSupported(const runtime::Callback& callback);
    // Answers [null, {"password", "username"}] for a login the extension hands back, else [error].
    void findLogin(const runtime::Value& url, const runtime::Callback& callback);
};
