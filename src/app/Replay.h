#pragma once
// Recording a run (--record FILE) and playing it back (--replay FILE). The recorder keeps every
// event that reaches the input from outside (the window's devices, the autoplay player's fingers),
// the output's size, each frame's step and a state hash after each frame; the player feeds the same
// into a world started the same way, headless, and stops where its state first differs.
//
// The run's wall clock is set where the run starts (SeedRun, or the recording's clock start) and
// moved on by each frame's step (StepRun), so that whatever is reseeded from it comes out the same.

#include <memory>
#include <string>
#include <vector>

#include "app/ReplayFile.h"
#include "platform/render/Render.h"

namespace dm {

class MemoryPrefStore;
class RenderService;
class World;

// A digest of every file of a content folder, by its path inside it and its bytes.
uint64_t ContentDigest(const std::string& dir);

class ReplayRecorder {
public:
    // Starts the file; null, with the reason, when it cannot be made.
    static std::unique_ptr<ReplayRecorder> Start(const std::string& path, const ReplayHeader& header,
                                                 World& world, const MemoryPrefStore& save,
                                                 std::string* error);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Before each frame of the run, once the frame's events are in; what is heard from here to
    // AfterStep belongs to the next frame.
    void BeforeStep();
    // After each frame, with the step it was given: its check, and every 60 frames its state, which
    // is also printed.
    void AfterStep(float step);
    // A notice the window showed during the frame being stepped.
    void Notice(const std::string& text) { notices_.push_back(text); }
    bool Finish(std::string* error) { return writer_->Finish(error); }

private:
    ReplayRecorder(std::unique_ptr<ReplayWriter> w, World& world, const MemoryPrefStore& save,
                   ScreenSize screen);
    void CheckScreen();
    void Keep(const ReplayInput& input);

    std::unique_ptr<ReplayWriter> writer_;
    World& world_;
    RenderService& render_;
    const MemoryPrefStore& save_;
    ScreenSize screen_;
    std::vector<std::string> notices_;
    bool stepping_ = false;
    std::vector<ReplayInput> held_;  // heard while the frame ran
};

// The output of a replay: the recorded size, drawn or not as the recording was, and a picture only
// when one is wanted (--screenshot).
class ReplayScreen final : public RenderBackend {
public:
    ReplayScreen(ScreenSize size, bool drawn, bool picture);
    void Resize(ScreenSize size);
    // Called at the end of each drawn frame, where a window shows what it saved.
    void OnEndFrame(std::function<void()> fn) { endFrame_ = std::move(fn); }

    int width() const override { return size_.width; }
    int height() const override { return size_.height; }
    void SetViewport(IntRect r) override;
    IntRect viewport() const override { return viewport_; }
    void Clear(Color c) override;
    void FillRect(RectF r, Color c) override;
    void DrawImage(const Bitmap& img, IntRect src, const Quad& q) override;
    bool BeginFrame() override { return drawn_; }
    void EndFrame(int) override;
    bool SaveScreenshot(const std::string& path, std::string* error) override;

private:
    ScreenSize size_;
    bool drawn_;
    IntRect viewport_{0, 0, 0, 0};
    std::unique_ptr<SoftwareBackend> picture_;
    std::function<void()> endFrame_;
};

class ReplayPlayer {
public:
    ReplayPlayer(Replay replay, World& world, const MemoryPrefStore& save, ReplayScreen& screen);

    size_t frameCount() const { return replay_.frames.size(); }
    // Every recorded frame has been played, or the replay has stopped at a difference.
    bool done() const { return stopped_ || next_ >= replay_.frames.size(); }
    bool departed() const { return !departure_.empty(); }
    // Where and how the replay departed from its recording.
    const std::string& departure() const { return departure_; }

    // Feeds the next frame's input and returns its step.
    float BeforeStep();
    // Compares the state after the frame with the recording's; prints the state every 60 frames.
    void AfterStep();

private:
    void ShowNotices();

    Replay replay_;
    World& world_;
    const MemoryPrefStore& save_;
    ReplayScreen& screen_;
    size_t next_ = 0;
    bool noticesShown_ = false;
    uint64_t firstDifference_ = 0;  // the frame whose check first differed
    uint32_t recordedCheck_ = 0, replayedCheck_ = 0;
    bool stopped_ = false;
    std::string departure_;
};

}  // namespace dm
