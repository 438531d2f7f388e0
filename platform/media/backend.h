// Decides what becomes of each new player item (ready with a duration, failed, or left to a test) and whether
// seeks finish. One backend is installed per process. Thread-safe.
#pragma once

#include "platform/media/media_time.h"
#include "platform/media/player_item.h"

#include <atomic>
#include <memory>

namespace media {

// What a source turns out to be once loaded.
struct SourceOutcome {
    ItemStatus status = ItemStatus::failed;
    Time duration;

    static SourceOutcome ready(Time duration) { return {ItemStatus::readyToPlay, duration}; }
    static SourceOutcome failed() { return {}; }
};

class Backend {
  public:
    virtual ~Backend() = default;

    // Called inside PlayerItem::create(): may arrange a later status change, never makes one now.
    virtual void itemCreated(const std::shared_ptr<PlayerItem>& item) = 0;

    // Whether the seeks asked from now on finish (they do until told otherwise).
    void setSeeksFinish(bool finish) { seeksFinish_ = finish; }
    bool seeksFinish() const { return seeksFinish_; }

    // The installed backend: a FileBackend until install() is called.
    static std::shared_ptr<Backend> current();
    // Installs `backend`; nothing installs a fresh FileBackend (tests reset with it).
    static void install(std::shared_ptr<Backend> backend);

  private:
    std::atomic<bool> seeksFinish_ = true;
};

} // namespace media
