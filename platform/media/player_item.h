// One playable use of an asset: its load status, its duration and the end of its playback. The backend
// decides when the status changes; status observers run on the thread that makes the change. Thread-safe.
#pragma once

#include "platform/foundation/main_queue.h"
#include "platform/foundation/object.h"
#include "platform/media/asset.h"
#include "platform/media/media_time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace media {

class Player;
class PlayerItem;

inline constexpr char AVPlayerItemDidPlayToEndTimeNotification[] = "AVPlayerItemDidPlayToEndTimeNotification";

enum class ItemStatus : int { unknown = 0, readyToPlay = 1, failed = 2 };

// Keeps a status observation alive; invalidate() or destruction ends it. Move-only.
class StatusObservation {
  public:
    StatusObservation() = default;
    StatusObservation(StatusObservation&& other) noexcept;
    StatusObservation& operator=(StatusObservation&& other) noexcept;
    ~StatusObservation();

    // No handler call starts after this returns (one already running on another thread may finish).
    void invalidate();

  private:
    friend class PlayerItem;
    StatusObservation(std::weak_ptr<PlayerItem> item, std::uint64_t id) : item_(std::move(item)), id_(id) {}

    std::weak_ptr<PlayerItem> item_;
    std::uint64_t id_ = 0;
};

class PlayerItem final : public foundation::Object {
  public:
    // Hands the new item to the installed backend, which never changes its status before this returns.
    static std::shared_ptr<PlayerItem> create(std::shared_ptr<Asset> asset);
    ~PlayerItem() override;

    const std::shared_ptr<Asset>& asset() const { return asset_; }
    ItemStatus status() const;
    // Invalid until the item is ready; then whatever the backend gave (which may be indefinite, zero,
    // negative or infinite).
    Time duration() const;

    // The handler runs after each status change, never at registration.
    [[nodiscard]] StatusObservation observeStatus(std::function<void()> handler);

    // The player made for this item, while it lives.
    std::shared_ptr<Player> player() const;

    // Backend side (and tests through the scripted backend); any thread, never inside create().
    // Status 1 with that duration; a waiting player starts advancing.
    void becomeReady(Time duration);
    // Status 2.
    void fail();
    // Playback reached the end: the player stops at the duration (when it is numeric; at 0 when it is
    // negative), then AVPlayerItemDidPlayToEndTimeNotification is posted on the calling thread with the item
    // as sender.
    void playToEnd();
    // Keeps the main-queue task that is to change the status, so that an item released before then leaves
    // no task behind.
    void holdStatusChange(foundation::MainQueue::DelayedTask task);

  private:
    friend class Player;
    friend class StatusObservation;
    struct Observer {
        std::uint64_t id;
        std::function<void()> handler;
    };

    explicit PlayerItem(std::shared_ptr<Asset> asset) : asset_(std::move(asset)) {}

    void setStatus(ItemStatus status, Time duration);
    void removeObserver(std::uint64_t id);
    bool isObserving(std::uint64_t id) const;
    void attach(const std::shared_ptr<Player>& player);

    std::shared_ptr<Asset> asset_;
    mutable std::mutex mutex_;
    ItemStatus status_ = ItemStatus::unknown;
    Time duration_;
    std::vector<std::shared_ptr<Observer>> observers_;
    std::uint64_t nextObserverId_ = 1;
    std::weak_ptr<Player> player_;
    std::optional<foundation::MainQueue::DelayedTask> statusChange_;
};

} // namespace media
