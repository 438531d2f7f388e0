// Plays one item: rate, a play position that advances with the main queue's clock while playing and the
// item is ready, seeks, and periodic time observers. Ends the item when the position reaches a numeric
// duration; one of 0 or less ends it as soon as it plays. Thread-safe; timers run on the main queue.
#pragma once

#include "platform/foundation/clock.h"
#include "platform/foundation/main_queue.h"
#include "platform/foundation/object.h"
#include "platform/foundation/task_queue.h"
#include "platform/media/media_time.h"
#include "platform/media/player_item.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace media {

// Names one periodic time observer of one player. A plain value.
class TimeObserverToken {
  public:
    bool operator==(const TimeObserverToken&) const = default;

  private:
    friend class Player;
    explicit TimeObserverToken(std::uint64_t id) : id_(id) {}
    std::uint64_t id_;
};

class Player final : public foundation::Object {
  public:
    static std::shared_ptr<Player> create(std::shared_ptr<PlayerItem> item);
    ~Player() override;

    const std::shared_ptr<PlayerItem>& currentItem() const { return item_; }

    void play();
    void pause();
    // 1 after play(), 0 after pause() and at the end of the item.
    float rate() const;
    bool isPlaying() const { return rate() != 0; }
    Time currentTime() const;
    // Backend side (tests): from now on currentTime() answers `time`, as a real player may answer a time that
    // is negative or has no number of seconds; nothing goes back to the position the clock gives.
    void setReportedTime(std::optional<Time> time);

    // Moves to the target, clamped to 0 and a numeric duration, when the backend lets seeks finish
    // and the target is numeric; else the position stays. The completion runs once, on a later turn of the
    // main queue, with whether the seek finished.
    void seek(Time target, std::function<void(bool finished)> completion);
    // The target of the latest seek asked, exactly as given (value and timescale); nothing before the first.
    std::optional<Time> lastSeekTarget() const;

    // While the position advances, calls `callback` with the current time every `interval` of clock time, on
    // `queue` (inline when the queue runs on the main thread). An interval that is not a positive number
    // never fires. Once the player is released, no further call starts, and its timers leave the main queue.
    TimeObserverToken addPeriodicTimeObserver(Time interval, foundation::TaskQueue& queue,
                                              std::function<void(Time)> callback);
    // Unknown tokens are ignored.
    void removeTimeObserver(const TimeObserverToken& token);

    // How many players in the process are playing (rate not 0).
    static int playingCount();

  private:
    friend class PlayerItem;
    struct PeriodicObserver {
        std::uint64_t id;
        foundation::Duration interval;
        foundation::TaskQueue* queue;
        std::function<void(Time)> callback;
        std::optional<foundation::MainQueue::DelayedTask> nextTick = std::nullopt; // guarded by mutex_
    };

    explicit Player(std::shared_ptr<PlayerItem> item) : item_(std::move(item)) {}

    // Called by the item, without its lock held.
    void itemBecameReady();
    void stopAtEnd();

    // With mutex_ held.
    foundation::Duration positionNow() const;
    void setRate(float rate);
    // From position_, which must be the position now: re-arms the end and the ticks when advancing.
    void restart();
    // Drops the timers of the end and the ticks that have not fired yet.
    void cancelTimers();
    void scheduleEnd();
    void scheduleTick(const std::shared_ptr<PeriodicObserver>& observer, foundation::TimePoint due);
    void tick(const std::shared_ptr<PeriodicObserver>& observer, std::uint64_t run,
              foundation::TimePoint due);

    const std::shared_ptr<PlayerItem> item_;
    mutable std::mutex mutex_;
    float rate_ = 0;
    bool advancing_ = false;
    foundation::Duration position_{0}; // at anchor_
    foundation::TimePoint anchor_{0};  // when the position last started advancing or was set
    std::uint64_t run_ = 0;            // bumped at every change of motion; stale timers see it and stop
    std::optional<foundation::MainQueue::DelayedTask> endTimer_;
    std::vector<std::shared_ptr<PeriodicObserver>> observers_;
    std::uint64_t nextObserverId_ = 1;
    std::optional<Time> reportedTime_;
    std::optional<Time> lastSeekTarget_;
};

} // namespace media
