/*
 * Holds a malloc'd block back and frees it from the new-handler when an allocation fails, just
 * before that allocation throws.
 */
#include "platform/device/memory_reserve.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace device {

namespace {

std::atomic<void*> reserve{nullptr};

void giveUpReserve() {
    std::free(reserve.exchange(nullptr));
    throw std::bad_alloc();
}

} // namespace

void MemoryReserve::install(std::size_t bytes) {
    // Installing again frees the earlier block.
    std::free(reserve.exchange(std::malloc(bytes)));
    std::set_new_handler(giveUpReserve);
}

} // namespace device
