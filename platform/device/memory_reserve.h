// Memory kept back for the unwinding of a line that runs out of it, so that the failure ends the line with an
// error instead of aborting the device: destructors may allocate on the way (the JSON library's do, inside
// calls that may not throw, which abort when they cannot). Installed once on the main thread; any thread may
// run out.
#pragma once

#include <cstddef>

namespace device {

class MemoryReserve {
  public:
    // Holds `bytes` back (address space only, until used) and makes the first allocation that fails give it
    // up before it throws std::bad_alloc, so that the unwinding has that much to spend. Later failures throw
    // at once.
    static void install(std::size_t bytes);
};

} // namespace device
