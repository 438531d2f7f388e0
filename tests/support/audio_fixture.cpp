/*
 * Records the default centre's StopOtherAudioPlayers and AudioLoadingFailed posts, and drives
 * audio player views through taps, loads, failures and clock steps. Each step is followed by a
 * settle of the environment, so the queued work has run before the test looks. The fixture
 * installs the scripted backend and resets the shared session when it is made, and undoes both
 * when it goes. The trace readers pick the environment's trace lines by a component prefix.
 */
#include "support/audio_fixture.h"

#include "audio/audio_player_notifications.h"
#include "platform/foundation/serial_queue.h"
#include "platform/ui/application_notifications.h"

#include <cstdint>

namespace test {

PostRecorder::PostRecorder() {
    // Both names are observed with this recorder as the token, so the destructor's single
    // removeObserver drops them together.
    for (const char* name : {StopOtherAudioPlayers, AudioLoadingFailed})
        foundation::NotificationCenter::defaultCenter().addObserver(
            this, name, nullptr,
            [weak = std::weak_ptr<Record>(record_)](const foundation::Notification& notification) {
                const auto record = weak.lock();
                if (!record)
                    return;
                // Posts can arrive from any thread, so appending takes the same mutex that posts()
                // and clear() take.
                std::lock_guard lock(record->mutex);
                const auto& info = notification.userInfo;
                // Only the sender's address is kept; userInfo is copied into the record when
                // present and is otherwise left empty.
                record->posts.push_back({notification.name, notification.object.get(),
                                         info ? std::optional(*info) : std::nullopt});
            });
}

PostRecorder::~PostRecorder() {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

std::vector<Post> PostRecorder::posts() const {
    std::lock_guard lock(record_->mutex);
    return record_->posts;
}

void PostRecorder::clear() {
    std::lock_guard lock(record_->mutex);
    record_->posts.clear();
}

AudioFixture::AudioFixture() {
    media::Backend::install(backend);
    media::AudioSession::resetSharedInstance();
}

AudioFixture::~AudioFixture() {
    // The session is reset before the backend is uninstalled, the reverse of the order in the
    // constructor.
    media::AudioSession::resetSharedInstance();
    media::Backend::install(nullptr);
}

std::shared_ptr<AudioPlayerView> AudioFixture::makeView(std::optional<std::string> url) {
    auto view = AudioPlayerView::create(ui::Rect{});
    if (url)
        view->setSourceURL(url);
    view->setFrame(ui::Rect{{0, 0}, {300, 60}});
    view->layoutIfNeeded();
    return view;
}

void AudioFixture::tap(AudioPlayerView& view) {
    view.playButton()->tap();
    env.settle();
}

void AudioFixture::ready(AudioPlayerView& view, media::Time duration) {
    view.playerItem()->becomeReady(duration);
    env.settle();
}

void AudioFixture::fail(AudioPlayerView& view) {
    view.playerItem()->fail();
    env.settle();
}

void AudioFixture::play(AudioPlayerView& view, media::Time duration) {
    tap(view);
    ready(view, duration);
}

void AudioFixture::waitToRetry(AudioPlayerView& view) {
    tap(view);
    fail(view);
}

void AudioFixture::giveUp(AudioPlayerView& view) {
    tap(view);
    // There is one failure for each allowed retry, and a second of clock after each, so that
    // retry's scheduled load starts.
    for (std::int64_t retry = 0; retry < AudioPlayerView::maxRetries; ++retry) {
        fail(view);
        env.advance(1.0);
    }
    // This failure follows the last retry, so it is the one the view gives up on.
    fail(view);
}

void AudioFixture::playToTheEnd(AudioPlayerView& view) {
    play(view, media::Time::make(1, 1));
    // The clock passes the one-second duration, so the item plays to its end.
    env.advance(1.0);
}

void AudioFixture::enterBackground() {
    foundation::NotificationCenter::defaultCenter().post(ui::UIApplicationDidEnterBackgroundNotification);
    env.settle();
}

void AudioFixture::seekTap(AudioPlayerView& view, double x) {
    view.seekGesture()->simulateTap(*view.progressContainer(), {x, 22});
    env.settle();
}

std::vector<std::string> AudioFixture::traceOf(const std::string& component) const {
    // With component "player", the line "player: play" yields "play", and lines of other
    // components are dropped.
    const std::string prefix = component + ": ";
    std::vector<std::string> lines;
    for (const auto& line : env.trace.lines())
        if (line.starts_with(prefix))
            lines.push_back(line.substr(prefix.size()));
    return lines;
}

std::vector<std::string> AudioFixture::sessionCalls() const {
    auto calls = traceOf("audio-session");
    std::erase_if(calls, [](const std::string& call) { return call.starts_with("post "); });
    return calls;
}

std::vector<Post> AudioFixture::posts() const {
    return recorder_.posts();
}

std::vector<Post> AudioFixture::posts(const std::string& name) const {
    std::vector<Post> named;
    // The filter works on a snapshot taken under the lock, so posts arriving during the loop are
    // not seen.
    for (auto& post : posts())
        if (post.name == name)
            named.push_back(post);
    return named;
}

void AudioFixture::clearPosts() {
    recorder_.clear();
}

AudioRuntimeTest::~AudioRuntimeTest() {
    // The bridge goes first and its modules' queues are then drained, so no queued module work
    // runs after the audio fixture member is destroyed.
    bridge.reset();
    foundation::SerialQueue::waitAllIdle();
}

} // namespace test
