/*
 * Records a run as input and state checks, and plays it back while comparing. The recorder writes
 * each frame's input before the frame itself, followed by a short check of the state and, every 60
 * frames, the hashes of its parts. The player feeds the same input and steps to a world prepared
 * alike and hashes it the same way. Both expect BeforeStep, the world's step and AfterStep in that
 * order for every frame.
 */
#include "app/Replay.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/StateHash.h"
#include "core/Notice.h"
#include "platform/input/Input.h"
#include "platform/render/RenderService.h"
#include "platform/scene/World.h"

namespace dm {

namespace {

constexpr uint64_t kStateEvery = 60;  // frames of the game's clock between full states

void PrintState(uint64_t frame, const StateParts& parts) {
    std::printf("dunmarrow: frame %llu, state %s\n", static_cast<unsigned long long>(frame),
                HashText(CombinedHash(parts)).c_str());
}

// "a, b and c"
std::string List(const std::vector<std::string>& items) {
    std::string s;
    for (size_t i = 0; i < items.size(); ++i)
        s += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return s;
}

// Keeps the low 32 bits of the combined hash, a small figure that is cheap to store with every
// frame.
uint32_t CheckOf(const StateParts& parts) {
    return static_cast<uint32_t>(CombinedHash(parts));
}

}  // namespace

// An FNV-1a hash over the relative path and the bytes of every regular file, so the same content
// gives the same digest wherever its folder lies.
uint64_t ContentDigest(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    // Directory order is unspecified, and the hash depends on order.
    std::sort(files.begin(), files.end());
    uint64_t h = 0xCBF29CE484222325ull;
    auto add = [&h](std::string_view bytes) {
        for (char c : bytes)
            h = (h ^ static_cast<uint8_t>(c)) * 0x100000001B3ull;
        // Mixing in the length keeps the borders between pieces: "ab" then "c" differs from "a"
        // then "bc".
        h = (h ^ bytes.size()) * 0x100000001B3ull;
    };
    for (const fs::path& p : files) {
        add(fs::relative(p, dir, ec).generic_string());
        std::ifstream f(p, std::ios::binary);
        add(std::string(std::istreambuf_iterator<char>(f), {}));
    }
    return h;
}

// ---- recording --------------------------------------------------------------------------------

std::unique_ptr<ReplayRecorder> ReplayRecorder::Start(const std::string& path, const ReplayHeader& header,
                                                      World& world, const MemoryPrefStore& save,
                                                      std::string* error) {
    auto writer = ReplayWriter::Create(path, header, error);
    if (!writer) return nullptr;
    return std::unique_ptr<ReplayRecorder>(new ReplayRecorder(std::move(writer), world, save, header.screen));
}

ReplayRecorder::ReplayRecorder(std::unique_ptr<ReplayWriter> w, World& world, const MemoryPrefStore& save,
                               ScreenSize screen)
    : writer_(std::move(w)),
      world_(world),
      render_(world.Service<RenderService>()),
      save_(save),
      screen_(screen) {
    // The size is checked first, so that a resize is written ahead of the input that followed it.
    world.Service<Input>().SetListener([this](const InputEvent& e) {
        CheckScreen();
        Keep(e);
    });
}

void ReplayRecorder::Keep(const ReplayInput& input) {
    // Input heard while a frame runs (the autoplay player's fingers) takes effect in the next one.
    if (stepping_)
        held_.push_back(input);
    else
        writer_->Input(input);
}

ReplayRecorder::~ReplayRecorder() {
    // The listener captures this object, so it must not outlive it.
    world_.Service<Input>().SetListener(nullptr);
}

void ReplayRecorder::CheckScreen() {
    const ScreenSize now{render_.backend().width(), render_.backend().height()};
    if (now == screen_) return;
    screen_ = now;
    Keep(now);
}

void ReplayRecorder::BeforeStep() {
    CheckScreen();
    stepping_ = true;
}

void ReplayRecorder::AfterStep(float step) {
    // Cleared before anything is written. The held input goes out last, after the frame's notices
    // and state, since it belongs to the next frame.
    stepping_ = false;
    const StateParts parts = HashState(world_, save_);
    writer_->Frame(step, CheckOf(parts));
    for (const std::string& text : notices_)
        writer_->Notice(text);
    notices_.clear();
    const uint64_t frame = world_.time().frameCount;
    if (frame % kStateEvery == 0) {
        writer_->State(parts);
        PrintState(frame, parts);
    }
    for (const ReplayInput& input : held_)
        writer_->Input(input);
    held_.clear();
}

// ---- the replay's output ----------------------------------------------------------------------

ReplayScreen::ReplayScreen(ScreenSize size, bool drawn, bool picture)
    : size_(size), drawn_(drawn || picture) {
    if (picture) picture_ = std::make_unique<SoftwareBackend>(size.width, size.height);
}

void ReplayScreen::Resize(ScreenSize size) {
    size_ = size;
    if (picture_) picture_->Resize(size.width, size.height);
}

void ReplayScreen::SetViewport(IntRect r) {
    viewport_ = r;
    if (picture_) picture_->SetViewport(r);
}

void ReplayScreen::Clear(Color c) {
    if (picture_) picture_->Clear(c);
}

void ReplayScreen::FillRect(RectF r, Color c) {
    if (picture_) picture_->FillRect(r, c);
}

void ReplayScreen::DrawImage(const Bitmap& img, IntRect src, const Quad& q) {
    if (picture_) picture_->DrawImage(img, src, q);
}

void ReplayScreen::EndFrame(int) {
    // Called even without a picture, because the notices of a drawn frame are shown from here.
    if (endFrame_) endFrame_();
}

bool ReplayScreen::SaveScreenshot(const std::string& path, std::string* error) {
    if (picture_) return picture_->SaveScreenshot(path, error);
    if (error) *error = "no picture in this replay";
    return false;
}

// ---- playing back -----------------------------------------------------------------------------

ReplayPlayer::ReplayPlayer(Replay replay, World& world, const MemoryPrefStore& save, ReplayScreen& screen)
    : replay_(std::move(replay)), world_(world), save_(save), screen_(screen) {
    screen_.OnEndFrame([this] { ShowNotices(); });
}

void ReplayPlayer::ShowNotices() {
    // BeforeStep has already moved next_ on, so the current frame is next_ - 1, and 0 means none
    // has begun. The flag keeps the second caller, AfterStep, from showing the notices twice.
    if (noticesShown_ || next_ == 0) return;
    noticesShown_ = true;
    const ReplayFrame& f = replay_.frames[next_ - 1];
    for (uint32_t i = 0; i < f.noticeCount; ++i)
        ShowNotice(world_, replay_.notices[f.firstNotice + i]);
}

float ReplayPlayer::BeforeStep() {
    // The caller must have checked done(), as the index is not tested here.
    const ReplayFrame& f = replay_.frames[next_++];
    noticesShown_ = false;
    Input& input = world_.Service<Input>();
    for (uint32_t i = 0; i < f.inputCount; ++i) {
        const ReplayInput& in = replay_.inputs[f.firstInput + i];
        if (const auto* size = std::get_if<ScreenSize>(&in))
            screen_.Resize(*size);
        else
            input.Apply(std::get<InputEvent>(in));
    }
    return f.step;
}

void ReplayPlayer::AfterStep() {
    ShowNotices();  // an undrawn frame has no end of drawing to show them at
    const ReplayFrame& f = replay_.frames[next_ - 1];
    const StateParts parts = HashState(world_, save_);
    const uint64_t frame = world_.time().frameCount;
    if (frame % kStateEvery == 0) PrintState(frame, parts);
    const uint32_t check = CheckOf(parts);
    // A negative index marks a frame without a full state. Where there is one, it is compared too,
    // since the short check covers only 32 bits.
    const bool partsDiffer = f.state >= 0 && replay_.states[static_cast<size_t>(f.state)] != parts;
    // Only the first difference is kept; later frames usually differ as a consequence of it.
    if (firstDifference_ == 0 && (check != f.check || partsDiffer)) {
        firstDifference_ = frame;
        recordedCheck_ = f.check;
        replayedCheck_ = check;
    }
    if (firstDifference_ == 0) return;
    // Played on to the next full state, or the end, to tell which parts differ.
    if (f.state < 0 && next_ < replay_.frames.size()) return;
    // Reached at a full state or the last frame. A replay that departs at frame 130 plays on to
    // the state of frame 180, and the message names both.
    stopped_ = true;
    char hashes[96];
    std::snprintf(hashes, sizeof hashes, " (its check is %08x, the recording's %08x)", replayedCheck_,
                  recordedCheck_);
    departure_ =
        "the replay departs from its recording at frame " + std::to_string(firstDifference_) + hashes;
    if (f.state < 0) {
        departure_ += "; the recording ends at frame " + std::to_string(frame) + " without a full state";
        return;
    }
    const StateParts& recorded = replay_.states[static_cast<size_t>(f.state)];
    std::vector<std::string> differ, agree;
    for (int i = 0; i < kStateParts; ++i)
        (recorded[i] != parts[i] ? differ : agree).push_back(StatePartName(static_cast<StatePart>(i)));
    // The state can come back into agreement between the first difference and the full state, so
    // this case has its own wording.
    if (differ.empty()) {
        departure_ += "; at frame " + std::to_string(frame) + " every part agrees with it again";
        return;
    }
    departure_ += "; at frame " + std::to_string(frame) + ", differing: " + List(differ);
    if (!agree.empty()) departure_ += "; agreeing: " + List(agree);
}

}  // namespace dm
