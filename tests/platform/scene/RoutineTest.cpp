#include <gtest/gtest.h>

#include "platform/scene/World.h"

using namespace dm;

namespace {

class Waiter : public Behaviour {
    DM_KIND(Waiter)
public:
    std::vector<std::string> log;
    int ticks = 0;
    Routine Sequence() {
        log.push_back("first");
        co_await WaitSeconds(0.5);
        log.push_back("half");
        co_await NextFrame();
        log.push_back("frame");
        co_await EndOfFrame();
        log.push_back("end");
    }
    Routine Forever() {
        for (;;) {
            ++ticks;
            co_await NextFrame();
        }
    }
    Routine StopsItself(RoutineId* self) {
        co_await NextFrame();
        log.push_back("before");
        StopRoutine(*self);
        co_await NextFrame();
        log.push_back("never");
    }
};

class Routines : public ::testing::Test {
protected:
    World world;
    Waiter* w = world.CreateObject("w")->AddComponent<Waiter>();
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.StepFixed();
    }
};

TEST_F(Routines, FirstStepRunsInsideTheStartCall) {
    w->StartRoutine(w->Sequence());
    EXPECT_EQ(w->log, std::vector<std::string>{"first"});
}

TEST_F(Routines, WaitsInScaledGameTime) {
    w->StartRoutine(w->Sequence());
    Frames(29);
    EXPECT_EQ(w->log.size(), 1u);
    Frames(1);  // 30 frames of 1/60 s
    EXPECT_EQ(w->log, (std::vector<std::string>{"first", "half"}));
    world.time().timeScale = 0;
    Frames(5);
    EXPECT_EQ(w->log.size(), 4u) << "frame waits are not game time";
    w->StartRoutine(w->Sequence());
    Frames(100);
    EXPECT_EQ(w->log.size(), 5u) << "a game-time wait never ends at time scale 0";
    world.time().timeScale = 1;
    Frames(31);
    EXPECT_EQ(w->log.size(), 8u);
}

TEST_F(Routines, EndOfFrameResumesInTheSameFrame) {
    w->StartRoutine(w->Sequence());
    Frames(31);
    EXPECT_EQ(w->log, (std::vector<std::string>{"first", "half", "frame", "end"}));
}

TEST_F(Routines, StopByHandleAndOnDisable) {
    RoutineId id = w->StartRoutine(w->Forever());
    Frames(3);
    EXPECT_EQ(w->ticks, 4);
    w->StopRoutine(id);
    Frames(3);
    EXPECT_EQ(w->ticks, 4);

    w->StartRoutine(w->Forever());
    w->SetEnabled(false);
    w->SetEnabled(true);
    Frames(3);
    EXPECT_EQ(w->ticks, 5) << "disabling stopped it for good";
    EXPECT_FALSE(w->StartRoutine(w->Forever()) == RoutineId{});
    w->object().SetActive(false);
    EXPECT_EQ(w->StartRoutine(w->Forever()), RoutineId{}) << "an inactive behaviour runs no routine";
}

TEST_F(Routines, ARoutineMayStopItself) {
    RoutineId id;
    id = w->StartRoutine(w->StopsItself(&id));
    Frames(3);
    EXPECT_EQ(w->log, std::vector<std::string>{"before"});
}

TEST_F(Routines, RepeatingCallsStartAfterTheIntervalAndStopOnDisable) {
    int calls = 0;
    w->InvokeRepeating([&] { ++calls; }, 0.5f, 0.5f);
    Frames(29);
    EXPECT_EQ(calls, 0);
    Frames(1);
    EXPECT_EQ(calls, 1);
    Frames(60);
    EXPECT_EQ(calls, 3);
    w->SetEnabled(false);
    w->SetEnabled(true);
    Frames(120);
    EXPECT_EQ(calls, 3);
}

}  // namespace
