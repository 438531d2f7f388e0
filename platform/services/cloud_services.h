// The cloud-services SDK: configured once at launch. Main thread.
#pragma once

namespace services {

class CloudServices {
  public:
    static void configure();
};

} // namespace services
