/*
 * Records every item the backend is handed as a weak reference in creation order, so tests reach
 * items by index without keeping them alive.
 */
#include "platform/media/scripted_backend.h"

namespace media {

void ScriptedBackend::itemCreated(const std::shared_ptr<PlayerItem>& item) {
    std::lock_guard lock(mutex_);
    items_.push_back(item);
}

std::size_t ScriptedBackend::itemCount() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

std::shared_ptr<PlayerItem> ScriptedBackend::item(std::size_t index) const {
    std::lock_guard lock(mutex_);
    // An index out of range and a released item both give null.
    return index < items_.size() ? items_[index].lock() : nullptr;
}

std::shared_ptr<PlayerItem> ScriptedBackend::lastItem() const {
    std::lock_guard lock(mutex_);
    return items_.empty() ? nullptr : items_.back().lock();
}

} // namespace media
