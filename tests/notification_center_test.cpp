// The notification centre's delivery order among the observers a post matches, across names and senders,
// and its registrations staying right while observers are removed, added or destroyed around and during
// posts.
#include "platform/foundation/notification_center.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using foundation::NotificationCenter;
using foundation::ObjectPtr;

// A centre whose observers are numbered keys; each delivery records the observer's number.
class NotificationCenterOrderTest : public ::testing::Test {
  protected:
    void observe(int observer, const std::string& name, const ObjectPtr& sender = nullptr) {
        center.addObserver(key(observer), name, sender, [this, observer](const foundation::Notification&) {
            delivered.push_back(observer);
        });
    }
    std::vector<int> post(const std::string& name, const ObjectPtr& sender = nullptr) {
        delivered.clear();
        center.post(name, sender);
        return delivered;
    }
    const void* key(int observer) const { return &keys[observer]; }

    NotificationCenter center;
    std::vector<int> delivered;
    int keys[32] = {};
};

TEST_F(NotificationCenterOrderTest, DeliversInRegistrationOrderAcrossNamesAndSenders) {
    const auto first = std::make_shared<foundation::Object>();
    const auto second = std::make_shared<foundation::Object>();
    observe(1, "A");
    observe(2, "A", first);
    observe(3, "B");
    observe(4, "A", second);
    observe(5, "A");
    observe(6, "A", first);
    observe(7, "B", first);
    observe(8, "A");

    struct Case {
        const char* name;
        ObjectPtr sender;
        std::vector<int> expected;
    };
    for (const auto& c :
         {Case{"A", first, {1, 2, 5, 6, 8}}, Case{"A", second, {1, 4, 5, 8}}, Case{"A", nullptr, {1, 5, 8}},
          Case{"A", std::make_shared<foundation::Object>(), {1, 5, 8}}, Case{"B", first, {3, 7}},
          Case{"B", second, {3}}, Case{"C", first, {}}})
        EXPECT_EQ(post(c.name, c.sender), c.expected) << c.name;
}

// The new sender is built where the released one lay, so it has its address for certain.
TEST_F(NotificationCenterOrderTest, ARegistrationLimitedToAReleasedSenderMatchesNoObjectAtItsAddress) {
    alignas(foundation::Object) unsigned char storage[sizeof(foundation::Object)];
    const auto senderIn = [&storage] {
        return ObjectPtr(new (storage) foundation::Object,
                         [](foundation::Object* object) { object->~Object(); });
    };
    auto released = senderIn();
    observe(1, "N", released);
    observe(2, "N");
    released.reset();
    const auto successor = senderIn();
    EXPECT_EQ(post("N", successor), (std::vector<int>{2}));
}

TEST_F(NotificationCenterOrderTest, RemovingSomeObserversKeepsTheOthersAndTheirOrder) {
    const auto sender = std::make_shared<foundation::Object>();
    for (int observer = 0; observer < 20; ++observer) {
        observe(observer, "N", observer % 3 == 0 ? sender : nullptr);
        observe(observer, "M");
    }
    for (int observer = 0; observer < 20; observer += 2)
        center.removeObserver(key(observer));
    EXPECT_EQ(post("N", sender), (std::vector<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19}));
    EXPECT_EQ(post("N"), (std::vector<int>{1, 5, 7, 11, 13, 17, 19}));

    for (int observer : {1, 9, 19, 7})
        center.removeObserver(key(observer));
    center.removeObserver(key(21)); // never registered
    observe(1, "N");                // back again, now the last registered
    EXPECT_EQ(post("N", sender), (std::vector<int>{3, 5, 11, 13, 15, 17, 1}));
    EXPECT_EQ(post("M"), (std::vector<int>{3, 5, 11, 13, 15, 17}));
    EXPECT_EQ(center.registrationCount(key(1)), 1u);
    EXPECT_EQ(center.registrationCount(key(3)), 2u);
    EXPECT_EQ(center.registrationCount(key(9)), 0u);
}

// A registration limited to a sender that has been released can never match again: the centre drops it as
// its observer registers again, so that an observer registering for each new sender keeps a few, not all.
TEST_F(NotificationCenterOrderTest, RegistrationsLimitedToReleasedSendersAreDroppedAsTheObserverRegisters) {
    const auto kept = std::make_shared<foundation::Object>();
    observe(1, "N", kept);
    observe(2, "N");
    for (int i = 0; i < 1000; ++i) {
        observe(1, "N", std::make_shared<foundation::Object>()); // released once registered
        observe(3, "M", std::make_shared<foundation::Object>());
    }
    observe(3, "N", kept);

    EXPECT_LT(center.registrationCount(key(1)), 10u);
    EXPECT_LT(center.registrationCount(key(3)), 10u);
    EXPECT_EQ(post("N", kept), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(post("N"), (std::vector<int>{2}));
    EXPECT_EQ(post("M", std::make_shared<foundation::Object>()), (std::vector<int>{}));
}

// Handlers that change the registrations while the post is under way.
TEST_F(NotificationCenterOrderTest, APostSkipsObserversRemovedOrDestroyedOnTheWay) {
    const auto sender = std::make_shared<foundation::Object>();
    // An observer that ends its registrations when it is destroyed, as a view does.
    struct Owned {
        explicit Owned(NotificationCenter& center) : center(center) {}
        ~Owned() { center.removeObserver(this); }
        NotificationCenter& center;
    };
    auto owned = std::make_shared<Owned>(center);

    center.addObserver(key(1), "N", nullptr, [this](const foundation::Notification&) {
        delivered.push_back(1);
        center.removeObserver(key(3)); // limited to the sender, later in this post
        center.removeObserver(key(4)); // for every sender, later in this post
        observe(5, "N");               // reached from the next post on
    });
    observe(2, "N", sender);
    observe(3, "N", sender);
    center.addObserver(key(6), "N", nullptr, [this, &owned](const foundation::Notification&) {
        delivered.push_back(6);
        owned.reset(); // its last owner lets go: destroyed here, in the middle of the post
    });
    center.addObserver(owned.get(), "N", sender,
                       [this](const foundation::Notification&) { delivered.push_back(9); });
    observe(4, "N");

    EXPECT_EQ(post("N", sender), (std::vector<int>{1, 2, 6}));
    EXPECT_EQ(post("N", sender), (std::vector<int>{1, 2, 6, 5}));
    EXPECT_EQ(center.registrationCount(key(3)), 0u);
}

TEST(NotificationCenterUserInfoTest, EveryObserverGetsTheOneUserInfoOfThePost) {
    NotificationCenter center;
    int keys[3] = {};
    std::vector<std::shared_ptr<const foundation::Value>> received;
    for (const int& key : keys)
        center.addObserver(&key, "n", nullptr, [&](const foundation::Notification& notification) {
            received.push_back(notification.userInfo);
        });
    center.post("n", nullptr, foundation::Value{{"a", 1}});
    center.post("n");
    ASSERT_EQ(received.size(), 6u);
    ASSERT_NE(received[0], nullptr);
    EXPECT_EQ(*received[0], (foundation::Value{{"a", 1}}));
    EXPECT_EQ(received[1], received[0]);
    EXPECT_EQ(received[2], received[0]);
    EXPECT_EQ(received[3], nullptr);
}

} // namespace
