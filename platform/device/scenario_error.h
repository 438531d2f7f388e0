// The error that ends a scenario with exit status 2. Thrown and caught on the main thread.
#pragma once

#include <stdexcept>

namespace device {

class ScenarioError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace device
