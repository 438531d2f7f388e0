// What the launch sequence hands AppControllerWrapper. The real wrapper uses neither the application nor the
// launch options, so nothing it does shows whether they arrived: this program links AppDelegate with a
// wrapper of its own that records what it is handed.
#include "app/app_controller_wrapper.h"
#include "app/app_delegate.h"
#include "platform/runtime/root_view.h"
#include "platform/ui/view_controller.h"
#include "support/environment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Handed {
    const ui::Application* application = nullptr;
    std::optional<foundation::Value> launchOptions;
    std::vector<std::shared_ptr<runtime::Bridge>> bridges;
};

Handed handed;

} // namespace

void AppControllerWrapper::startUpdatesWithApplication(
    ui::Application& application, const std::optional<foundation::Value>& launchOptions) {
    handed.application = &application;
    handed.launchOptions = launchOptions;
}

void AppControllerWrapper::setBridge(std::shared_ptr<runtime::Bridge> bridge) {
    handed.bridges.push_back(std::move(bridge));
}

std::optional<foundation::URL> AppControllerWrapper::getLaunchAssetUrl() {
    return std::nullopt;
}

namespace {

TEST(AppDelegateHandOffTest, TheWrapperAndTheBridgeReceiveTheLaunchOptionsAsGiven) {
    const ui::LaunchOptions cases[] = {
        foundation::Value{{"UIApplicationLaunchOptionsURLKey", "myapp://start"}},
        std::nullopt,
    };
    for (const auto& launchOptions : cases) {
        SCOPED_TRACE(launchOptions ? foundation::toJson(*launchOptions) : "no launch options");
        test::Environment env;
        handed = {};
        auto application = std::make_shared<ui::Application>();
        auto delegate = std::make_shared<AppDelegate>();
        application->setDelegate(delegate);
        ui::Application::setShared(application);

        EXPECT_TRUE(delegate->didFinishLaunchingWithOptions(*application, launchOptions));
        EXPECT_EQ(handed.application, application.get());
        EXPECT_EQ(handed.launchOptions, launchOptions);
        auto rootView =
            std::dynamic_pointer_cast<runtime::RootView>(delegate->window()->rootViewController()->view());
        ASSERT_TRUE(rootView);
        EXPECT_EQ(rootView->bridge()->launchOptions(), launchOptions);
        EXPECT_EQ(handed.bridges, std::vector{rootView->bridge()});
        ui::Application::setShared(nullptr);
    }
}

} // namespace
