// The tests' backend: items keep status 0 until the test drives them (PlayerItem::becomeReady, fail,
// playToEnd); the test reaches every item made, in creation order, and their players. Thread-safe.
#pragma once

#include "platform/media/backend.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace media {

class ScriptedBackend final : public Backend {
  public:
    void itemCreated(const std::shared_ptr<PlayerItem>& item) override;

    // How many items were made so far.
    std::size_t itemCount() const;
    // The index-th item made (from 0), or null when it has been released or was never made.
    std::shared_ptr<PlayerItem> item(std::size_t index) const;
    // The latest item made, or null.
    std::shared_ptr<PlayerItem> lastItem() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::weak_ptr<PlayerItem>> items_;
};

} // namespace media
