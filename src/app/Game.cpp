/*
 * Takes a run from its options to its exit status. RunGame fills one ReplayHeader, from a
 * recording when replaying and otherwise from the options and the save file, and most of the later
 * set-up reads that header, so both kinds of run start by the same steps. The order matters: the
 * clock and the seed are set before the content is installed, the back end before the recorder
 * reads its size, and the recorder starts before the first scene loads. Each turn of the loop then
 * gathers input, advances the world through StepRun and lets the recorder or the replay player
 * look at the result.
 */
#include "app/Game.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/AppIcon.h"
#include "app/AutoPlayer.h"
#include "app/GameKinds.h"
#include "app/Replay.h"
#include "core/GameControls.h"
#include "core/GameFolders.h"
#include "core/KeyButton.h"
#include "core/MissionManager.h"
#include "core/Notice.h"
#include "core/PrefKeys.h"
#include "platform/audio/Audio.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/Printable.h"
#include "platform/content/ContentLoader.h"
#include "platform/input/Input.h"
#include "platform/render/RenderService.h"
#include "platform/save/SqlitePrefStore.h"
#include "platform/scene/World.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/ui/UiOverlay.h"

namespace dm {

namespace {

// Why no window can be shown here, or empty when one can.
std::string NoDisplay() {
    // A driver named in SDL_VIDEODRIVER decides alone: "dummy" is a reason to run headless, while
    // "x11" gives an empty answer even with DISPLAY unset. An empty variable counts as not set.
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver) {
        std::string d = driver;
        return d == "dummy" || d == "offscreen" ? "SDL_VIDEODRIVER is " + d : std::string();
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return "DISPLAY and WAYLAND_DISPLAY are unset";
    return {};
}

// What became of the mission of the run, for the summary.
std::string RunResult(const World& world) {
    // The mission data is static and does not belong to a scene, so it is read only while GamePlay
    // is the active one.
    if (world.activeScene() != "GamePlay") return "no mission";
    const MissionData& m = MissionManager::missionData;
    std::string r = "mission " + std::to_string(m.missionIndex) + " ";
    if (m.completed) return r + "completed";
    return r + (world.time().timeScale == 0 ? "stopped" : "in play");
}

// Seed 3, for example, starts 30,000,057 ticks after this, about three seconds. Even the largest
// 32-bit seed adds only some 4.3e16 ticks, so the sum stays far inside 64 bits.
constexpr int64_t kSeededClockStart = 638'000'000'000'000'000;  // ticks of 100 ns
constexpr double kTicksPerSecond = 1e7;
constexpr int64_t kTicksPerSeed = 10'000'019;  // each seed starts the clock at its own instant

// The autoplay player plays until it is back on the map; a run that never gets there stops here.
constexpr int kAutoplayFrameLimit = 60 * 60 * 60 * 4;

// Each mission's outcome as soon as its result panel is left, so that a watcher of a long run
// (the campaigns) sees the missions go by.
void PrintOutcomes(const AutoPlayer& player, size_t& printed) {
    // The caller keeps the count in `printed` from frame to frame, so an outcome is printed once
    // however often this is called. That relies on the player only ever adding to the end of its
    // list.
    const auto& outcomes = player.outcomes();
    for (; printed < outcomes.size(); ++printed) {
        const AutoPlayer::Outcome& o = outcomes[printed];
        std::printf(
            "dunmarrow: autoplay: mission %d %s in %.1f s with the %s, %d kills, %d coins, %d cash, "
            "%d health left\n",
            o.mission, o.completed ? "completed" : "failed", o.seconds,
            o.gun.empty() ? "blade" : o.gun.c_str(), o.kills, o.coins, o.cash, o.health);
        // Output to a pipe or a file is buffered in blocks, so without the flush a watcher would
        // see the lines late.
        std::fflush(stdout);
    }
}

// How a replay went, on stdout when it held and on stderr when it departed; the exit status.
int ReportReplay(const ReplayPlayer& player, const std::string& file) {
    const std::string name = PrintableText(file);
    if (player.departed()) {
        std::fprintf(stderr, "dunmarrow: %s: %s\n", name.c_str(), player.departure().c_str());
        return 1;
    }
    // A replay cut short, by --frames for example, counts as a success: the frames that were
    // played did match.
    if (!player.done()) {
        std::printf("dunmarrow: %s: stopped before its end, the same state as its recording so far\n",
                    name.c_str());
        return 0;
    }
    std::printf("dunmarrow: %s: %zu frames, the same state as its recording throughout\n", name.c_str(),
                player.frameCount());
    return 0;
}

}  // namespace

void SeedRun(World& world, unsigned seed) {
    world.random().Seed(seed);
    world.clock().Set(kSeededClockStart + static_cast<int64_t>(seed) * kTicksPerSeed);
}

// The clock moves before the world, so whatever reads it during the step sees the time at the end
// of the frame. The cast drops part of a tick: a dt of 1/60 s moves the clock by 166,666 ticks.
void StepRun(World& world, float dt) {
    // Moves only a clock kept by the run; the system's clock moves by itself.
    world.clock().Advance(static_cast<int64_t>(static_cast<double>(dt) * kTicksPerSecond));
    world.Step(dt);
}

std::string DefaultContentDir() {
    // Beside the executable first (a game unpacked in one folder), then where an install puts it
    // (bin/../share/dunmarrow/content), then the source tree it was built from.
    std::error_code ec;
    // A folder counts as content only if it holds settings.json. The error_code overloads turn a
    // missing or unreadable folder into a plain "no" instead of an exception, and weakly_canonical
    // folds the "..", so /opt/bin/../share becomes /opt/share.
    if (std::string base = ExecutableFolder(); !base.empty()) {
        const std::filesystem::path dir(base);
        for (const std::filesystem::path& p :
             {dir / "content", dir / ".." / "share" / "dunmarrow" / "content"})
            if (std::filesystem::is_regular_file(p / "settings.json", ec))
                return std::filesystem::weakly_canonical(p, ec).string();
    }
    // This last choice is returned without a look at the disk, so a missing folder shows up only
    // when the content is loaded.
    return DUNMARROW_SOURCE_CONTENT;
}

// The kinds are registered first, so that they are known when CheckContent reads the folder. An
// empty name stands for the default folder, which is how --check-content without a value arrives.
int CheckContentFolder(const std::string& dir) {
    RegisterGameKinds();
    std::vector<std::string> errors = CheckContent(dir.empty() ? DefaultContentDir() : dir);
    for (const std::string& e : errors)
        std::fprintf(stderr, "%s\n", e.c_str());
    if (!errors.empty()) {
        std::fprintf(stderr, "dunmarrow: %zu content mistake%s\n", errors.size(),
                     errors.size() == 1 ? "" : "s");
        return 1;
    }
    std::printf("dunmarrow: content is sound\n");
    return 0;
}

bool PrepareWorld(World& world, ContentLoader& content) {
    bool ok = content.LoadSettings();
    // The call stands before `&& ok` so that the libraries are loaded even after the settings
    // failed, and one run reports the mistakes of both.
    ok = content.LoadLibraries() && ok;
    // Nothing has been installed in the world at this point, so a failure leaves it unconnected.
    if (!ok) return false;
    content.Install(world);
    UiOverlay::Install(world);
    world.Service<Input>().SetControls(GameControls::KeyMap());
    KeyButton::ConnectKeys(world);
    world.Service<FocusPause>().SetMuteCallback(
        [&world](bool muted) { world.Service<AudioService>().SetMasterMute(muted); });
    return true;
}

int RunGame(const Options& o) {
    RegisterGameKinds();
    std::optional<Replay> replay;
    if (!o.replay.empty()) {
        std::string error;
        replay = ReadReplayFile(o.replay, &error);
        if (!replay) {
            std::fprintf(stderr, "dunmarrow: %s\n", error.c_str());
            return 1;
        }
    }
    // A replay is played headless, in the recording's screen size.
    const std::string noDisplay = o.headless || replay ? std::string() : NoDisplay();
    // Says that no window is to be tried. A window that is tried but fails to open leaves this
    // false and `window` null, so the steps after the attempt test `window` instead.
    const bool headless = o.headless || replay || !noDisplay.empty();
    const std::string contentDir = o.contentDir.empty() ? DefaultContentDir() : o.contentDir;
    Log::Info("content from " + contentDir);

    ReplayHeader header;
    // Declared before the world, as the content loader is, so that it is destroyed after the world
    // that holds a pointer to it.
    std::unique_ptr<MemoryPrefStore> save;
    if (replay) {
        header = replay->header;
        // Neither a different version nor different content stops the replay; the player's own
        // checks tell whether and where it really departs.
        if (header.gameVersion != DUNMARROW_VERSION)
            std::fprintf(stderr,
                         "dunmarrow: %s was recorded by dunmarrow %s, this is %s, so the replay may depart\n",
                         PrintableText(o.replay).c_str(), PrintableText(header.gameVersion).c_str(),
                         DUNMARROW_VERSION);
        if (ContentDigest(contentDir) != header.contentDigest)
            std::fprintf(stderr,
                         "dunmarrow: %s was recorded with other content than %s, so the replay may depart\n",
                         PrintableText(o.replay).c_str(), contentDir.c_str());
        // The save as it was when the recording started, in memory: a replay changes no file.
        save = std::make_unique<MemoryPrefStore>();
        for (const auto& [key, value] : header.saved)
            save->SetInt(key, value);
    } else {
        auto file = SqlitePrefStore::Open(o.savePath.empty() ? DefaultSavePath() : o.savePath);
        // The values are copied before the world can change any, so a recording's header holds the
        // save as the run found it.
        for (const auto& [key, value] : file->values())
            header.saved.emplace_back(key, value);
        save = std::move(file);
    }
    ContentLoader content(contentDir);
    World world;
    world.SetPrefs(save.get());
    GameFolders& folders = world.Service<GameFolders>();
    if (replay) {
        for (const std::string& notice : header.notices)
            folders.AddNotice(notice);
    } else {
        // The cast holds because this branch is reached only without a replay, when the store
        // above was opened as a SqlitePrefStore.
        folders.TellAbout(static_cast<SqlitePrefStore&>(*save));
        // Taking the notices empties the list, so they are added back after being copied to the
        // header; the run then shows what its replay will show.
        header.notices = folders.TakeNotices();
        for (const std::string& notice : header.notices)
            folders.AddNotice(notice);
        header.gameVersion = DUNMARROW_VERSION;
        header.seed = o.seed.value_or(1);  // the generator's own seed when none is given
        header.pauseWhenUnfocused = o.pauseWhenUnfocused;
        header.scene = o.scene;
        // Zero means no mission, since --mission accepts numbers from 1 up.
        header.mission = o.mission.value_or(0);
    }
    // A seeded, recorded or replayed run keeps its own clock from the first reading on.
    if (replay) {
        world.clock().Set(header.clockStart);
        world.random().Seed(header.seed);
    } else if (o.seed) {
        SeedRun(world, *o.seed);
    } else if (!o.record.empty()) {
        // Setting the clock to its own reading looks idle, but it turns the system's clock into
        // one kept by the run, which from here on is moved by StepRun.
        world.clock().Set(world.clock().NowTicks());
        world.random().Seed(header.seed);
    }
    // Read after the branches above, so the header gets the start that was actually chosen.
    header.clockStart = world.clock().NowTicks();
    // The loader has logged each mistake already.
    if (!PrepareWorld(world, content)) {
        std::fprintf(stderr, "dunmarrow: the content in %s has mistakes (see above)\n", contentDir.c_str());
        return 1;
    }
    world.Service<FocusPause>().enabled = header.pauseWhenUnfocused;
    RenderService& render = world.Service<RenderService>();
    Input& input = world.Service<Input>();
    SdlWindowBackend* window = nullptr;
    if (!noDisplay.empty()) {
        // These defaults have to agree with those of `frames` below. Zero here only picks the
        // wording: an autoplay run without a display still has the limit of 864,000 frames.
        const int n = o.frames.value_or(o.autoplay ? 0 : 600);
        std::string length = n > 0        ? "for " + std::to_string(n) + " frames"
                             : o.autoplay ? "until the built-in player is back on the map"
                                          : "until stopped";
        std::fprintf(
            stderr, "dunmarrow: no display (%s), so running headless %s; --screenshot FILE saves a picture\n",
            noDisplay.c_str(), length.c_str());
    }
    // Declared ahead of the screenshot listener, which captures it by reference and finds it empty
    // until recording starts. Being younger than the world, it is destroyed first, while its
    // destructor can still reach the world's Input.
    std::unique_ptr<ReplayRecorder> recorder;
    if (!headless) {
        std::string error;
        WindowOptions wo;
        wo.width = o.width;
        wo.height = o.height;
        wo.fullscreen = o.fullscreen;
        if (auto w = SdlWindowBackend::Open(wo, &error)) {
            // The render service takes ownership below, so this plain pointer is good only while
            // that back end stays in place.
            window = w.get();
            window->ConnectInput(input);
            window->SetIcon(AppIconPicture(2));
            folders.screenshotDir = window->screenshotDir();
            window->SetScreenshotListener([&world, &recorder](const std::string& path,
                                                              const std::string& failure) {
                const std::string text =
                    failure.empty() ? "Screenshot saved: " + std::filesystem::path(path).filename().string()
                                    : "Screenshot not saved: " + failure;
                // The recorder is told as well, because a notice shown in the game has to appear
                // in the same frame of the replay.
                if (recorder) recorder->Notice(text);
                ShowNotice(world, text);
            });
            render.SetBackend(std::move(w));
            world.Service<AudioService>().OpenDevice();
        } else {
            Log::Warning("no window (" + error + "); running headless");
        }
    }
    ReplayScreen* replayScreen = nullptr;
    if (replay) {
        auto screen = std::make_unique<ReplayScreen>(header.screen, header.drawn, !o.screenshot.empty());
        replayScreen = screen.get();
        render.SetBackend(std::move(screen));
    } else if (!window && !o.screenshot.empty()) {
        render.SetBackend(std::make_unique<SoftwareBackend>(o.width, o.height));
    }
    std::optional<ReplayPlayer> player;
    // Moving out of *replay leaves the optional engaged, so the later test of `!replay` still
    // tells a replay from a live run. The header was copied out earlier.
    if (replay) player.emplace(std::move(*replay), world, *save, *replayScreen);
    if (!o.record.empty()) {
        header.contentDigest = ContentDigest(contentDir);
        header.drawn = window || !o.screenshot.empty();
        // Asked of the back end now in place, since a window need not have the size that was
        // requested.
        header.screen = {render.backend().width(), render.backend().height()};
        std::string error;
        recorder = ReplayRecorder::Start(o.record, header, world, *save, &error);
        if (!recorder) {
            std::fprintf(stderr, "dunmarrow: %s\n", error.c_str());
            return 1;
        }
    }
    // A mission is entered from the front end, whose lasting objects (sound, icons, adverts) it needs.
    const std::string startScene = header.mission ? "Home" : header.scene;
    if (!world.LoadSceneNow(startScene)) {
        std::fprintf(stderr, "dunmarrow: cannot start in scene \"%s\"\n", PrintableText(startScene).c_str());
        return 1;
    }
    if (header.mission) {
        // This tick comes before the loop and is not a recorded frame; a replay makes it again
        // because its header names the mission.
        world.StepFixed();  // the front end's first tick: a fresh install gets its hero and gun
        // Written after that first tick and before GamePlay loads, so that the scene finds the
        // chosen mission.
        world.prefs().SetInt(PrefKeys::CurrentMission, header.mission);
        if (!world.LoadSceneNow("GamePlay")) {
            std::fprintf(stderr, "dunmarrow: cannot start mission %d\n", header.mission);
            return 1;
        }
    }

    // A replay plays its recorded fingers; the built-in player would only add its own.
    AutoPlayer* autoplayer = nullptr;
    size_t outcomesPrinted = 0;
    if (o.autoplay && !replay) {
        autoplayer = &world.Service<AutoPlayer>();
        // An empty list asks for every mission the map offers.
        autoplayer->Play(header.mission ? std::vector<int>{header.mission} : std::vector<int>{});
    }

    // Zero means no limit. A given --frames wins, a window or a replay then runs until it ends by
    // itself, and other headless runs stop at the autoplay limit or after 600 frames.
    const int frames = o.frames.value_or(window || player ? 0 : (autoplayer ? kAutoplayFrameLimit : 600));
    // Without a limit this is 0, which no frame equals as they count from 1; the picture is then
    // taken after the loop.
    const int shotFrame = o.screenshotFrame.value_or(frames);
    bool shotTaken = false;
    auto takeShot = [&] {
        std::string error;
        if (render.backend().SaveScreenshot(o.screenshot, &error))
            Log::Info("screenshot saved to " + o.screenshot);
        else
            Log::Error("screenshot " + o.screenshot + " not saved: " + error);
        // Set after a failure too, so that a picture that could not be saved is not tried again
        // after the loop.
        shotTaken = true;
    };
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    // A window takes its picture at the end of the next frame, so it runs one more.
    const int lastFrame = frames == 0 ? 0 : frames + (window && !o.screenshot.empty() ? 1 : 0);
    for (int frame = 1; lastFrame == 0 || frame <= lastFrame; ++frame) {
        // Headless runs advance by the fixed step whatever the real time; a replay takes the
        // recorded step and a window the measured one.
        float step = world.time().fixedStep;
        if (player) {
            // Asked before BeforeStep, which takes the next recorded frame without checking that
            // there is one.
            if (player->done()) break;
            step = player->BeforeStep();
        } else if (window) {
            window->PumpEvents();
            if (window->quitRequested()) break;
            input.SetWindowGeometry(window->Geometry(render.screenRect()));
            auto now = Clock::now();
            // A long stall (a dragged window) must not become one giant step.
            step = std::min(std::chrono::duration<float>(now - last).count(), 0.1f);
            last = now;
        }
        // Comes after the window's events are pumped, so that those are written as input of this
        // frame and not held for the next.
        if (recorder) recorder->BeforeStep();
        StepRun(world, step);
        if (recorder) recorder->AfterStep(step);
        if (player) player->AfterStep();
        if (autoplayer) {
            PrintOutcomes(*autoplayer, outcomesPrinted);
            if (autoplayer->finished()) break;
        }
        if (!o.screenshot.empty() && frame == shotFrame) takeShot();
    }
    // Covers a run that ended before its picture was due: the window closed, the replay finished
    // or the player was back on the map.
    if (!o.screenshot.empty() && !shotTaken) takeShot();
    std::printf("dunmarrow: scene %s, %s, %llu frames, %.2f s of game time, %s\n",
                world.activeScene().c_str(), RunResult(world).c_str(),
                static_cast<unsigned long long>(world.time().frameCount), world.time().time,
                window ? "window" : "headless");
    if (recorder) {
        std::string error;
        // A recording that cannot be completed makes the whole run fail, although the game itself
        // played to its end.
        if (!recorder->Finish(&error)) {
            std::fprintf(stderr, "dunmarrow: %s\n", error.c_str());
            return 1;
        }
    }
    if (player) return ReportReplay(*player, o.replay);
    return 0;
}

}  // namespace dm
