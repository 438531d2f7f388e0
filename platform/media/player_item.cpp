/*
 * Holds an item's status and duration under one mutex and calls status observers outside it.
 * setStatus copies the observer list inside the lock, then calls each handler whose id is still
 * registered, so a handler may add or end observations, its own included, without deadlock. A
 * StatusObservation holds a weak reference to the item and an id, and ending it erases that id.
 * The item points weakly at its player, so it forwards readiness and the end of playback without
 * keeping the player alive.
 */
#include "platform/media/player_item.h"

#include "platform/foundation/console.h"
#include "platform/foundation/notification_center.h"
#include "platform/media/backend.h"
#include "platform/media/player.h"

namespace media {

StatusObservation::StatusObservation(StatusObservation&& other) noexcept
    : item_(std::move(other.item_)), id_(std::exchange(other.id_, 0)) {
}

StatusObservation& StatusObservation::operator=(StatusObservation&& other) noexcept {
    if (this != &other) {
        // Ends this observation before taking over the other's.
        invalidate();
        item_ = std::move(other.item_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

StatusObservation::~StatusObservation() {
    invalidate();
}

void StatusObservation::invalidate() {
    // An item already released has nothing to remove.
    if (auto item = item_.lock())
        item->removeObserver(id_);
    item_.reset();
    id_ = 0;
}

std::shared_ptr<PlayerItem> PlayerItem::create(std::shared_ptr<Asset> asset) {
    std::shared_ptr<PlayerItem> item(new PlayerItem(std::move(asset)));
    Backend::current()->itemCreated(item);
    return item;
}

PlayerItem::~PlayerItem() {
    if (statusChange_)
        statusChange_->cancel();
}

ItemStatus PlayerItem::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

Time PlayerItem::duration() const {
    std::lock_guard lock(mutex_);
    return duration_;
}

StatusObservation PlayerItem::observeStatus(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = nextObserverId_++;
    observers_.push_back(std::make_shared<Observer>(Observer{id, std::move(handler)}));
    return StatusObservation(weakSelf(this), id);
}

std::shared_ptr<Player> PlayerItem::player() const {
    std::lock_guard lock(mutex_);
    return player_.lock();
}

void PlayerItem::becomeReady(Time duration) {
    foundation::Trace::record("player-item", "ready duration=" + duration.description());
    // Status is set and handlers run before the player is told, so handlers see readyToPlay while
    // the player has not yet started advancing.
    setStatus(ItemStatus::readyToPlay, duration);
    if (auto player = this->player())
        player->itemBecameReady();
}

void PlayerItem::fail() {
    foundation::Trace::record("player-item", "failed");
    setStatus(ItemStatus::failed, Time::invalid());
}

void PlayerItem::playToEnd() {
    foundation::Trace::record("player-item", "end");
    if (auto player = this->player())
        player->stopAtEnd();
    foundation::NotificationCenter::defaultCenter().post(AVPlayerItemDidPlayToEndTimeNotification,
                                                         sharedSelf(this));
}

void PlayerItem::holdStatusChange(foundation::MainQueue::DelayedTask task) {
    std::lock_guard lock(mutex_);
    statusChange_ = std::move(task);
}

void PlayerItem::setStatus(ItemStatus status, Time duration) {
    std::vector<std::shared_ptr<Observer>> observers;
    {
        std::lock_guard lock(mutex_);
        status_ = status;
        duration_ = duration;
        observers = observers_;
    }
    // Handlers may end observations, their own included, while this runs.
    for (const auto& observer : observers)
        if (isObserving(observer->id))
            observer->handler();
}

void PlayerItem::removeObserver(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [id](const auto& observer) { return observer->id == id; });
}

bool PlayerItem::isObserving(std::uint64_t id) const {
    std::lock_guard lock(mutex_);
    return std::any_of(observers_.begin(), observers_.end(),
                       [id](const auto& observer) { return observer->id == id; });
}

void PlayerItem::attach(const std::shared_ptr<Player>& player) {
    std::lock_guard lock(mutex_);
    player_ = player;
}

} // namespace media
