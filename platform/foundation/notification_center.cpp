#include "platform/foundation/notification_center.h"

#include <algorithm>

namespace foundation {

namespace {
std::shared_ptr<NotificationCenter>& defaultInstance() {
    static auto* center = new std::shared_ptr<NotificationCenter>(std::make_shared<NotificationCenter>());
    return *center;
}
} // namespace

NotificationCenter& NotificationCenter::defaultCenter() {
    return *defaultInstance();
}

void NotificationCenter::resetDefaultCenter() {
    defaultInstance() = std::make_shared<NotificationCenter>();
}

void NotificationCenter::addObserver(ObserverKey observer, std::string name, const ObjectPtr& sender,
                                     Handler handler) {
    auto registration = std::make_shared<Registration>(
        Registration{observer, std::move(name), sender != nullptr, sender, std::move(handler)});
    std::lock_guard lock(mutex_);
    registrations_.push_back(std::move(registration));
}

void NotificationCenter::removeObserver(ObserverKey observer) {
    std::lock_guard lock(mutex_);
    for (auto& registration : registrations_)
        if (registration->observer == observer)
            registration->removed = true;
    std::erase_if(registrations_, [](const auto& r) { return r->removed; });
}

bool NotificationCenter::stillRegistered(const Registration& registration) const {
    std::lock_guard lock(mutex_);
    return !registration.removed;
}

void NotificationCenter::post(const std::string& name, ObjectPtr object, std::optional<Value> userInfo) {
    const Notification notification{name, std::move(object), std::move(userInfo)};
    // Deliver to a snapshot: handlers may change the registrations while they run.
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& registration : registrations_) {
            if (registration->name != name)
                continue;
            if (registration->hasSender) {
                auto sender = registration->sender.lock();
                if (!sender || sender != notification.object)
                    continue;
            }
            matching.push_back(registration);
        }
    }
    for (const auto& registration : matching)
        if (stillRegistered(*registration))
            registration->handler(notification);
}

std::size_t NotificationCenter::observerCount(ObserverKey observer) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(registrations_.begin(), registrations_.end(),
                                                  [&](const auto& r) { return r->observer == observer; }));
}

} // namespace foundation
