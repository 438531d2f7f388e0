// In-process notifications: observers registered by name (and optionally one sender), posts delivered
// synchronously on the posting thread. Thread-safe; observers may be added, removed or destroyed during a
// post.
#pragma once

#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace foundation {

struct Notification {
    std::string name;
    ObjectPtr object;              // the sender, may be absent
    std::optional<Value> userInfo; // may be absent
};

class NotificationCenter {
  public:
    using Handler = std::function<void(const Notification&)>;
    // Whoever registers: the key by which removeObserver() finds its registrations.
    using ObserverKey = const void*;

    static NotificationCenter& defaultCenter();
    // Gives the process a fresh default centre (each test starts from nothing).
    static void resetDefaultCenter();

    // With a sender, only that object's posts reach the handler; a released sender matches nothing.
    void addObserver(ObserverKey observer, std::string name, const ObjectPtr& sender, Handler handler);
    // Ends every registration of the observer: no post made after it returns reaches them, and a post under
    // way skips those it has not reached yet.
    void removeObserver(ObserverKey observer);
    void post(const std::string& name, ObjectPtr object = nullptr,
              std::optional<Value> userInfo = std::nullopt);

    std::size_t observerCount(ObserverKey observer) const;

  private:
    struct Registration {
        ObserverKey observer;
        std::string name;
        bool hasSender;
        std::weak_ptr<Object> sender;
        Handler handler;
        bool removed = false; // guarded by the centre's mutex
    };

    bool stillRegistered(const Registration& registration) const;

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Registration>> registrations_;
};

} // namespace foundation
