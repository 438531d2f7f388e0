// Root of the platform's reference-counted objects: identity, kind tests and weak self-references. Any
// thread.
#pragma once

#include <memory>

namespace foundation {

class Object : public std::enable_shared_from_this<Object> {
  public:
    Object() = default;
    virtual ~Object() = default;

  protected:
    template <class Self> std::shared_ptr<Self> sharedSelf(Self* self) {
        return std::static_pointer_cast<Self>(self->shared_from_this());
    }
    template <class Self> std::weak_ptr<Self> weakSelf(Self* self) { return sharedSelf(self); }
};

using ObjectPtr = std::shared_ptr<Object>;

} // namespace foundation
