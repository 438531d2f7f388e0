// An image by name, such as a system symbol ("play.fill"). A plain value; any thread.
#pragma once

#include <string>

namespace ui {

class Image {
  public:
    static Image systemImageNamed(std::string name) { return Image(std::move(name)); }

    const std::string& name() const { return name_; }
    bool operator==(const Image&) const = default;

  private:
    explicit Image(std::string name) : name_(std::move(name)) {}

    std::string name_;
};

} // namespace ui
