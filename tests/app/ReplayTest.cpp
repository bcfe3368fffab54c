/*
 * Checks that a recorded run plays back to the same state, frame by frame. The first test records
 * and replays inside this process, with input given by hand, and compares state hashes it takes
 * itself. The others start the executable: one records a mission, replays it, then damages the
 * recording in different ways and expects the frame of departure to be named, and one cuts the
 * file short. Recording and replay must be set up in the same order: world prepared, screen set,
 * recorder or player attached, and only then the first scene loaded.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Replay.h"
#include "app/StateHash.h"
#include "core/MissionManager.h"
#include "platform/content/ContentLoader.h"
#include "platform/input/Input.h"
#include "platform/render/RenderService.h"
#include "platform/save/MemoryPrefStore.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

using namespace dm;

namespace {

namespace fs = std::filesystem;

// The status stays -1 when the process could not be started or did not exit by itself, for example
// when a signal ended it.
struct ProcessRun {
    int status;
    std::string out, err;
};

// A pipe from popen carries standard output alone, so the errors go through a file. The process id
// in its name keeps test programs that run side by side apart.
ProcessRun Dunmarrow(const std::string& args) {
    const fs::path errFile = fs::temp_directory_path() / ("dm_replay_err_" + std::to_string(getpid()));
    std::string cmd =
        std::string(DUNMARROW_DUNMARROW_EXE) + " " + args + " --cache /dev/null/none 2>" + errFile.string();
    ProcessRun r{-1, {}, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p))
        r.out += buf.data();
    // Waits for the game to end, so the error file is complete when it is read below.
    int s = pclose(p);
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    std::ifstream e(errFile);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    fs::remove(errFile);
    return r;
}

std::vector<std::string> StateLines(const std::string& out) {
    std::vector<std::string> lines;
    size_t at = 0;
    while ((at = out.find("dunmarrow: frame ", at)) != std::string::npos) {
        size_t end = out.find('\n', at);
        lines.push_back(out.substr(at, end - at));
        // If the last line has no newline, end is npos: the substring takes the rest, and the next
        // search from npos finds nothing and ends the loop.
        at = end;
    }
    return lines;
}

std::string Bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void Write(const fs::path& p, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before a
    // game is started to read them.
    std::ofstream(p, std::ios::binary) << bytes;
}

// Gives each test an empty place for its files. The folder is removed in TearDown, which runs even
// when an ASSERT has left the test early.
class ReplayRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("dm_replay_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// One run of the real game in this process, started the way the executable starts one, with its
// input given by the test as a person's devices would give it.
struct Session {
    // Declared before the world, and so destroyed after it, because the world keeps a pointer to
    // this store.
    MemoryPrefStore save;
    ContentLoader content{DUNMARROW_SOURCE_CONTENT};
    World world;

    explicit Session(const ReplayHeader& h) {
        // As a fresh process has them.
        MissionManager::missionData = {};
        // These are static and outlive a Session. Without the reset, the second Session of a test
        // would start with the coins and kills of the first.
        MissionManager::targetProgress = MissionManager::_coin = MissionManager::_cash =
            MissionManager::_zombieKill = 0;
        MissionManager::missionLost = false;
        world.SetPrefs(&save);
        for (const auto& [key, value] : h.saved)
            save.SetInt(key, value);
        world.clock().Set(h.clockStart);
        world.random().Seed(h.seed);
        // Comes last, so that preparation already finds the saved values, the clock and the seed
        // in place. ASSERT cannot be used in a constructor, hence EXPECT.
        EXPECT_TRUE(PrepareWorld(world, content));
    }
    Input& input() { return world.Service<Input>(); }
    // Where a control of the UI is, in window points (the window is the screen here).
    Vec2 CentreOf(const std::string& path) {
        // The part before the first slash names a root object, the rest a path below it:
        // "Canvas/MapMenu/Map/Mission1" looks up Canvas, then MapMenu/Map/Mission1. The object
        // must exist, as the results are used unchecked.
        const size_t slash = path.find('/');
        SceneObject* o = world.Find(path.substr(0, slash))->FindChild(path.substr(slash + 1));
        return world.Service<UiSystem>().ScreenRectOf(*o)->center();
    }
};

// Acts in the render phase of each frame, where the autoplay player acts.
class InFrameFinger final : public FrameHook {
public:
    InFrameFinger(World& w, std::function<void(uint64_t frame)> act) : world_(w), act_(std::move(act)) {
        w.AddHook(this);
    }
    ~InFrameFinger() override { world_.RemoveHook(this); }
    void RunPhase(FramePhase phase) override {
        if (phase == FramePhase::Render) act_(world_.time().frameCount);
    }

private:
    World& world_;
    std::function<void(uint64_t)> act_;
};

}  // namespace

TEST_F(ReplayRun, ARunWithAPersonsInputPlaysBackToTheSameState) {
    ReplayHeader header;
    header.seed = 99;
    header.clockStart = 638'123'456'789'000'000;
    header.saved = {{"Coin", 1500}, {"StartShop", 1}, {"gun_0", 1}, {"hero_0", 1}};
    const fs::path file = dir / "person.rep";
    std::vector<uint64_t> recordedHashes;
    {
        Session run(header);
        // An output that changes its size as a window does, under the running game.
        auto output = std::make_unique<ReplayScreen>(ScreenSize{1280, 720}, false, false);
        // Taken before the move below: the render service owns the screen from then on, and the
        // test still needs to resize it.
        ReplayScreen& window = *output;
        run.world.Service<RenderService>().SetBackend(std::move(output));
        std::string error;
        // Attached before the scene loads, as the player is further down.
        auto recorder = ReplayRecorder::Start(file.string(), header, run.world, run.save, &error);
        ASSERT_TRUE(recorder) << error;
        ASSERT_TRUE(run.world.LoadSceneNow("Home"));
        // What each frame does before it is stepped: the loading bar, a click on "play" once the first
        // marker is tapped (below), then the mission with a key held, the window resized and paused
        // with Escape.
        Vec2 pressedAt;
        auto play = [&](int frame) {
            Input& in = run.input();
            if (frame == 360) {
                // Kept for the release at frame 362, so that press and release hit the same point
                // even if the button moves in between.
                pressedAt = run.CentreOf("Canvas/MapMenu/Briefing/PlayButton");
                in.OnMouseMove(pressedAt);
                in.OnMouseButton(true, pressedAt);
            }
            if (frame == 362) in.OnMouseButton(false, pressedAt);
            if (frame == 420) in.OnKey(KeyCode::Right, true);
            if (frame == 480) in.OnPadAxis(0, PadAxis::LeftY, -1);
            if (frame == 500) {
                in.OnKey(KeyCode::Right, false);
                // Both calls are needed: the first changes the size of the output, the second
                // tells the input about it as a window event would.
                window.Resize({1000, 800});
                in.OnWindowResized(1000, 800);
            }
            if (frame == 540) in.OnKey(KeyCode::Escape, true);
        };
        // The marker is tapped from inside the frame, as the autoplay player taps: down while frame 329
        // is drawn, up while 331 is.
        int finger = -1;
        InFrameFinger marker(run.world, [&](uint64_t frame) {
            if (frame == 329) finger = run.input().FingerDown(run.CentreOf("Canvas/MapMenu/Map/Mission1"));
            if (frame == 331) run.input().FingerUp(finger);
        });
        for (int frame = 1; frame <= 600; ++frame) {
            play(frame);
            // The input of a frame is given before this call, and the step is closed by AfterStep
            // with the same length that the world was stepped by.
            recorder->BeforeStep();
            const float step = frame % 7 == 0 ? 0.021f : 1.0f / 60;  // a window's steps vary
            StepRun(run.world, step);
            recorder->AfterStep(step);
            recordedHashes.push_back(CombinedHash(HashState(run.world, run.save)));
        }
        ASSERT_TRUE(recorder->Finish(&error)) << error;
        EXPECT_EQ(run.world.activeScene(), "GamePlay") << "the clicks took the run into the mission";
        EXPECT_EQ(run.world.time().timeScale, 0) << "and Escape paused it";
    }

    std::string error;
    auto replay = ReadReplayFile(file.string(), &error);
    ASSERT_TRUE(replay) << error;
    // The replay's header is read here and for the screen below, before the player takes the
    // replay over by move.
    Session again(replay->header);
    auto screen = std::make_unique<ReplayScreen>(replay->header.screen, replay->header.drawn, false);
    ReplayScreen& shown = *screen;
    again.world.Service<RenderService>().SetBackend(std::move(screen));
    ReplayPlayer player(std::move(*replay), again.world, again.save, shown);
    ASSERT_TRUE(again.world.LoadSceneNow("Home"));
    std::vector<uint64_t> replayedHashes;
    while (!player.done()) {
        StepRun(again.world, player.BeforeStep());
        player.AfterStep();
        // Hashes are taken at the same point of the loop as in the recording. Comparing the two
        // lists does not rely on the player's own check for departures.
        replayedHashes.push_back(CombinedHash(HashState(again.world, again.save)));
    }
    EXPECT_FALSE(player.departed()) << player.departure();
    EXPECT_EQ(replayedHashes, recordedHashes);
    // The width set by the resize at frame 500, so the change of size travelled through the file.
    EXPECT_EQ(again.world.Service<RenderService>().screenRect().w, 1000);
}

TEST_F(ReplayRun, TheGameRecordsAndReplaysAMissionAndSaysWhereAReplayDeparts) {
    const fs::path file = dir / "mission.rep";
    const ProcessRun recorded = Dunmarrow("--headless --mission 3 --frames 240 --seed 5 --save " +
                                          (dir / "save.db").string() + " --record " + file.string());
    ASSERT_EQ(recorded.status, 0) << recorded.out << recorded.err;
    // One state line for every 60 frames: 240 / 60 = 4.
    ASSERT_EQ(StateLines(recorded.out).size(), 4u) << recorded.out;

    const ProcessRun replayed = Dunmarrow("--replay " + file.string());
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(StateLines(replayed.out), StateLines(recorded.out));
    EXPECT_NE(replayed.out.find("240 frames, the same state as its recording throughout"), std::string::npos)
        << replayed.out;

    std::string error;
    auto replay = ParseReplay(Bytes(file), "mission.rep", &error);
    ASSERT_TRUE(replay) << error;
    struct Case {
        const char* name;
        std::function<void(Replay&)> change;
        const char* says;
    };
    // The checks and states are changed by a single bit, the smallest difference there is. The
    // entry states[1] is the second one stored, at frame 2 * 60 = 120.
    const std::vector<Case> cases = {
        // Loop frame 100 is the game's frame 101: the mission starts one frame into the front end.
        {"a check changed", [](Replay& r) { r.frames[99].check ^= 1; },
         "the replay departs from its recording at frame 101 (its check is"},
        // Escape taps the pause button: the finger lands in frame 151, lifts and clicks in 152.
        {"Escape pressed before frame 150",
         [](Replay& r) {
             InputEvent esc;
             esc.kind = InputEvent::Kind::Key;
             esc.code = static_cast<uint16_t>(KeyCode::Escape);
             esc.down = true;
             // Goes in front of the frame's own inputs. As all frames share one list, this frame's
             // count grows by one and the start of each later frame moves up by one; otherwise
             // they would read their neighbours' inputs.
             r.inputs.insert(r.inputs.begin() + r.frames[149].firstInput, esc);
             ++r.frames[149].inputCount;
             for (size_t i = 150; i < r.frames.size(); ++i)
                 ++r.frames[i].firstInput;
         },
         "the replay departs from its recording at frame 152 (its check is"},
        {"a state changed", [](Replay& r) { r.states[1][static_cast<int>(StatePart::Save)] ^= 1; },
         "the replay departs from its recording at frame 120 (its check is"},
    };
    for (const Case& c : cases) {
        // A fresh copy of the good replay, so that each case carries its own change and no other.
        Replay changed = *replay;
        c.change(changed);
        Write(file, EncodeReplay(changed));
        const ProcessRun r = Dunmarrow("--replay " + file.string());
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.out;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << "\n" << r.err;
    }
}

TEST_F(ReplayRun, ABadReplayFileIsRefusedBeforeAnythingRuns) {
    const fs::path file = dir / "cut.rep";
    ASSERT_EQ(
        Dunmarrow("--headless --frames 30 --save " + (dir / "s.db").string() + " --record " + file.string())
            .status,
        0);
    const std::string bytes = Bytes(file);
    // Takes off the end mark with its count, two bytes, and the last frame record, five bytes. The
    // cut falls exactly between records, so the reader gets through frame 29 and misses what
    // should follow.
    Write(file, bytes.substr(0, bytes.size() - 7));
    const ProcessRun r = Dunmarrow("--replay " + file.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "") << "nothing ran";
    EXPECT_NE(
        r.err.find("cut.rep: offset " + std::to_string(bytes.size() - 7) + ", after frame 29: expected"),
        std::string::npos)
        << r.err;
    EXPECT_NE(Dunmarrow("--replay " + (dir / "none.rep").string()).err.find("cannot read"),
              std::string::npos);
    EXPECT_EQ(Dunmarrow("--replay x.rep --mission 2").status, 2) << "a replay starts where its recording did";
}
