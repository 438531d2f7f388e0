// The executable's backend: file URLs are probed from disk with libsndfile; other URLs fail unless declared.
// Status changes come on the main queue after a set latency. Thread-safe.
#pragma once

#include "platform/foundation/clock.h"
#include "platform/foundation/url.h"
#include "platform/media/backend.h"

#include <map>
#include <mutex>
#include <string>

namespace media {

class FileBackend final : public Backend {
  public:
    // From now on the source with that exact URL text behaves so, whatever its scheme.
    void declare(const std::string& url, SourceOutcome outcome);
    // Time from an item's creation to its status change (0: the next turn of the main queue).
    void setLatency(foundation::Duration latency);

    void itemCreated(const std::shared_ptr<PlayerItem>& item) override;

    // Ready with the file's length when it is audio that libsndfile reads to its last frame; failed when
    // the URL is no file URL, or the file is missing, not a regular file (a directory, a FIFO, a device),
    // not audio or truncated. Never waits on a FIFO or a device.
    static SourceOutcome probe(const foundation::URL& url);

  private:
    SourceOutcome outcomeFor(const foundation::URL& url) const;

    mutable std::mutex mutex_;
    std::map<std::string, SourceOutcome> declared_;
    foundation::Duration latency_{0};
};

} // namespace media
