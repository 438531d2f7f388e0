// The error that ends a scenario with exit status 2. Thrown and caught on the main thread.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace device {

class ScenarioError : public std::exception {
  public:
    explicit ScenarioError(std::string message) : message_(std::move(message)) {}

    // The whole message, NUL bytes included: what() would end it at the first.
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

} // namespace device
