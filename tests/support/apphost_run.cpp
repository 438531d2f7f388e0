/*
 * Builds a null-ended argument vector led by "apphost" and runs the application's main on it,
 * answering its exit status.
 */
#include "support/apphost_run.h"

#include "platform/ui/application.h"

namespace test {

int runApphost(std::vector<std::string> args) {
    args.insert(args.begin(), "apphost");
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return ui::applicationMain(static_cast<int>(args.size()), argv.data(), std::nullopt, "AppDelegate");
}

} // namespace test
