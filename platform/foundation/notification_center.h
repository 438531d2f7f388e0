// In-process notifications: observers registered by name (and optionally one sender), posts delivered
// synchronously on the posting thread, in registration order. Registrations are indexed by observer and by
// name and sender, so that removing an observer costs what it removes and a post what it delivers. A
// registration limited to a sender that has been released can never match again: the centre drops it when
// its observer registers for senders again, so that an observer that registers for each new sender (a view
// for each item it loads) keeps about what its live senders need.
// Thread-safe. On the posting thread, a handler may add, remove or destroy observers: a registration removed
// before the post reaches it is skipped. Across threads, removeObserver() ensures only that posts made after
// it returns do not reach the removed registrations: a post under way on another thread may be about to call
// one's handler, or be running it, and so call it after removeObserver() has returned. Handlers therefore
// hold only weak references to what they touch, and do nothing once those are gone.
#pragma once

#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace foundation {

struct Notification {
    std::string name;
    ObjectPtr object; // the sender, may be absent
    // May be absent. Shared and never changed, so that handing a notification on (to each observer, or to
    // another queue) costs the same whatever its user info holds.
    std::shared_ptr<const Value> userInfo;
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
    // way on the calling thread skips those it has not reached yet (on another thread, see above).
    void removeObserver(ObserverKey observer);
    void post(const std::string& name, ObjectPtr object = nullptr,
              std::optional<Value> userInfo = std::nullopt);

    // The registrations the centre keeps for the observer: one for each addObserver() since its last removal,
    // less those limited to a released sender that it has dropped.
    std::size_t registrationCount(ObserverKey observer) const;

  private:
    struct NameEntry;

    struct Registration {
        ObserverKey observer;
        std::uint64_t order;     // rises with each registration
        NameEntry* entry;        // of its name
        const Object* senderKey; // the sender's address when registered; null for every sender
        std::weak_ptr<Object> sender;
        Handler handler;
        std::size_t slot = 0; // its place in its list; guarded by the centre's mutex
        bool removed = false; // guarded by the centre's mutex
    };
    using RegistrationPtr = std::shared_ptr<Registration>;

    // Registrations in the order they were made, side by side so that a post reads them in one sweep. A
    // removed one leaves a gap until the gaps are half of the list.
    class OrderedRegistrations {
      public:
        struct Slot {
            std::uint64_t order;
            RegistrationPtr registration; // null where one was removed
        };

        void append(RegistrationPtr registration);
        void remove(Registration& registration);
        bool empty() const { return live_ == 0; }
        const std::vector<Slot>& slots() const { return slots_; }

      private:
        std::vector<Slot> slots_;
        std::size_t live_ = 0;
    };

    // The registrations of one name: those for every sender, and those limited to one sender, by address. A
    // name's entry, once made, stays for the centre's life (names are few), so registrations can point at it.
    struct NameEntry {
        OrderedRegistrations everySender;
        std::unordered_map<const Object*, OrderedRegistrations> bySender;
    };

    // One observer's registrations, those limited to one sender apart: only they can be dropped, and a sweep
    // for released senders looks at them alone. The sweep runs when they have doubled since the last one, so
    // its cost is in proportion to the registrations made meanwhile.
    struct ObserverRegistrations {
        std::vector<RegistrationPtr> everySender;
        std::vector<RegistrationPtr> oneSender;
        std::size_t sweepAt = 2; // the size of oneSender that starts the next sweep
    };

    OrderedRegistrations& listOf(NameEntry& entry, const Object* senderKey);
    void unlink(Registration& registration);
    // Unlinks the observer's registrations whose sender has been released and moves them into `dropped`.
    void dropReleasedSenders(ObserverRegistrations& registrations, std::vector<RegistrationPtr>& dropped);
    std::vector<RegistrationPtr> matching(const std::string& name, const ObjectPtr& object) const;
    bool stillRegistered(const Registration& registration) const;

    mutable std::mutex mutex_;
    std::uint64_t nextOrder_ = 0;
    std::unordered_map<std::string, NameEntry> byName_;
    std::unordered_map<ObserverKey, ObserverRegistrations> byObserver_;
};

} // namespace foundation
