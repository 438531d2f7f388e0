/*
 * Keeps the play position as position_ at the instant anchor_, plus the clock time since then
 * while advancing_, so positionNow needs no timer to stay current. Each change of rate, seek,
 * readiness or end folds the elapsed time into position_ and then calls restart. restart moves the
 * anchor, bumps run_ and cancels pending timers; when playing a ready item, it posts the end timer
 * and one tick per observer on the main queue. Those timers hold only a weak reference and the run
 * they were made for, so after release or a change of motion they do nothing.
 */
#include "platform/media/player.h"

#include "platform/foundation/console.h"
#include "platform/foundation/main_queue.h"
#include "platform/media/backend.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace media {

namespace {

// currentTime and ticks give the position in nanoseconds: 1.5 s of position is the Time
// 1500000000/1000000000.
constexpr std::int32_t nanosecondsPerSecond = 1'000'000'000;

std::atomic<int> playing{0};

foundation::TimePoint now() {
    return foundation::MainQueue::main().clock().now();
}

// Where a numeric duration ends playback, in clock units; nothing for the others. A duration of 0 or less
// leaves nothing to play: the item ends at 0 as soon as it plays.
std::optional<foundation::Duration> endOf(Time duration) {
    if (!duration.isNumeric())
        return std::nullopt;
    return std::max(foundation::seconds(duration.seconds()), foundation::Duration::zero());
}

} // namespace

std::shared_ptr<Player> Player::create(std::shared_ptr<PlayerItem> item) {
    foundation::Trace::record("player", "create " + item->asset()->url().absoluteString());
    std::shared_ptr<Player> player(new Player(std::move(item)));
    player->item_->attach(player);
    return player;
}

Player::~Player() {
    // Balances the process-wide count for a player released while playing.
    if (rate_ != 0)
        --playing;
    cancelTimers();
}

int Player::playingCount() {
    return playing;
}

void Player::play() {
    foundation::Trace::record("player", "play");
    std::lock_guard lock(mutex_);
    setRate(1);
}

void Player::pause() {
    foundation::Trace::record("player", "pause");
    std::lock_guard lock(mutex_);
    setRate(0);
}

float Player::rate() const {
    std::lock_guard lock(mutex_);
    return rate_;
}

Time Player::currentTime() const {
    std::lock_guard lock(mutex_);
    return reportedTime_.value_or(Time::make(positionNow().count(), nanosecondsPerSecond));
}

void Player::setReportedTime(std::optional<Time> time) {
    std::lock_guard lock(mutex_);
    reportedTime_ = time;
}

void Player::seek(Time target, std::function<void(bool finished)> completion) {
    // A non-numeric target never finishes, whatever the backend allows, and leaves the position
    // where it is.
    const bool finished = Backend::current()->seeksFinish() && target.isNumeric();
    foundation::Trace::record("player", "seek " + target.description() + (finished ? "" : " -> unfinished"));
    {
        std::lock_guard lock(mutex_);
        lastSeekTarget_ = target;
        if (finished) {
            // Example: with a duration of 10 s, a target of 12 s lands at 10 s and one of -1 s
            // lands at 0.
            auto position = std::max(foundation::seconds(target.seconds()), foundation::Duration::zero());
            if (auto end = endOf(item_->duration()))
                position = std::min(position, *end);
            position_ = position;
            restart();
        }
    }
    // Posted rather than called, so the completion never runs inside seek, even for an unfinished
    // seek.
    foundation::MainQueue::main().post([completion = std::move(completion), finished] {
        if (completion)
            completion(finished);
    });
}

std::optional<Time> Player::lastSeekTarget() const {
    std::lock_guard lock(mutex_);
    return lastSeekTarget_;
}

TimeObserverToken Player::addPeriodicTimeObserver(Time interval, foundation::TaskQueue& queue,
                                                  std::function<void(Time)> callback) {
    foundation::Trace::record("player", "add periodic observer " + interval.description());
    std::lock_guard lock(mutex_);
    // The id is used up even for an interval that will never fire, so every returned token stays
    // distinct, and removing one that never fired finds nothing.
    const TimeObserverToken token(nextObserverId_++);
    if (!interval.isNumeric() || interval.seconds() <= 0)
        return token;
    auto observer = std::make_shared<PeriodicObserver>(
        PeriodicObserver{token.id_, foundation::seconds(interval.seconds()), &queue, std::move(callback)});
    observers_.push_back(observer);
    if (advancing_)
        scheduleTick(observer, now() + observer->interval);
    return token;
}

