// Fixture of the audio player tests: the test environment with a scripted media backend and a fresh audio
// session, views made as the view manager makes them and brought into the states the tests start from, and
// a record of every StopOtherAudioPlayers and AudioLoadingFailed post; also the same with a runtime bridge
// that calls the audio modules. Test thread; the post recorder is thread-safe.
#pragma once

#include "audio/audio_player_view.h"
#include "platform/media/scripted_backend.h"
#include "platform/runtime/bridge.h"
#include "support/environment.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace test {

struct Post {
    std::string name;
    const foundation::Object* sender; // identity only: the record keeps no view alive
    std::optional<foundation::Value> userInfo;
};

// Records the StopOtherAudioPlayers and AudioLoadingFailed posts of the default centre from its construction
// to its destruction. Any thread. The handlers hold the record weakly: a post under way on another thread can
// still call them after the recorder has gone.
class PostRecorder {
  public:
    PostRecorder();
    ~PostRecorder();
    PostRecorder(const PostRecorder&) = delete;
    PostRecorder& operator=(const PostRecorder&) = delete;

    std::vector<Post> posts() const;
    void clear();

  private:
    struct Record {
        std::mutex mutex;
        std::vector<Post> posts;
    };

    std::shared_ptr<Record> record_ = std::make_shared<Record>();
};

class AudioFixture {
  public:
    static constexpr const char* sourceURL = "https://example.com/song.mp3";

    AudioFixture();
    ~AudioFixture();

    media::AudioSession& session() { return *media::AudioSession::sharedInstance(); }

    // A view with a zero frame, laid out 300 by 60 points, with `url` as its source when given.
    std::shared_ptr<AudioPlayerView> makeView(std::optional<std::string> url = sourceURL);
    // A completed tap on the play button, then the work it queued.
    void tap(AudioPlayerView& view);
    // The view's current item becomes ready with `duration` (or fails), then the queued work runs.
    void ready(AudioPlayerView& view, media::Time duration = media::Time::make(60, 1));
    void fail(AudioPlayerView& view);
    // A tap and a ready item: the view plays.
    void play(AudioPlayerView& view, media::Time duration = media::Time::make(60, 1));
    // From a new view: a tap and a failed item; the view waits the second before its first retry.
    void waitToRetry(AudioPlayerView& view);
    // From a new view: a tap and every load failing until the view gives up, keeping the last player.
    void giveUp(AudioPlayerView& view);
    // From a new view: it plays a one-second item to the end, which drops the player.
    void playToTheEnd(AudioPlayerView& view);
    // The application enters the background: a pause event that also reaches a view whose button is hidden.
    void enterBackground();
    // A tap on the progress area at `x`, in the area's own points.
    void seekTap(AudioPlayerView& view, double x);

    // The trace lines of one platform component ("audio-session", "player"), without the component's name.
    std::vector<std::string> traceOf(const std::string& component) const;

    // The calls the audio session received, without the notifications it posted.
    std::vector<std::string> sessionCalls() const;

    std::vector<Post> posts() const;
    std::vector<Post> posts(const std::string& name) const;
    void clearPosts();

    Environment env;
    std::shared_ptr<media::ScriptedBackend> backend = std::make_shared<media::ScriptedBackend>();

  private:
    PostRecorder recorder_; // after `env`, which gives the process a fresh default centre
};

// The audio fixture and a bridge whose modules the runtime calls on their own queues; the bridge goes, and
// those queues drain, before the fixture does.
class AudioRuntimeTest : public ::testing::Test {
  protected:
    ~AudioRuntimeTest() override;

    AudioFixture audio;
    std::shared_ptr<runtime::Bridge> bridge =
        runtime::Bridge::create(std::weak_ptr<runtime::BridgeDelegate>(), std::nullopt);
};

// A table of cases, each run on a fresh audio fixture.
template <class Case> class AudioCaseTest : public ::testing::TestWithParam<Case> {
  protected:
    AudioFixture audio;
};

} // namespace test
