/*
 * Indexes every registration twice under one mutex. By name, it goes into an every-sender list or
 * a list per sender address, each in registration order, which posting reads. By observer, it is
 * kept for removal and for sweeping released senders. A post copies its matches under the lock,
 * then calls each handler with the lock released, checking the removed flag just before each call.
 * Removed registrations are moved into vectors declared before the lock, so their handlers are
 * destroyed after it is released.
 */
#include "platform/foundation/notification_center.h"

namespace foundation {

namespace {

// Room made at an observer's first registration for every sender: an observer rarely makes more.
constexpr std::size_t observerRegistrations = 8;

std::shared_ptr<NotificationCenter>& defaultInstance() {
    // Allocated and never freed, so the slot is not destroyed at exit and stays usable from other
    // static destructors.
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

void NotificationCenter::OrderedRegistrations::append(RegistrationPtr registration) {
    // The registration records its index, so remove() clears its slot without searching.
    registration->slot = slots_.size();
    const std::uint64_t order = registration->order;
    slots_.push_back({order, std::move(registration)});
    ++live_;
}

void NotificationCenter::OrderedRegistrations::remove(Registration& registration) {
    slots_[registration.slot].registration = nullptr;
    --live_;
    // Compacts only when the live entries fall below half the slots. With 8 slots, 4 live returns
    // here and 3 live compacts, renumbering each survivor's slot.
    if (live_ >= slots_.size() / 2)
        return;
    // Close the gaps, keeping the order.
    std::size_t kept = 0;
    for (auto& slot : slots_) {
        if (!slot.registration)
            continue;
        slot.registration->slot = kept;
        slots_[kept++] = std::move(slot);
    }
    slots_.resize(kept);
}

NotificationCenter::OrderedRegistrations& NotificationCenter::listOf(NameEntry& entry,
                                                                     const Object* senderKey) {
    return senderKey ? entry.bySender[senderKey] : entry.everySender;
}

void NotificationCenter::addObserver(ObserverKey observer, std::string name, const ObjectPtr& sender,
                                     Handler handler) {
    // Built before taking the lock; order and entry are filled in under it.
    auto registration = std::make_shared<Registration>(
        Registration{observer, 0, nullptr, sender.get(), sender, std::move(handler)});
    std::vector<RegistrationPtr> dropped; // their handlers are destroyed once the lock is released
    std::lock_guard lock(mutex_);
    registration->order = nextOrder_++;
    // Entries are never erased, and unordered_map keeps element addresses stable across rehashing,
    // so this pointer stays valid.
    registration->entry = &byName_[std::move(name)];
    listOf(*registration->entry, registration->senderKey).append(registration);
    auto& ofObserver = byObserver_[observer];
    if (!sender) {
        if (ofObserver.everySender.empty())
            ofObserver.everySender.reserve(observerRegistrations);
        ofObserver.everySender.push_back(std::move(registration));
        return;
    }
    ofObserver.oneSender.push_back(std::move(registration));
    // A sweep runs once the per-sender list reaches sweepAt, which then becomes twice what
    // survives. From 2, a sweep that drops nothing sets the next at 4.
    if (ofObserver.oneSender.size() < ofObserver.sweepAt)
        return;
    dropReleasedSenders(ofObserver, dropped);
    ofObserver.sweepAt = 2 * ofObserver.oneSender.size();
}

void NotificationCenter::dropReleasedSenders(ObserverRegistrations& registrations,
                                             std::vector<RegistrationPtr>& dropped) {
    std::erase_if(registrations.oneSender, [&](const RegistrationPtr& registration) {
        if (!registration->sender.expired())
            return false;
        unlink(*registration);
        dropped.push_back(registration);
        return true;
    });
}

void NotificationCenter::unlink(Registration& registration) {
    registration.removed = true;
    NameEntry& entry = *registration.entry;
    if (!registration.senderKey) {
        entry.everySender.remove(registration);
        return;
    }
    const auto limited = entry.bySender.find(registration.senderKey);
    // The address's list is erased once empty, so released senders' addresses do not accumulate in
    // the name entry.
    limited->second.remove(registration);
    if (limited->second.empty())
        entry.bySender.erase(limited);
}

void NotificationCenter::removeObserver(ObserverKey observer) {
    std::vector<RegistrationPtr> removed; // their handlers are destroyed once the lock is released
    std::lock_guard lock(mutex_);
    const auto found = byObserver_.find(observer);
    if (found == byObserver_.end())
        return;
    for (auto* list : {&found->second.everySender, &found->second.oneSender})
        for (auto& registration : *list) {
            unlink(*registration);
            removed.push_back(std::move(registration));
        }
    byObserver_.erase(found);
}

// In registration order: those for every sender merged with those limited to the live `object`.
std::vector<NotificationCenter::RegistrationPtr> NotificationCenter::matching(const std::string& name,
                                                                              const ObjectPtr& object) const {
    std::vector<RegistrationPtr> result;
    const auto entry = byName_.find(name);
    if (entry == byName_.end())
        return result;
    const auto& everySender = entry->second.everySender.slots();
    auto next = everySender.begin();
    // Merges by order: every-sender registrations made before the given one are emitted first,
    // skipping gaps.
    const auto takeEverySenderBefore = [&](std::uint64_t order) {
        for (; next != everySender.end() && next->order < order; ++next)
            if (next->registration)
                result.push_back(next->registration);
    };
    // Without a sender, only every-sender registrations can match.
    if (object) {
        const auto limited = entry->second.bySender.find(object.get());
        if (limited != entry->second.bySender.end())
            for (const auto& slot : limited->second.slots()) {
                // A released sender whose address the poster now has does not match.
                if (!slot.registration || slot.registration->sender.lock() != object)
                    continue;
                takeEverySenderBefore(slot.order);
                result.push_back(slot.registration);
            }
    }
    // nextOrder_ exceeds every existing order, so this emits the remaining every-sender
    // registrations.
    takeEverySenderBefore(nextOrder_);
    return result;
}

bool NotificationCenter::stillRegistered(const Registration& registration) const {
    std::lock_guard lock(mutex_);
    // unlink() sets the flag under this mutex, so a removal made by an earlier handler of the same
    // post skips this one.
    return !registration.removed;
}

namespace {

// One user info for every observer, dismantled when the last lets it go: it may be as large as a scenario's
// argument.
std::shared_ptr<const Value> shared(std::optional<Value> userInfo) {
    if (!userInfo)
        return nullptr;
    // The aliasing constructor: the result points at the value the DroppableValue dereferences to,
    // while owning the whole DroppableValue.
    auto held = std::make_shared<DroppableValue>(std::move(*userInfo));
    return {held, &**held};
}

} // namespace

void NotificationCenter::post(const std::string& name, ObjectPtr object, std::optional<Value> userInfo) {
    const Notification notification{name, std::move(object), shared(std::move(userInfo))};
    // Deliver to a snapshot: handlers may change the registrations while they run.
    std::vector<RegistrationPtr> snapshot;
    {
        std::lock_guard lock(mutex_);
        snapshot = matching(name, notification.object);
    }
    // Each check takes and drops the lock separately, so a handler runs unlocked and may call back
    // into the centre.
    for (const auto& registration : snapshot)
        if (stillRegistered(*registration))
            registration->handler(notification);
}

std::size_t NotificationCenter::registrationCount(ObserverKey observer) const {
    std::lock_guard lock(mutex_);
    const auto found = byObserver_.find(observer);
    // Counts registrations still kept, including those whose sender has been released but not yet
    // swept.
    return found == byObserver_.end() ? 0 : found->second.everySender.size() + found->second.oneSender.size();
}

} // namespace foundation