void Player::removeTimeObserver(const TimeObserverToken& token) {
    foundation::Trace::record("player", "remove periodic observer");
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [&](const auto& observer) {
        if (observer->id != token.id_)
            return false;
        if (observer->nextTick)
            observer->nextTick->cancel();
        return true;
    });
}

void Player::itemBecameReady() {
    std::lock_guard lock(mutex_);
    position_ = positionNow();
    restart();
}

void Player::stopAtEnd() {
    std::lock_guard lock(mutex_);
    // With a duration of 30 s, the position parks at 30 s; without a numeric duration, it freezes
    // where it stands.
    if (auto end = endOf(item_->duration()))
        position_ = *end;
    else
        position_ = positionNow();
    if (rate_ != 0)
        --playing;
    rate_ = 0;
    restart();
}

foundation::Duration Player::positionNow() const {
    return advancing_ ? position_ + (now() - anchor_) : position_;
}

void Player::setRate(float rate) {
    if (rate == rate_)
        return;
    // setRate only gets past the check with a changed rate, and play and pause use only 1 and 0,
    // so each call moves the counter by exactly one.
    playing += rate != 0 ? 1 : -1;
    position_ = positionNow();
    rate_ = rate;
    restart();
}

void Player::restart() {
    anchor_ = now();
    ++run_;
    cancelTimers();
    // A player with rate 1 on an item still loading stays still until itemBecameReady calls
    // restart again.
    advancing_ = rate_ != 0 && item_->status() == ItemStatus::readyToPlay;
    if (!advancing_)
        return;
    scheduleEnd();
    for (const auto& observer : observers_)
        scheduleTick(observer, anchor_ + observer->interval);
}

void Player::cancelTimers() {
    if (endTimer_)
        endTimer_->cancel();
    endTimer_.reset();
    for (const auto& observer : observers_) {
        if (observer->nextTick)
            observer->nextTick->cancel();
        observer->nextTick.reset();
    }
}

void Player::scheduleEnd() {
    auto end = endOf(item_->duration());
    if (!end)
        return;
    // Example: a duration of 10 s at position 4 s posts the end 6 s later, and a position past the
    // end posts it with no delay.
    const auto remaining = std::max(*end - position_, foundation::Duration::zero());
    endTimer_ = foundation::MainQueue::main().postDelayed(remaining, [weak = weakSelf(this), run = run_] {
        auto self = weak.lock();
        if (!self)
            return;
        {
            std::lock_guard lock(self->mutex_);
            // The run is checked under the lock, and the lock is released before playToEnd, which
            // calls back into stopAtEnd and takes this same mutex.
            if (self->run_ != run)
                return;
        }
        self->item_->playToEnd();
    });
}

void Player::scheduleTick(const std::shared_ptr<PeriodicObserver>& observer, foundation::TimePoint due) {
    const auto delay = std::max(due - now(), foundation::Duration::zero());
    observer->nextTick =
        foundation::MainQueue::main().postDelayed(delay, [weak = weakSelf(this), observer, run = run_, due] {
            if (auto self = weak.lock())
                self->tick(observer, run, due);
        });
}

void Player::tick(const std::shared_ptr<PeriodicObserver>& observer, std::uint64_t run,
                  foundation::TimePoint due) {
    Time time;
    {
        std::lock_guard lock(mutex_);
        const bool registered = std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
        if (run != run_ || !registered)
            return;
        // The next tick is due one interval after this one's due time rather than after now, so
        // late firings do not pile up drift.
        scheduleTick(observer, due + observer->interval);
        time = Time::make(positionNow().count(), nanosecondsPerSecond);
    }
    if (observer->queue->isCurrent()) {
        observer->callback(time);
        return;
    }
    observer->queue->post([weak = weakSelf(this), observer, time] {
        auto self = weak.lock();
        if (!self)
            return;
        {
            std::lock_guard lock(self->mutex_);
            // Checked again on the observer's queue, so a removal between the post and this run
            // drops the callback.
            if (std::find(self->observers_.begin(), self->observers_.end(), observer) ==
                self->observers_.end())
                return;
        }
        observer->callback(time);
    });
}

} // namespace media
