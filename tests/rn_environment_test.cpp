/*
 * Tests the RNEnvironment module against a bundle whose resources are a temporary folder: its
 * declaration in the module registry, its method queue, and the three boolean constants it
 * exports. The fixture makes that bundle the main bundle for each test and clears it afterwards.
 * The environment's trace shows whether the module asked the bundle for its store receipt URL. The
 * constants tie to a file named embedded.mobileprovision and to the name of the store receipt.
 */
#include "app/rn_environment.h"
#include "platform/foundation/bundle.h"
#include "platform/runtime/module_registry.h"
#include "support/environment.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using foundation::Value;

class RNEnvironmentTest : public testing::Test {
  protected:
    // The body runs after every member, the module included, has been constructed, so the bundle
    // becomes the main bundle only from here on.
    RNEnvironmentTest() { foundation::Bundle::setMainBundle(bundle); }
    // Clears the main bundle so that no later test sees this test's folder.
    ~RNEnvironmentTest() override { foundation::Bundle::setMainBundle(nullptr); }

    // Answers whether any trace line starts with the receipt URL request; the TestFlight test
    // clears the trace before each case, so this covers that case alone.
    bool receiptURLWasAsked() const {
        auto lines = env.trace.lines();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("bundle: store receipt URL");
        });
    }

    test::Environment env;
    test::TemporaryDirectory resources;
    // Declared after `resources` because members are built in declaration order, so the folder's
    // path exists when the bundle is made.
    std::shared_ptr<foundation::Bundle> bundle = std::make_shared<foundation::Bundle>(resources.path());
    RNEnvironment module;
};

TEST_F(RNEnvironmentTest, DeclaresAnEmptyNameNoMainQueueSetUpTheMainQueueAndNoMethods) {
    const runtime::ModuleClass* declared = runtime::ModuleRegistry::find("RNEnvironment");
    ASSERT_NE(declared, nullptr);
    EXPECT_EQ(declared->moduleName, "");
    // The optional holds an explicit false, not "unset".
    EXPECT_EQ(declared->requiresMainQueueSetup, std::optional<bool>(false));
    EXPECT_TRUE(declared->methods.empty());
    auto queue = module.methodQueue();
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue, foundation::MainQueue::mainTaskQueue());
}

TEST_F(RNEnvironmentTest, ConstantsAreExactlyThreeBooleans) {
    resources.writeFile("embedded.mobileprovision", "");
    bundle->setStoreReceiptName("sandboxReceipt");
    // Two requests in a row must give the same result. The provisioning file is empty, so its
    // presence alone makes hasMobileProvision true.
    for (int request = 0; request < 2; ++request) {
        const auto constants = module.constantsToExport();
        ASSERT_TRUE(constants);
        EXPECT_EQ(foundation::toJson(*constants),
                  R"({"hasMobileProvision":true,"isSimulator":false,"isTestFlight":true})");
        ASSERT_EQ(constants->size(), 3u);
        for (const auto& [key, value] : constants->items())
            EXPECT_TRUE(value.is_boolean()) << key;
    }
}

TEST_F(RNEnvironmentTest, TestFlightOnlyForASandboxReceipt) {
    struct Case {
        const char* name;
        bool answers;
        std::optional<std::string> receipt;
        bool testFlight;
    };
    // Only the exact, case-sensitive name counts, whether or not it sits in a folder:
    // "xsandboxReceipt" and "SandboxReceipt" fail, but "dir/sandboxReceipt" passes.
    const Case cases[] = {
        {"sandbox receipt", true, "sandboxReceipt", true},
        {"letter case differs", true, "SandboxReceipt", false},
        {"store receipt", true, "receipt", false},
        {"longer name", true, "sandboxReceipt2", false},
        {"longer name with the same end", true, "xsandboxReceipt", false},
        {"in a folder of its own", true, "dir/sandboxReceipt", true},
        {"no receipt URL", true, std::nullopt, false},
        {"bundle does not answer", false, "sandboxReceipt", false},
    };
    for (const auto& c : cases) {
        bundle->setAnswersStoreReceiptURL(c.answers);
        bundle->setStoreReceiptName(c.receipt);
        env.trace.clear();
        EXPECT_EQ(module.isAppStoreReceiptSandbox(), c.testFlight) << c.name;
        EXPECT_EQ((*module.constantsToExport())["isTestFlight"], Value(c.testFlight)) << c.name;
        // The URL must be asked for exactly when the bundle answers it; a bundle that does not
        // answer is never asked.
        EXPECT_EQ(receiptURLWasAsked(), c.answers) << c.name;
    }
}

TEST_F(RNEnvironmentTest, MobileProvisionWhenTheResourceIsThereWhateverItHolds) {
    // Neither a similar name nor the file's content matters; only a resource named
    // embedded.mobileprovision does.
    EXPECT_FALSE(module.hasEmbeddedMobileProvision());
    resources.writeFile("embedded.plist", "");
    resources.writeFile("mobileprovision", "");
    EXPECT_FALSE(module.hasEmbeddedMobileProvision());
    resources.writeFile("embedded.mobileprovision", "not a profile");
    EXPECT_TRUE(module.hasEmbeddedMobileProvision());
    EXPECT_EQ((*module.constantsToExport())["hasMobileProvision"], Value(true));
}

TEST_F(RNEnvironmentTest, AnEmptyResourcesFolderGivesFalseEverywhere) {
    bundle->setStoreReceiptName(std::nullopt);
    EXPECT_EQ(foundation::toJson(*module.constantsToExport()),
              R"({"hasMobileProvision":false,"isSimulator":false,"isTestFlight":false})");
}

} // namespace
