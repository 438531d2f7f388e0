// Factories of one kind of object by class name, filled while classes load and asked later. Thread-safe.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace foundation {

template <class T> class ClassRegistry {
  public:
    using Factory = std::function<std::shared_ptr<T>()>;

    // The registry of T; it outlives every static that registers with it.
    static ClassRegistry& shared() {
        static auto* registry = new ClassRegistry;
        return *registry;
    }

    void add(std::string className, Factory factory) {
        std::lock_guard lock(mutex_);
        factories_[std::move(className)] = std::move(factory);
    }

    // A new instance of the named class, or nothing for a name never registered.
    std::shared_ptr<T> create(const std::string& className) const {
        Factory factory;
        {
            std::lock_guard lock(mutex_);
            auto found = factories_.find(className);
            if (found == factories_.end())
                return nullptr;
            factory = found->second;
        }
        return factory();
    }

  private:
    mutable std::mutex mutex_;
    std::map<std::string, Factory> factories_;
};

} // namespace foundation
