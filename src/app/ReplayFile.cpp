/*
 * Writes and reads the binary recording of a run: a header, then a stream of tagged records closed
 * by an end record with the frame count. ReplayWriter appends records to a file as the run goes,
 * and EncodeReplay builds the same bytes in memory from a Replay. Both go through the Put
 * functions, whose field order the Read functions and ParseReplay must mirror, since fields carry
 * no names and records no lengths. Inputs come before the frame they belong to, while notices and
 * states follow theirs. The reader checks each value's range as it goes, and its first mistake
 * ends the parse with a message giving the offset.
 */
#include "app/ReplayFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

#include "core/PrefKeys.h"
#include "platform/base/Printable.h"

namespace dm {

namespace {

constexpr std::string_view kMagic = "DMREPLAY";
// Records carry no length, so a reader cannot skip one it does not know. A change to the layout of
// the header or of a record therefore needs a new number here; ReadHeader refuses any other.
constexpr uint64_t kVersion = 1;
// Longest text in bytes. Out::Text cuts to it and In::Text refuses more, so both sides must share
// the value.
constexpr size_t kMaxText = 4096;
constexpr uint64_t kMaxSaved = 65536;
// Limits the header's notices only; the notices that follow frames are not counted against it.
constexpr uint64_t kMaxNotices = 16;
constexpr int kMaxScreen = 16384;
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 30;

// The first byte of each record after the header. Input events take kInputBase plus their kind, so
// the order of InputEvent::Kind is part of the format: reordering the kinds would make old
// recordings read as other events. Kinds must stay below 239, where the sum would reach kEnd.
enum Tag : uint8_t {
    kFrame = 0x01,
    kSameStepFrame = 0x02,
    kState = 0x03,
    kScreen = 0x04,
    kNotice = 0x05,
    kInputBase = 0x10,
    kEnd = 0xFF,
};
constexpr uint64_t kDrawn = 1, kPauseWhenUnfocused = 2;  // the flags

using K = InputEvent::Kind;

// ---- writing ----------------------------------------------------------------------------------

struct Out {
    // A reference, so an Out passed by value still appends to the caller's string.
    std::string& b;
    void Byte(uint8_t v) { b.push_back(static_cast<char>(v)); }
    void Bool(bool v) { Byte(v ? 1 : 0); }
    // Seven bits a byte, lowest first, with the high bit set while more follow. 300 becomes AC 02:
    // the low seven bits are 2C, marked with 80, and 2 is left. The loop tests at its end so that
    // 0 still writes one byte.
    void Var(uint64_t v) {
        do {
            uint8_t low = v & 0x7F;
            v >>= 7;
            Byte(static_cast<uint8_t>(low | (v ? 0x80 : 0)));
        } while (v);
    }
    // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3. Without it, -1 would take ten bytes.
    void Signed(int64_t v) { Var((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    // Lowest byte first whatever the machine's own order, so a recording reads the same elsewhere.
    void Fixed(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            Byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Keeps the exact bits; a rounded value could send the replayed world another way.
    void Float(float f) { Fixed(std::bit_cast<uint32_t>(f), 4); }
    void Point(Vec2 p) {
        Float(p.x);
        Float(p.y);
    }
    // A text over kMaxText is cut without notice. ReplayWriter::Create refuses long keys, notices
    // and scenes beforehand, so among the header's texts only the game's version can be cut there.
    void Text(std::string_view s) {
        s = s.substr(0, kMaxText);
        Var(s.size());
        b.append(s);
    }
};

// The order here is the format; ReadHeader takes the same fields in the same order and widths.
void PutHeader(Out o, const ReplayHeader& h) {
    o.b.append(kMagic);
    o.Var(kVersion);
    o.Text(h.gameVersion);
    o.Fixed(h.contentDigest, 8);
    o.Var(h.seed);
    o.Fixed(static_cast<uint64_t>(h.clockStart), 8);
    o.Var((h.drawn ? kDrawn : 0) | (h.pauseWhenUnfocused ? kPauseWhenUnfocused : 0));
    o.Var(static_cast<uint64_t>(h.screen.width));
    o.Var(static_cast<uint64_t>(h.screen.height));
    o.Text(h.scene);
    o.Var(static_cast<uint64_t>(h.mission));
    o.Var(h.saved.size());
    for (const auto& [key, value] : h.saved) {
        o.Text(key);
        o.Signed(value);
    }
    o.Var(h.notices.size());
    for (const std::string& n : h.notices)
        o.Text(n);
}

// Writes only the fields that the event's kind uses; ReadEvent leaves the others at their
// defaults. A field added to a case must be added at the same place in ReadEvent, or what follows
// is read out of step.
void PutInput(Out o, const ReplayInput& input) {
    if (const auto* s = std::get_if<ScreenSize>(&input)) {
        o.Byte(kScreen);
        o.Var(static_cast<uint64_t>(s->width));
        o.Var(static_cast<uint64_t>(s->height));
        return;
    }
    const InputEvent& e = std::get<InputEvent>(input);
    o.Byte(static_cast<uint8_t>(kInputBase + static_cast<int>(e.kind)));
    switch (e.kind) {
        case K::Key:
            o.Var(e.code);
            o.Bool(e.down);
            o.Bool(e.repeat);
            break;
        case K::PadButton:
            o.Signed(e.device);
            o.Var(e.code);
            o.Bool(e.down);
            break;
        case K::PadAxis:
            o.Signed(e.device);
            o.Var(e.code);
            o.Float(e.at.x);
            break;
        case K::PadRemoved:
            o.Signed(e.device);
            break;
        case K::MouseMove:
        case K::MouseWheel:
            o.Point(e.at);
            break;
        case K::MouseButton:
            o.Bool(e.down);
            o.Point(e.at);
            break;
        case K::TouchDown:
        case K::TouchMove:
        case K::TouchUp:
            o.Signed(e.device);
            o.Signed(e.finger);
            o.Point(e.at);
            break;
        case K::Focus:
            o.Bool(e.down);
            break;
        // This kind carries the window's width in device and its height in finger, as ReadEvent's
        // case shows.
        case K::WindowResized:
            o.Signed(e.device);
            o.Signed(e.finger);
            break;
        case K::Geometry: {
            const WindowGeometry& g = e.geometry;
            o.Signed(g.windowWidth);
            o.Signed(g.windowHeight);
            o.Point({g.viewport.x, g.viewport.y});
            o.Point({g.viewport.w, g.viewport.h});
            o.Signed(g.screenWidth);
            o.Signed(g.screenHeight);
            break;
        }
        case K::FingerDown:
            o.Var(e.code);
            o.Point(e.at);
            break;
        case K::FingerMove:
            o.Signed(e.finger);
            o.Point(e.at);
            break;
        case K::FingerUp:
            o.Signed(e.finger);
            o.Bool(e.down);
            break;
        case K::Scroll:
            o.Point(e.at);
            o.Point(e.at2);
            break;
        case K::ReleaseAll:
            break;
    }
}

// A frame whose step repeats the last one takes 5 bytes instead of 9. lastStep must begin at the
// value ParseReplay begins with, 1/60, or a recording that opens with a same-step frame would be
// played with another step.
void PutFrame(Out o, float step, uint32_t check, float& lastStep) {
    // Compares bits, not values: 0.0 and -0.0 are equal as numbers, but the reader must give back
    // the very step that was used.
    if (std::bit_cast<uint32_t>(step) == std::bit_cast<uint32_t>(lastStep)) {
        o.Byte(kSameStepFrame);
    } else {
        o.Byte(kFrame);
        o.Float(step);
        lastStep = step;
    }
    o.Fixed(check, 4);
}

void PutNotice(Out o, std::string_view text) {
    o.Byte(kNotice);
    o.Text(text);
}

void PutState(Out o, const StateParts& parts) {
    o.Byte(kState);
    for (uint64_t p : parts)
        o.Fixed(p, 8);
}

// The frame count lets ParseReplay check that it found as many frames as were written.
void PutEnd(Out o, uint64_t frames) {
    o.Byte(kEnd);
    o.Var(frames);
}

// ---- reading ----------------------------------------------------------------------------------

// A mistake at a place in the file; thrown inside the reader only, and turned into its message.
struct Mistake {
    size_t offset;
    std::string what;
};

// A cursor over the bytes, which must outlive it since it holds only a view. at_ never passes the
// end, so the subtractions that measure what is left cannot wrap. The text in what names the
// expected thing for the message; a failed read throws Mistake instead of returning.
class In {
public:
    explicit In(std::string_view b) : b_(b) {}
    size_t offset() const { return at_; }
    bool atEnd() const { return at_ == b_.size(); }

    uint8_t Byte(const char* what) {
        if (at_ >= b_.size()) Fail(std::string("expected ") + what + ", found the end of the file");
        return static_cast<uint8_t>(b_[at_++]);
    }
    bool Bool(const char* what) {
        // Kept so that a bad value is reported where it begins, not where reading stopped.
        const size_t start = at_;
        uint8_t v = Byte(what);
        if (v > 1) FailAt(start, std::string("expected ") + what + " (0 or 1), found " + std::to_string(v));
        return v == 1;
    }
    uint64_t Var(const char* what) {
        const size_t start = at_;
        uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            uint8_t byte = Byte(what);
            // Nine bytes fill bits 0 to 62, so the tenth, at shift 63, has room for one bit.
            // Anything above 1 would overflow, and that includes a set continuation bit, so the
            // loop ends within ten bytes.
            if (shift == 63 && byte > 1)
                FailAt(start, std::string("expected ") + what + ", found a number too big");
            v |= uint64_t{byte & 0x7Fu} << shift;
            if (!(byte & 0x80)) return v;
        }
    }
    uint64_t Var(const char* what, uint64_t min, uint64_t max) {
        const size_t start = at_;
        uint64_t v = Var(what);
        if (v < min || v > max)
            FailAt(start, std::string("expected ") + what + " from " + std::to_string(min) + " to " +
                              std::to_string(max) + ", found " + std::to_string(v));
        return v;
    }
    int64_t Signed(const char* what) {
        uint64_t z = Var(what);
        // Undoes Out::Signed: 3 gives 1 ^ -1, which is -2, and 4 gives 2 ^ 0, which is 2.
        return static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
    }
    // A signed number that fits 32 bits.
    int Int(const char* what) {
        const size_t start = at_;
        int64_t v = Signed(what);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            FailAt(start, std::string("expected ") + what + " of 32 bits, found " + std::to_string(v));
        return static_cast<int>(v);
    }
    uint64_t Fixed(int bytes, const char* what) {
        // Measured by what is left, before any byte is touched, so a short file fails here with
        // the cursor still at the value's start.
        if (b_.size() - at_ < static_cast<size_t>(bytes))
            Fail(std::string("expected ") + what + " (" + std::to_string(bytes) +
                 " bytes), found the end of the file");
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint64_t{static_cast<uint8_t>(b_[at_ + i])} << (8 * i);
        at_ += bytes;
        return v;
    }
    float Float(const char* what) {
        const size_t start = at_;
        float f = std::bit_cast<float>(static_cast<uint32_t>(Fixed(4, what)));
        // Infinities and NaN are refused here, so events and steps read from a file hold finite
        // numbers only.
        if (!std::isfinite(f))
            FailAt(start, std::string("expected ") + what + ", found a number that is not finite");
        return f;
    }
    Vec2 Point(const char* what) {
        // x gets its own statement to make plain that it is read before y.
        float x = Float(what);
        return {x, Float(what)};
    }
    std::string Text(const char* what) {
        // The length is checked against the limit first and the bytes left next, so a bad length
        // cannot cause a large allocation.
        uint64_t n = Var(what, 0, kMaxText);
        if (b_.size() - at_ < n)
            Fail(std::string("expected ") + what + " (" + std::to_string(n) +
                 " bytes), found the end of the file");
        std::string s(b_.substr(at_, n));
        at_ += n;
        return s;
    }

    [[noreturn]] void Fail(std::string what) const { FailAt(at_, std::move(what)); }
    [[noreturn]] static void FailAt(size_t offset, std::string what) {
        throw Mistake{offset, std::move(what)};
    }

private:
    std::string_view b_;
    size_t at_ = 0;
};

ReplayHeader ReadHeader(In& in) {
    ReplayHeader h;
    for (char c : kMagic)
        if (in.Byte("the mark DMREPLAY") != static_cast<uint8_t>(c))
            in.FailAt(0, "expected the mark DMREPLAY: this is not a replay file");
    const size_t versionAt = in.offset();
    // Checked before any other field, because the rest of the layout is only known for this
    // version.
    if (uint64_t v = in.Var("the version"); v != kVersion)
        in.FailAt(versionAt, "expected version 1, found version " + std::to_string(v) +
                                 " (made by another version of the game)");
    h.gameVersion = in.Text("the game's version");
    h.contentDigest = in.Fixed(8, "the content digest");
    h.seed = static_cast<uint32_t>(in.Var("the seed", 0, std::numeric_limits<uint32_t>::max()));
    h.clockStart = static_cast<int64_t>(in.Fixed(8, "the clock's start"));
    // The largest value is both flags together, 3, so an unknown flag is refused rather than
    // ignored.
    const uint64_t flags = in.Var("the flags", 0, kDrawn | kPauseWhenUnfocused);
    h.drawn = flags & kDrawn;
    h.pauseWhenUnfocused = flags & kPauseWhenUnfocused;
    h.screen.width = static_cast<int>(in.Var("the screen's width", 1, kMaxScreen));
    h.screen.height = static_cast<int>(in.Var("the screen's height", 1, kMaxScreen));
    h.scene = in.Text("the scene");
    h.mission = static_cast<int>(in.Var("the mission", 0, PrefKeys::MissionCount));
    // No space is reserved from this count; a false one fails at the end of the bytes, having
    // stored only the values really read.
    const uint64_t n = in.Var("the number of saved values", 0, kMaxSaved);
    for (uint64_t i = 0; i < n; ++i) {
        // Read in a statement of its own because the key precedes its value in the file.
        std::string key = in.Text("a saved value's key");
        h.saved.emplace_back(std::move(key), in.Int("a saved value"));
    }
    const uint64_t notices = in.Var("the number of notices", 0, kMaxNotices);
    for (uint64_t i = 0; i < notices; ++i)
        h.notices.push_back(in.Text("a notice"));
    return h;
}

// The counterpart of PutInput, called once the tag has given the kind. Fields the kind does not
// use keep their defaults.
InputEvent ReadEvent(In& in, K kind) {
    InputEvent e;
    e.kind = kind;
    // Accepts 0 to count - 1, so a code from the file always lies inside its enumeration's count.
    auto code = [&](const char* what, int count) {
        e.code = static_cast<uint16_t>(in.Var(what, 0, static_cast<uint64_t>(count - 1)));
    };
    switch (kind) {
        case K::Key:
            code("a key code", kKeyCodeCount);
            e.down = in.Bool("whether the key went down");
            e.repeat = in.Bool("whether the key repeats");
            break;
        case K::PadButton:
            e.device = in.Int("a controller");
            code("a controller button", kPadButtonCount);
            e.down = in.Bool("whether the button went down");
            break;
        case K::PadAxis:
            e.device = in.Int("a controller");
            code("a controller axis", kPadAxisCount);
            e.at.x = in.Float("the axis's value");
            break;
        case K::PadRemoved:
            e.device = in.Int("a controller");
            break;
        case K::MouseMove:
            e.at = in.Point("the mouse's position");
            break;
        case K::MouseWheel:
            e.at = in.Point("the wheel's movement");
            break;
        case K::MouseButton:
            e.down = in.Bool("whether the button went down");
            e.at = in.Point("the mouse's position");
            break;
        case K::TouchDown:
        case K::TouchMove:
        case K::TouchUp:
            // Touch devices and fingers are read at 64 bits; the controller numbers and finger
            // numbers of the other kinds must fit 32.
            e.device = in.Signed("a touch device");
            e.finger = in.Signed("a finger");
            e.at = in.Point("the finger's position");
            break;
        case K::Focus:
            e.down = in.Bool("whether the window has the focus");
            break;
        case K::WindowResized:
            e.device = in.Int("the window's width");
            e.finger = in.Int("the window's height");
            break;
        case K::Geometry: {
            WindowGeometry& g = e.geometry;
            g.windowWidth = in.Int("the window's width");
            g.windowHeight = in.Int("the window's height");
            // Two declarators in one declaration are evaluated in order, so the corner is read
            // before the size, as PutInput wrote them.
            Vec2 at = in.Point("the viewport's corner"), size = in.Point("the viewport's size");
            g.viewport = {at.x, at.y, size.x, size.y};
            g.screenWidth = in.Int("the screen's width");
            g.screenHeight = in.Int("the screen's height");
            break;
        }
        case K::FingerDown:
            code("a finger's source", static_cast<int>(TouchSource::Scripted) + 1);
            e.at = in.Point("the finger's position");
            break;
        case K::FingerMove:
            e.finger = in.Int("a finger");
            e.at = in.Point("the finger's position");
            break;
        case K::FingerUp:
            e.finger = in.Int("a finger");
            e.down = in.Bool("whether the finger was canceled");
            break;
        case K::Scroll:
            e.at = in.Point("the scroll's position");
            e.at2 = in.Point("the scroll's movement");
            break;
        case K::ReleaseAll:
            break;
    }
    return e;
}

// The start of an error message: file, offset, and how far the parse came. The frame number is the
// count of frames read so far, so a mistake among the inputs of frame 8 says "after frame 7".
std::string Place(std::string_view file, size_t offset, const Replay& r, bool inHeader) {
    std::string s = PrintableText(file) + ": offset " + std::to_string(offset);
    if (inHeader) return s + ", in the header";
    if (r.frames.empty()) return s + ", before the first frame";
    return s + ", after frame " + std::to_string(r.frames.size());
}

}  // namespace

// ---- the writer -------------------------------------------------------------------------------

std::unique_ptr<ReplayWriter> ReplayWriter::Create(const std::string& path, const ReplayHeader& header,
                                                   std::string* error) {
    // What the reader would refuse is not written.
    auto tooLong = [](const std::string& t) { return t.size() > kMaxText; };
    // Done before the file is opened, because opening with "wb" empties a file already there.
    // Without the check, Text would cut a long key or scene and the replay would start from
    // something else.
    if (header.saved.size() > kMaxSaved || header.notices.size() > kMaxNotices ||
        std::any_of(header.saved.begin(), header.saved.end(),
                    [&](const auto& kv) { return tooLong(kv.first); }) ||
        std::any_of(header.notices.begin(), header.notices.end(), tooLong) || tooLong(header.scene)) {
        if (error) *error = "the save or the start of this run is too large to be recorded";
        return nullptr;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = "cannot write " + PrintableText(path) + ": " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<ReplayWriter> w(new ReplayWriter(f, path));
    PutHeader({w->buf_}, header);
    // Takes the bytes and leaves the buffer empty for the first frame's inputs. A failed write is
    // not reported here; it is remembered until Finish.
    w->Put(std::exchange(w->buf_, {}));
    return w;
}

// Closes the file if Finish was not called. Such a file has no end record, and ParseReplay reports
// it as cut short.
ReplayWriter::~ReplayWriter() {
    if (file_) std::fclose(file_);
}

void ReplayWriter::Put(const std::string& bytes) {
    // After one failed write nothing more is written, so no later record lands behind a gap.
    if (!file_ || failed_) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
}

// Only gathers the input in buf_; it reaches the file together with the frame that follows it.
void ReplayWriter::Input(const ReplayInput& input) {
    PutInput({buf_}, input);
}

// Writes the inputs gathered since the last frame and then the frame, which is how ParseReplay
// knows whose inputs they are.
void ReplayWriter::Frame(float step, uint32_t check) {
    PutFrame({buf_}, step, check, lastStep_);
    ++frames_;
    Put(std::exchange(buf_, {}));
}

// Belongs to the frame written last, so it must come after that Frame and before the next Input.
// An input waiting in buf_ would be written ahead of the notice, and ParseReplay refuses a notice
// that follows an input.
void ReplayWriter::Notice(std::string_view text) {
    PutNotice({buf_}, text);
    Put(std::exchange(buf_, {}));
}

// Follows the same order as Notice, and at most once a frame: ParseReplay refuses a second state.
void ReplayWriter::State(const StateParts& parts) {
    PutState({buf_}, parts);
    Put(std::exchange(buf_, {}));
    // A run that crashes keeps its recording up to here.
    if (file_ && std::fflush(file_) != 0) failed_ = true;
}

bool ReplayWriter::Finish(std::string* error) {
    if (!file_) return !failed_;
    buf_.clear();  // input heard after the last frame belongs to no frame
    PutEnd({buf_}, frames_);
    Put(buf_);
    // Closing writes out what the C library still holds, so a full disk may show only here; hence
    // its result counts too.
    const bool closed = std::fclose(file_) == 0;
    // Keeps the destructor from closing the file a second time, and makes a second Finish return
    // early.
    file_ = nullptr;
    if (failed_ || !closed) {
        if (error) *error = "the recording " + PrintableText(path_) + " could not be written whole";
        return false;
    }
    return true;
}

// Gives the byte order that ParseReplay expects: a frame's inputs, the frame, its notices, then
// its state. Inputs and notices are found by first index and count, the state by its index, where
// a negative one means none.
std::string EncodeReplay(const Replay& r) {
    std::string b;
    Out o{b};
    PutHeader(o, r.header);
    float lastStep = 1.0f / 60.0f;
    for (const ReplayFrame& f : r.frames) {
        for (uint32_t i = 0; i < f.inputCount; ++i)
            PutInput(o, r.inputs[f.firstInput + i]);
        PutFrame(o, f.step, f.check, lastStep);
        for (uint32_t i = 0; i < f.noticeCount; ++i)
            PutNotice(o, r.notices[f.firstNotice + i]);
        if (f.state >= 0) PutState(o, r.states[static_cast<size_t>(f.state)]);
    }
    PutEnd(o, r.frames.size());
    return b;
}

// ---- the reader -------------------------------------------------------------------------------

std::optional<Replay> ParseReplay(std::string_view bytes, std::string_view fileName, std::string* error) {
    Replay r;
    In in(bytes);
    bool inHeader = true;
    try {
        r.header = ReadHeader(in);
        inHeader = false;
        // The step of a same-step frame that comes before any full one; the same value as in
        // EncodeReplay.
        float step = 1.0f / 60.0f;
        size_t pending = 0;  // inputs waiting for their frame
        for (;;) {
            const size_t at = in.offset();
            if (in.atEnd())
                in.Fail(
                    "expected a record or the end, found the end of the file (the recording was cut short)");
            const uint8_t tag = in.Byte("a record");
            if (tag == kEnd) {
                const size_t countAt = in.offset();
                const uint64_t n = in.Var("the number of frames");
                if (n != r.frames.size())
                    in.FailAt(countAt, "expected the number of frames, " + std::to_string(r.frames.size()) +
                                           ", found " + std::to_string(n));
                if (!in.atEnd()) in.Fail("expected nothing after the end, found more bytes");
                break;
            }
            if (tag == kFrame || tag == kSameStepFrame) {
                if (tag == kFrame) {
                    const size_t stepAt = in.offset();
                    step = in.Float("the frame's step");
                    // Written as a negated range, so that a NaN would fail it as well.
                    if (!(step >= 0 && step <= 1))
                        in.FailAt(stepAt, "expected a step from 0 to 1 s, found " + std::to_string(step));
                }
                ReplayFrame f;
                f.step = step;
                f.check = static_cast<uint32_t>(in.Fixed(4, "the frame's check"));
                // The inputs waiting are the last ones in the list: with 5 read and 2 pending, the
                // frame owns 2 starting at index 3.
                f.firstInput = static_cast<uint32_t>(r.inputs.size() - pending);
                f.inputCount = static_cast<uint32_t>(pending);
                // Notices read from now until the next frame are this frame's, so they lie
                // together from this index on and noticeCount grows with each.
                f.firstNotice = static_cast<uint32_t>(r.notices.size());
                pending = 0;
                r.frames.push_back(f);
                continue;
            }
            if (tag == kState || tag == kNotice) {
                // With inputs pending, the next frame has already begun, so the record would have
                // no clear owner.
                if (r.frames.empty() || pending > 0)
                    in.FailAt(at, std::string("expected a frame before this ") +
                                      (tag == kState ? "state" : "notice") + ", found none");
                ReplayFrame& f = r.frames.back();
                if (tag == kNotice) {
                    r.notices.push_back(in.Text("the notice's text"));
                    ++f.noticeCount;
                    continue;
                }
                if (f.state >= 0) in.FailAt(at, "expected one state for the frame, found a second");
                StateParts parts{};
                for (uint64_t& p : parts)
                    p = in.Fixed(8, "a part of the state");
                f.state = static_cast<int32_t>(r.states.size());
                r.states.push_back(parts);
                continue;
            }
            if (tag == kScreen) {
                ScreenSize s;
                s.width = static_cast<int>(in.Var("the screen's width", 1, kMaxScreen));
                s.height = static_cast<int>(in.Var("the screen's height", 1, kMaxScreen));
                r.inputs.emplace_back(s);
                ++pending;
                continue;
            }
            // The range is checked before the cast, so K never holds a value outside its kinds.
            // Tag 0x12, for example, is kind 2.
            if (tag >= kInputBase && tag < kInputBase + InputEvent::kKindCount) {
                r.inputs.emplace_back(ReadEvent(in, static_cast<K>(tag - kInputBase)));
                ++pending;
                continue;
            }
            in.FailAt(at, "expected a record, found the unknown tag " + std::to_string(tag));
        }
    } catch (const Mistake& m) {
        if (error) *error = Place(fileName, m.offset, r, inHeader) + ": " + m.what;
        return std::nullopt;
    }
    return r;
}

// Loads the whole file into memory and parses it there.
std::optional<Replay> ReadReplayFile(const std::string& path, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error) *error = "cannot read " + PrintableText(path) + ": " + std::strerror(errno);
        return std::nullopt;
    }
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    // Tested before the string is made: tellg gives -1 when the size cannot be had, which would
    // turn into a huge length.
    if (size < 0 || static_cast<uint64_t>(size) > kMaxFileBytes) {
        if (error)
            *error = PrintableText(path) + ": not a replay file (it is not a readable file of at most 1 GiB)";
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    f.seekg(0);
    f.read(bytes.data(), size);
    // A read that ends short of size sets the stream's fail state, so a file that shrank meanwhile
    // is caught here.
    if (!f) {
        if (error) *error = "cannot read " + PrintableText(path);
        return std::nullopt;
    }
    return ParseReplay(bytes, path, error);
}

}  // namespace dm
