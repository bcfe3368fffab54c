/*
 * Checks the routines and repeating calls of a behaviour: when they resume, what stops them and
 * what happens when a routine throws. The fixture supplies one Waiter and steps frames of 1/60 s,
 * and the behaviours log or count their progress so that a test can tell which wait a routine has
 * reached. A failure goes to a replaceable handler, which one test swaps for a collector and the
 * debug-only death test leaves in place.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/base/Log.h"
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
    // Counts before it waits, so starting it adds a tick at once: a start and three frames make
    // four.
    Routine Forever() {
        for (;;) {
            ++ticks;
            co_await NextFrame();
        }
    }
    // Takes a pointer because the id exists only once StartRoutine returns. The first wait gives
    // the caller time to store it, so it must not be read earlier.
    Routine StopsItself(RoutineId* self) {
        co_await NextFrame();
        log.push_back("before");
        // The call returns into the running body, which goes on to its next wait and is not
        // resumed from there.
        StopRoutine(*self);
        co_await NextFrame();
        log.push_back("never");
    }
};

class Routines : public ::testing::Test {
protected:
    World world;
    // Uses the world, so it has to be declared after it: members are initialized in the order of
    // declaration.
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
    // Stops game time only; the waits for the next frame and the end of frame still pass and add
    // two entries.
    world.time().timeScale = 0;
    Frames(5);
    EXPECT_EQ(w->log.size(), 4u) << "frame waits are not game time";
    w->StartRoutine(w->Sequence());
    Frames(100);
    EXPECT_EQ(w->log.size(), 5u) << "a game-time wait never ends at time scale 0";
    world.time().timeScale = 1;
    // Thirty frames finish the half second and one more passes NextFrame; EndOfFrame ends within
    // that same frame, so three entries join the five.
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
    // The second start raised the count from 4 to 5 before the behaviour was disabled, and
    // enabling it again resumes nothing.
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
    // After 90 frames in all, the calls have fallen on frames 30, 60 and 90.
    EXPECT_EQ(calls, 3);
    w->SetEnabled(false);
    w->SetEnabled(true);
    Frames(120);
    EXPECT_EQ(calls, 3);
}

class Gunner : public Behaviour {
    DM_KIND(Gunner)
public:
    int ticks = 0;
    void Update() override { ++ticks; }
    Routine ThrowsAtOnce() {
        throw std::runtime_error("out of ammunition");
        // Never reached, but it makes the function a coroutine. Without it the exception would
        // leave the plain call before StartRoutine had a routine to run.
        co_return;
    }
    Routine ThrowsLater() {
        co_await NextFrame();
        co_await WaitSeconds(0.01);
        throw std::runtime_error("jammed");
    }
    Routine ThrowsSomethingElse() {
        co_await EndOfFrame();
        throw 7;
    }
};

// Keeps the reports instead of stopping the game, while it lives.
struct KeepRoutineFailures {
    KeepRoutineFailures() {
        reports().clear();
        // The handler captures nothing, so it reaches the reports through a static function; each
        // new instance empties them.
        previous = World::SetRoutineFailureStop([](std::string_view r) { reports().emplace_back(r); });
    }
    ~KeepRoutineFailures() { World::SetRoutineFailureStop(previous); }
    // A copy would put the previous handler back when it died, while the first instance still
    // relied on its own.
    KeepRoutineFailures(const KeepRoutineFailures&) = delete;
    KeepRoutineFailures& operator=(const KeepRoutineFailures&) = delete;
    static std::vector<std::string>& reports() {
        static std::vector<std::string> r;
        return r;
    }
    World::RoutineFailureStop previous;
};

TEST_F(Routines, AnExceptionIsReportedWithTheRoutinesBehaviourAndStopsOnlyThatRoutine) {
    struct Case {
        const char* name;
        Routine (Gunner::*routine)();
        const char* what;
    };
    for (const Case& c :
         {Case{"in the first step", &Gunner::ThrowsAtOnce, "out of ammunition"},
          Case{"after waits", &Gunner::ThrowsLater, "jammed"},
          Case{"not a std::exception", &Gunner::ThrowsSomethingElse, "an exception of an unknown type"}}) {
        SCOPED_TRACE(c.name);
        // The handler and the log sink must be in place before the start, as the first case throws
        // inside StartRoutine.
        KeepRoutineFailures stops;
        MemoryLogSink log;
        Gunner* g = world.CreateObject("Gunner 2")->AddComponent<Gunner>();
        g->StartRoutine((g->*c.routine)());
        // Enough for the longest case: one frame for NextFrame, and then a wait of 0.01 s, which
        // is shorter than a frame.
        Frames(3);
        const std::string report =
            std::string("a routine of Gunner on \"Gunner 2\" stopped on an exception: ") + c.what;
        EXPECT_EQ(KeepRoutineFailures::reports(), std::vector<std::string>{report});
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].level, LogLevel::Error);
        EXPECT_EQ(log.entries[0].message, report);
        EXPECT_EQ(g->ticks, 3) << "the behaviour goes on";
        world.Destroy(&g->object());
    }
}

#ifndef NDEBUG
TEST(RoutinesDeathTest, DebugBuildsStopTheGameAtTheFault) {
    // This style runs the test program afresh for the check instead of only forking it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The world is built inside the statement, so it exists only in the process that is meant to
    // die; the text is matched against its error output.
    EXPECT_DEATH(
        {
            World world;
            Gunner* g = world.CreateObject("Gunner 2")->AddComponent<Gunner>();
            g->StartRoutine(g->ThrowsAtOnce());
        },
        "a routine of Gunner on \"Gunner 2\" stopped on an exception: out of ammunition");
}
#endif

}  // namespace
