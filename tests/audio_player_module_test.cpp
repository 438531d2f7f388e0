// What the audio player's view manager and stop-all module declare to the runtime, how the runtime makes
// views and sets their property through them, and stopAll.
#include "audio/audio_player_module.h"
#include "audio/audio_player_notifications.h"
#include "audio/audio_player_view.h"
#include "audio/audio_player_view_manager.h"
#include "platform/runtime/bridge.h"
#include "support/audio_fixture.h"

#include <gtest/gtest.h>

namespace {

using foundation::Value;

using AudioPlayerRuntimeTest = test::AudioRuntimeTest;

// The manager is found by its class name, not the component name. Its empty module name still
// yields the component AudioPlayerView, which also resolves back to it.
TEST(AudioPlayerRegistrationTest, TheViewManagerIsListedUnderItsClassNameAndNamesTheComponent) {
    EXPECT_FALSE(runtime::ModuleRegistry::find("AudioPlayerView"));
    const auto* manager = runtime::ModuleRegistry::find("AudioPlayerViewManager");
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->moduleName, "");
    EXPECT_TRUE(manager->isViewManager);
    EXPECT_EQ(manager->componentName(), "AudioPlayerView");
    EXPECT_EQ(runtime::ModuleRegistry::findComponent("AudioPlayerView"), manager);
    // Set explicitly to true, not left unset.
    EXPECT_EQ(manager->requiresMainQueueSetup, std::optional<bool>(true));
    EXPECT_TRUE(manager->methods.empty());
    // sourceURL is the one exported property, and it is declared as a string.
    ASSERT_EQ(manager->viewProperties.size(), 1u);
    EXPECT_EQ(manager->viewProperties[0].name, "sourceURL");
    EXPECT_EQ(manager->viewProperties[0].typeNames, std::vector<std::string>{"NSString"});
}

// The stop-all module is no view manager and exports one asynchronous method without arguments.
TEST(AudioPlayerRegistrationTest, TheModuleDeclaresStopAllAndNoQueue) {
    const auto* module = runtime::ModuleRegistry::find("AudioPlayerModule");
    ASSERT_TRUE(module);
    EXPECT_EQ(module->moduleName, "");
    EXPECT_FALSE(module->isViewManager);
    EXPECT_EQ(module->requiresMainQueueSetup, std::optional<bool>(true));
    ASSERT_EQ(module->methods.size(), 1u);
    const auto& stopAll = module->methods[0];
    // With no JavaScript name given, the effective name falls back to the native one.
    EXPECT_EQ(stopAll.jsName, "");
    EXPECT_EQ(stopAll.nativeName, "stopAll");
    EXPECT_EQ(stopAll.effectiveJsName(), "stopAll");
    EXPECT_FALSE(stopAll.isSynchronous);
    EXPECT_FALSE(stopAll.takesCallback);
    EXPECT_EQ(stopAll.argumentCount(), 0u);
    // No method queue of its own and no constants.
    EXPECT_EQ(AudioPlayerModule().methodQueue(), nullptr);
    EXPECT_FALSE(AudioPlayerModule().constantsToExport());
}

// Each request builds a separate view with its own controls and its own four registrations.
TEST_F(AudioPlayerRuntimeTest, EachRequestMakesANewViewWithAZeroFrame) {
    auto first = std::dynamic_pointer_cast<AudioPlayerView>(bridge->createView("AudioPlayerView"));
    auto second = std::dynamic_pointer_cast<AudioPlayerView>(bridge->createView("AudioPlayerView"));

    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->frame(), ui::Rect{});
    EXPECT_NE(first->playButton(), second->playButton());
    EXPECT_EQ(foundation::NotificationCenter::defaultCenter().registrationCount(first.get()), 4u);
    EXPECT_EQ(foundation::NotificationCenter::defaultCenter().registrationCount(second.get()), 4u);
    // The manager's own name is not a component, so no view is made.
    EXPECT_FALSE(bridge->createView("AudioPlayerViewManager"));
}

