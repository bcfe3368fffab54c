#pragma once
// The replay file of --record and --replay: what a run needs to be played again exactly (the seed,
// the wall clock's start, the save as it was, how the run began) and every frame's input and step,
// with the state hashes the recording saw, so that a replay can tell where it departs.
//
// Little-endian binary. A varint is unsigned LEB128 (at most 10 bytes); a signed number is a
// zigzag varint; a float is 4 bytes of IEEE 754; a text is a varint length (at most 4096) and its
// bytes; a bool is one byte, 0 or 1.
//
//   "DMREPLAY"       8 bytes
//   version          varint, 1
//   game version     text, the game that recorded it
//   content digest   8 bytes: the content folder it was recorded with
//   seed             varint, below 2^32
//   clock start      8 bytes, signed: the wall clock's first reading, in 100 ns ticks
//   flags            varint: 1 = the frames were drawn, 2 = the clock stopped when unfocused
//   screen           width, height (varints, 1 to 16384): the output's size at the start
//   scene            text: where the run started (ignored when a mission is given)
//   mission          varint: 0, or the mission the run went straight into (1 to 18)
//   saved values     varint count (at most 65536), then for each: key text, signed value
//   notices          varint count (at most 16), then each text: what the front end was to tell the
//                    player about the save (it was moved aside)
//   records          each a tag byte and its fields, below
//   end              tag 0xFF, then the varint count of frames, which must match
//
// Records:
//   0x01 frame       step (float, 0 to 1 s), check (4 bytes): one frame; the check is the low half
//                    of the state hash after it
//   0x02 frame       check: one frame with the step of the frame before (1/60 s for the first)
//   0x03 state       the six parts of the state hash after the frame before (StateHash.h), 8 bytes
//                    each; written every 60 frames of the game's clock
//   0x04 screen      width, height (varints, 1 to 16384): the output's size from here on
//   0x05 notice      text: shown by the window during the frame before (a screenshot's notice)
//   0x10 + kind      an input event (InputEvent::Kind), applied before the next frame:
//     Key            code (varint, below 512), down, repeat
//     PadButton      pad (signed), button (varint, below 32), down
//     PadAxis        pad, axis (below 6), value (float)
//     PadRemoved     pad
//     MouseMove      x, y (floats, window points)
//     MouseButton    down, x, y
//     MouseWheel     x, y (notches)
//     TouchDown/Move/Up  device, finger (signed), x, y (0 to 1 of the window)
//     Focus          focused
//     WindowResized  width, height (signed)
//     Geometry       window width, height (signed), viewport x, y, w, h (floats), screen width,
//                    height (signed)
//     FingerDown     source (varint, below 4), x, y (screen pixels)
//     FingerMove     finger (signed), x, y
//     FingerUp       finger, canceled
//     Scroll         x, y, delta x, delta y
//     ReleaseAll     nothing
// Floats are finite; pads, sizes and the fingers of FingerMove and FingerUp fit 32 bits (touch
// devices and their fingers take 64). Nothing may follow the end.

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/input/Input.h"

namespace dm {

inline constexpr int kStateParts = 6;
using StateParts = std::array<uint64_t, kStateParts>;

struct ScreenSize {
    int width = 1280, height = 720;
    bool operator==(const ScreenSize&) const = default;
};

struct ReplayHeader {
    std::string gameVersion;
    uint64_t contentDigest = 0;
    uint32_t seed = 1;
    int64_t clockStart = 0;
    bool drawn = false;
    bool pauseWhenUnfocused = true;
    ScreenSize screen;
    std::string scene = "Home";
    int mission = 0;
    std::vector<std::pair<std::string, int>> saved;  // every value of the save at the start
    std::vector<std::string> notices;                // what the front end was to say about the save
};

// What happens before a frame: input, or the output taking a new size.
using ReplayInput = std::variant<InputEvent, ScreenSize>;

struct ReplayFrame {
    float step = 0;
    uint32_t check = 0;
    uint32_t firstInput = 0, inputCount = 0;    // in Replay::inputs
    uint32_t firstNotice = 0, noticeCount = 0;  // in Replay::notices
    int32_t state = -1;                         // in Replay::states, or -1
};

struct Replay {
    ReplayHeader header;
    std::vector<ReplayFrame> frames;
    std::vector<ReplayInput> inputs;
    std::vector<std::string> notices;
    std::vector<StateParts> states;
};

// Writes a replay file as the run goes; each frame is complete on disk once the next state record
// is flushed, every 60 frames.
class ReplayWriter {
public:
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;
    // Null, with the reason, when the file cannot be made.
    static std::unique_ptr<ReplayWriter> Create(const std::string& path, const ReplayHeader& header,
                                                std::string* error);

    void Input(const ReplayInput& input);
    void Frame(float step, uint32_t check);
    void Notice(std::string_view text);
    void State(const StateParts& parts);
    // Writes the end and closes the file; false, with the reason, when anything failed to be written.
    bool Finish(std::string* error);

private:
    explicit ReplayWriter(std::FILE* f, std::string path) : file_(f), path_(std::move(path)) {}
    void Put(const std::string& bytes);

    std::FILE* file_;
    std::string path_;
    std::string buf_;
    float lastStep_ = 1.0f / 60.0f;
    uint64_t frames_ = 0;
    bool failed_ = false;
};

// The bytes of a whole replay file, as the writer makes them (tests and fuzz seeds).
std::string EncodeReplay(const Replay& replay);

// Reads a whole replay file; on a mistake, nullopt and a message naming the file, the offset, the
// frame and what was expected there.
std::optional<Replay> ParseReplay(std::string_view bytes, std::string_view fileName, std::string* error);
std::optional<Replay> ReadReplayFile(const std::string& path, std::string* error);

}  // namespace dm
