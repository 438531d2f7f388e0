// The error that ends a scenario with exit status 2, with the line it is at. Thrown and caught on the main
// thread.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <utility>

namespace device {

class ScenarioError : public std::exception {
  public:
    explicit ScenarioError(std::string message, std::size_t line = 0)
        : message_(std::move(message)), line_(line) {}

    // The whole message, NUL bytes included: what() would end it at the first.
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    // The number of the scenario line at fault; 0 for the scenario as a whole.
    std::size_t line() const { return line_; }
    void setLine(std::size_t line) { line_ = line; }

  private:
    std::string message_;
    std::size_t line_;
};

} // namespace device