// A string sets the URL. Null and a number are accepted, but the URL keeps the earlier string.
TEST_F(AudioPlayerRuntimeTest, TheRuntimeSetsSourceURLWithAStringOrNull) {
    auto view = std::dynamic_pointer_cast<AudioPlayerView>(bridge->createView("AudioPlayerView"));

    EXPECT_TRUE(bridge->setViewProperty("AudioPlayerView", *view, "sourceURL", "https://example.com/a.mp3"));
    ASSERT_TRUE(view->audioURL());
    EXPECT_EQ(view->audioURL()->absoluteString(), "https://example.com/a.mp3");
    EXPECT_TRUE(bridge->setViewProperty("AudioPlayerView", *view, "sourceURL", nullptr));
    EXPECT_TRUE(bridge->setViewProperty("AudioPlayerView", *view, "sourceURL", 42));
    EXPECT_EQ(view->audioURL()->absoluteString(), "https://example.com/a.mp3");
    // An unknown property name is rejected.
    EXPECT_FALSE(bridge->setViewProperty("AudioPlayerView", *view, "source", "https://example.com/b.mp3"));

    // A view of another kind is left alone.
    ui::View plain;
    // Accepted for a view of another kind, but nothing is set on it.
    EXPECT_TRUE(bridge->setViewProperty("AudioPlayerView", plain, "sourceURL", "https://example.com/b.mp3"));
}

// The answer arrives through the callback only after the environment settles.
TEST_F(AudioPlayerRuntimeTest, TheViewManagerExportsAnEmptyDictionary) {
    std::optional<Value> constants;
    bool answered = false;
    bridge->constantsOf("AudioPlayerViewManager", [&](std::optional<Value> value) {
        constants = std::move(value);
        answered = true;
    });
    audio.env.settle();

    ASSERT_TRUE(answered);
    // An empty dictionary, not an absent value.
    EXPECT_EQ(constants, std::optional<Value>(Value::object()));
}

// ---- stopAll

TEST_F(AudioPlayerRuntimeTest, StopAllWithNoViewsPostsAndTwoCallsPostTwice) {
    // Two calls with no views present.
    auto module = std::dynamic_pointer_cast<AudioPlayerModule>(bridge->module("AudioPlayerModule"));
    ASSERT_TRUE(module);

    module->stopAll();
    module->stopAll();
    // stopAll queues its post rather than posting at once.
    EXPECT_TRUE(audio.posts().empty());
    module.reset();
    // Even with the module and bridge gone, the queued posts still go out.
    bridge.reset(); // a queued post outlives the module
    audio.env.settle();

    // One post per call, so the two calls are not merged.
    EXPECT_EQ(audio.posts(StopOtherAudioPlayers).size(), 2u);
}

// A one-tap view is still loading when stopAll pauses it.
TEST_F(AudioPlayerRuntimeTest, StopAllLeavesALoadingViewPausedWhenItsItemBecomesReady) {
    auto view = audio.makeView();
    audio.tap(*view);
    bridge->callMethod("AudioPlayerModule", "stopAll", Value::array(), nullptr);
    audio.env.settle();
    ASSERT_EQ(view->state(), PlayerState::paused());

    // Once the item is ready the view stays paused rather than starting.
    audio.ready(*view);

    EXPECT_EQ(view->state(), PlayerState::paused());
    EXPECT_FALSE(view->player()->isPlaying());
}

// stopAll reaches a view whose retry is pending.
TEST_F(AudioPlayerRuntimeTest, StopAllCancelsTheRetryOfAViewWaitingForIt) {
    auto view = audio.makeView();
    audio.waitToRetry(*view);
    audio.clearPosts();
    bridge->callMethod("AudioPlayerModule", "stopAll", Value::array(), nullptr);
    audio.env.settle();
    EXPECT_FALSE(view->isPlaying());
    // Right after stopAll the view still shows failed, and it is no longer marked playing.
    EXPECT_EQ(view->state().name(), "failed");

    audio.env.advance(1.0);

    // The retry shows idle: no load, and no announcement that would pause whatever plays by now.
    EXPECT_EQ(view->state(), PlayerState::idle());
    // One item, from the attempt before the retry.
    EXPECT_EQ(audio.backend->itemCount(), 1u);
    EXPECT_EQ(audio.posts(StopOtherAudioPlayers).size(), 1u); // stopAll's own
    EXPECT_EQ(media::Player::playingCount(), 0);
}

} // namespace
