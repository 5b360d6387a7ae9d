/*
 * Checks which observers a notification centre calls, in what order and on which thread. Each test
 * registers callbacks, keeps the tokens that hold the registrations, posts, and looks at what the
 * callbacks recorded. Delivery happens inside post, so the results can be read as soon as it
 * returns. Several tests change the set of observers from within a callback, and two use other
 * threads.
 */
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

using kit::Notification;
using kit::NotificationCenter;
using kit::ObserverToken;

namespace {

const QString Changed = QStringLiteral("ThingDidChangeNotification");
const QString Other = QStringLiteral("OtherNotification");

TEST(NotificationCenter, ObjectFilterMatchesByIdentityAndOrderIsRegistrationOrder) {
    NotificationCenter center;
    // Both hold the same value, so only their addresses can tell the two senders apart.
    int a = 0, b = 0;
    QStringList calls;
    // The token has to be kept in a variable, because the observation ends when the token is
    // destroyed.
    ObserverToken forA = center.addObserver(Changed, &a, [&](const Notification&) { calls << "A"; });
    ObserverToken forAny = center.addObserver(Changed, nullptr, [&](const Notification&) { calls << "any"; });
    ObserverToken other = center.addObserver(Other, nullptr, [&](const Notification&) { calls << "other"; });

    center.post(Changed, &b);
    EXPECT_EQ(calls, QStringList{"any"});

    calls.clear();
    center.post(Changed, &a);
    EXPECT_EQ(calls, (QStringList{"A", "any"}));
}

TEST(NotificationCenter, DeliversNameObjectAndUserInfo) {
    NotificationCenter center;
    int sender = 0;
    Notification received;
    // The notification is copied out so that it can be examined after post has returned.
    ObserverToken token = center.addObserver(Changed, nullptr, [&](const Notification& n) { received = n; });
    center.post(Changed, &sender, {{"key", 7}});
    EXPECT_EQ(received.name(), Changed);
    EXPECT_EQ(received.objectAs<int>(), &sender);
    EXPECT_EQ(received.userInfo().value("key").toInt(), 7);
}

TEST(NotificationCenter, EmptyNameHearsEveryName) {
    NotificationCenter center;
    QStringList names;
    ObserverToken token = center.addObserver({}, nullptr, [&](const Notification& n) { names << n.name(); });
    center.post(Changed);
    center.post(Other);
    EXPECT_EQ(names, (QStringList{Changed, Other}));
}

TEST(NotificationCenter, ObserverRemovedDuringDeliveryIsNotCalled) {
    NotificationCenter center;
    ObserverToken second;
    int secondCalls = 0;
    // Registered first, so it runs first and ends the second observation while the same post is
    // under way. The second callback must then be skipped, although it was registered when the
    // post began.
    ObserverToken first = center.addObserver(Changed, nullptr, [&](const Notification&) { second.reset(); });
    second = center.addObserver(Changed, nullptr, [&](const Notification&) { ++secondCalls; });
    center.post(Changed);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(center.observerCount(), 1);
}

TEST(NotificationCenter, ObserverAddedDuringDeliveryHearsOnlyLaterPosts) {
    NotificationCenter center;
    std::vector<ObserverToken> added;
    int addedCalls = 0;
    ObserverToken adder = center.addObserver(Changed, nullptr, [&](const Notification&) {
        // Adds an observer on the first post only. The newcomer misses that post, which is already
        // under way, and hears the second, so its count goes from 0 to 1.
        if (added.empty())
            added.push_back(center.addObserver(Changed, nullptr, [&](const Notification&) { ++addedCalls; }));
    });
    center.post(Changed);
    EXPECT_EQ(addedCalls, 0);
    center.post(Changed);
    EXPECT_EQ(addedCalls, 1);
}

TEST(NotificationCenter, ObserverMayEndItselfAndPostAgainFromItsCallback) {
    NotificationCenter center;
    int calls = 0;
    // Declared apart from the registration so that the callback can capture it by reference and
    // reset it later.
    ObserverToken self;
    self = center.addObserver(Changed, nullptr, [&](const Notification&) {
        ++calls;
        // Must come before the post below, or the callback would call itself without end. The
        // callback ends its own registration while it is still running, so its captures have to
        // stay alive until it returns.
        self.reset();
        center.post(Changed); // re-entrant: nobody is left to hear it
    });
    center.post(Changed);
    center.post(Changed);
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, TokensEndOnceAndMayOutliveTheCentre) {
    ObserverToken token;
    {
        NotificationCenter center;
        int calls = 0;
        token = center.addObserver(Changed, nullptr, [&](const Notification&) { ++calls; });
        // A move hands the registration over: the source turns inactive, and the observer still
        // hears the post.
        ObserverToken moved = std::move(token);
        EXPECT_FALSE(token.isActive());
        center.post(Changed);
        EXPECT_EQ(calls, 1);
        // Moved back to the outer variable so that the token outlives the centre, which is
        // destroyed at the end of this block.
        token = std::move(moved);
    }
    // The centre is gone by now, so a reset must not reach for it. The second reset finds a token
    // that has already ended and does nothing.
    token.reset();
    token.reset();
    EXPECT_FALSE(token.isActive());
}

TEST(NotificationCenter, RemoveAllEndsEveryObservationOfAnOwner) {
    NotificationCenter center;
    int owner = 0, otherOwner = 0;
    int calls = 0, otherCalls = 0;
    // The last argument is the owner that removeAll matches by address. It is separate from the
    // object filter, which is null here and lets any sender through.
    ObserverToken t1 = center.addObserver(
        Changed, nullptr, [&](const Notification&) { ++calls; }, &owner);
    ObserverToken t2 = center.addObserver(
        Other, nullptr, [&](const Notification&) { ++calls; }, &owner);
    ObserverToken t3 = center.addObserver(
        Changed, nullptr, [&](const Notification&) { ++otherCalls; }, &otherOwner);
    center.removeAll(&owner);
    center.post(Changed);
    center.post(Other);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(otherCalls, 1);
    t1.reset(); // already ended by removeAll: harmless
    // The one observation left is that of the other owner.
    EXPECT_EQ(center.observerCount(), 1);
}

TEST(NotificationCenter, DeliveryIsOnThePostingThread) {
    NotificationCenter center;
    std::atomic<QThread*> deliveredOn{nullptr};
    ObserverToken token =
        center.addObserver(Changed, nullptr, [&](const Notification&) { deliveredOn = QThread::currentThread(); });
    // Written by the worker and read only after the join, which puts the two in order, so this
    // pointer need not be atomic.
    QThread* worker = nullptr;
    std::thread thread([&] {
        // Qt makes a QThread object for a thread it did not start. That object may be gone after
        // the join, so only the addresses are compared.
        worker = QThread::currentThread();
        center.post(Changed);
    });
    thread.join();
    EXPECT_EQ(deliveredOn.load(), worker);
    EXPECT_NE(deliveredOn.load(), QThread::currentThread());
}

TEST(NotificationCenter, ConcurrentRegistrationAndPostingKeepEveryObserverWhole) {
    NotificationCenter center;
    std::atomic<int> calls{0};
    // The counter is atomic because this callback runs on the four posting threads, possibly at
    // the same moment.
    ObserverToken steady = center.addObserver(Changed, nullptr, [&](const Notification&) { ++calls; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                // The token ends with each round, so the list of observers keeps growing and
                // shrinking while the other threads post.
                ObserverToken transient = center.addObserver(Changed, nullptr, [](const Notification&) {});
                center.post(Changed);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Four threads with 500 posts each make 2000 calls, provided the steady observer hears each
    // post exactly once. The transient observers have all ended, which leaves one.
    EXPECT_EQ(calls.load(), 2000);
    EXPECT_EQ(center.observerCount(), 1);
}

TEST(NotificationCenter, DefaultCentreIsOneObject) {
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

} // namespace
