/*
 * The tests cover small base services: typed events, seeded random draws, a clock that can be set
 * and log sinks. The event tests share Listener, which appends what it hears to a common list, so
 * one comparison checks both the calls and their order. Each test makes its own objects and needs
 * no World.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/WallClock.h"
#include "platform/scene/Event.h"

using namespace dm;

namespace {

struct Listener {
    std::vector<std::string>* out;
    std::string name;
    // Leave dereferences this, so it must be set before Leave is subscribed; OnValue does not use
    // it.
    Event<int>* source = nullptr;
    void OnValue(int v) { out->push_back(name + std::to_string(v)); }
    void Leave(int) {
        out->push_back(name + "-leave");
        source->Unsubscribe(this, &Listener::Leave);
    }
};

TEST(EventTest, RaisesInOrderAndUnsubscribesTheLastEqualPair) {
    std::vector<std::string> out;
    Listener a{&out, "a"}, b{&out, "b"};
    Event<int> e;
    e.Raise(1);  // no subscribers: nothing happens
    e.Subscribe(&a, &Listener::OnValue);
    e.Subscribe(&b, &Listener::OnValue);
    e.Subscribe(&a, &Listener::OnValue);
    e.Raise(1);
    EXPECT_EQ(out, (std::vector<std::string>{"a1", "b1", "a1"}));
    out.clear();
    // Of a, b, a the last a goes, leaving a, b; taking the first would give b2 before a2.
    e.Unsubscribe(&a, &Listener::OnValue);
    e.Raise(2);
    EXPECT_EQ(out, (std::vector<std::string>{"a2", "b2"}));
    e.Unsubscribe(&b, &Listener::Leave);  // not subscribed: no effect
    EXPECT_EQ(e.count(), 2u);
}

TEST(EventTest, AHandlerMayUnsubscribeWhileRaised) {
    std::vector<std::string> out;
    Event<int> e;
    Listener a{&out, "a", &e}, b{&out, "b", &e};
    e.Subscribe(&a, &Listener::Leave);
    e.Subscribe(&b, &Listener::OnValue);
    e.Raise(1);
    e.Raise(2);
    // Value 1 still reaches b after a has left in the middle of that raise, and value 2 no longer
    // reaches a.
    EXPECT_EQ(out, (std::vector<std::string>{"a-leave", "b1", "b2"}));
}

TEST(RandomTest, DrawsKeepToTheirBounds) {
    Random r(42);
    std::set<int> ints;
    float lo = 10, hi = -10;
    for (int i = 0; i < 20000; ++i) {
        ints.insert(r.Range(2, 5));
        float f = r.Range(-1.0f, 1.0f);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    EXPECT_EQ(ints, (std::set<int>{2, 3, 4})) << "the upper bound is excluded";
    EXPECT_GE(lo, -1.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_EQ(r.Range(7, 7), 7);
    EXPECT_EQ(r.Range(3.5f, 3.5f), 3.5f);
    // The span here is 4294967295, which does not fit a signed int, so the width must be computed
    // in a wider or unsigned type.
    EXPECT_LT(r.Range(-2147483647 - 1, 2147483647), 2147483647);
    Random s(5), t(5);
    EXPECT_EQ(s.NextU32(), t.NextU32()) << "seeded draws repeat";
}

TEST(WallClockTest, TestsCanSetTheTime) {
    WallClock c;
    EXPECT_GT(c.NowTicks(), 630000000000000000);  // after the year 1997
    c.Set(1234);
    c.Advance(6);
    // 1234 + 6: a clock that has been set moves by what Advance adds, not with real time.
    EXPECT_EQ(c.NowTicks(), 1240);
}

TEST(LogTest, SinksReceiveMessagesWhileInstalled) {
    Log::Info("before");
    MemoryLogSink sink;
    Log::Info("OK");
    Log::Error("broken");
    EXPECT_TRUE(sink.Contains("OK"));
    EXPECT_FALSE(sink.Contains("before"));
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_EQ(sink.entries[1].level, LogLevel::Error);
}

}  // namespace
