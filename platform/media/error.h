// An error reported by a media stand-in: a domain, a code and a readable description. A plain value; any
// thread.
#pragma once

#include <string>

namespace media {

class Error {
  public:
    Error(std::string domain, long code, std::string description)
        : domain_(std::move(domain)), code_(code), description_(std::move(description)) {}

    const std::string& domain() const { return domain_; }
    long code() const { return code_; }
    const std::string& description() const { return description_; }

  private:
    std::string domain_;
    long code_;
    std::string description_;
};

} // namespace media
