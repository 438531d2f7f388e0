// A media source named by a URL. Immutable; any thread.
#pragma once

#include "platform/foundation/object.h"
#include "platform/foundation/url.h"

#include <memory>

namespace media {

class Asset final : public foundation::Object {
  public:
    static std::shared_ptr<Asset> create(foundation::URL url) {
        return std::shared_ptr<Asset>(new Asset(std::move(url)));
    }

    const foundation::URL& url() const { return url_; }

  private:
    explicit Asset(foundation::URL url) : url_(std::move(url)) {}

    foundation::URL url_;
};

} // namespace media
