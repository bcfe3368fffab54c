/*
 * Turns sprite text into pixels on shared atlas pages, in two stages. LoadText first parses a
 * whole file line by line into a local list of pending sprites, and only when the last line has
 * passed does it place pixels and register names, so an error at any line leaves the library
 * untouched. Place hands out room on the newest page, and Store files the finished sprite under
 * its name for Find. LoadDirectory feeds files through LoadText, while AddImage skips the parsing
 * and uses the same Place and Store steps.
 */
#include "platform/render/Sprite.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace dm {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // Files are read in binary, so a line ending in "\r\n" still carries its '\r' here; left in
    // place it would count as an extra pixel in a frame row.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The words are views into s, so they last only as long as the text behind it. Runs of blanks give
// no empty words, and a line that is not empty after Trim gives at least one, which is why
// LoadText may read words[0] unchecked.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t')
            ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// The number must fill the whole word: "32" passes, "32px" stops early and fails. from_chars also
// accepts "inf" and "nan", hence the isfinite test. out may have been changed even when the result
// is false.
bool ParseFloat(std::string_view s, float& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// out is written only on success. The alpha byte starts at 255 and is replaced only by the
// nine-character form.
bool ParseColour(std::string_view s, Rgba8& out) {
    if (s == "clear") {
        out = {0, 0, 0, 0};
        return true;
    }
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    uint8_t v[4] = {0, 0, 0, 255};
    // Each step reads the two digits after position i, and the odd lengths 7 and 9 keep i + 2
    // inside the word. "#20161c" gives 2*16+0 = 32, then 22, then 1*16+12 = 28, with alpha left at
    // 255.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        v[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// ':' must stay forbidden: later frames are stored as "name:1", "name:2" and so on, and a sprite
// allowed to use such a name could clash with them.
bool ValidName(std::string_view s) {
    if (s.empty() || s.size() > 64) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

// Accepts 33 to 126 except '#', which would make its palette line read as a comment. Bytes above
// 127 fail whether char is signed (they are negative) or unsigned, so an accepted character always
// fits the 128-entry tables in LoadText.
bool PaletteChar(char c) {
    return c > ' ' && c < 127 && c != '#';
}

// One sprite as it is being read.
struct Pending {
    std::string name;
    // Line of the "sprite" keyword, kept because a missing frame is noticed only at the next
    // sprite or at the end of the text.
    int line = 0;
    float ppu = 32;
    // Centre and Bottom stay symbolic until the file is complete, since "pivot" may come before
    // the first frame, when the size is still unknown.
    enum class PivotKind { Centre, Bottom, Given } pivotKind = PivotKind::Centre;
    Vec2 pivot;
    // Set by the first frame; later frames must match.
    int width = 0, height = 0;
    std::vector<std::vector<Rgba8>> frames;  // each width * height, top row first
};

}  // namespace

std::vector<std::string> SpriteLibrary::LoadDirectory(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> errors;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        errors.push_back(dir + ": not a folder of sprite files");
        return errors;
    }
    std::vector<fs::path> files;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".txt") files.push_back(it->path());
    if (ec) errors.push_back(dir + ": " + ec.message());
    // Directory order is unspecified. Sorting makes atlas layout repeatable and settles
    // duplicates: the file that sorts first keeps the name and the later one is refused as a
    // whole.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::string shown = (fs::path(dir) / f.filename()).generic_string();
        // The size is tested before reading so that an oversized file is never pulled into memory.
        auto bytes = fs::file_size(f, ec);
        if (ec || bytes > SpriteLimits::kMaxFileBytes) {
            errors.push_back(shown + ": " + (ec ? ec.message() : "file is larger than 1 MiB"));
            continue;
        }
        std::ifstream in(f, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        // A file that could not be opened has failed without reaching its end. An empty one goes
        // on to LoadText, which reports that it has no sprites.
        if (!in && !in.eof()) {
            errors.push_back(shown + ": cannot be read");
            continue;
        }
        auto more = LoadText(shown, ss.str());
        errors.insert(errors.end(), more.begin(), more.end());
    }
    return errors;
}

std::vector<std::string> SpriteLibrary::LoadText(const std::string& path, std::string_view text) {
    std::vector<std::string> errors;
    int lineNo = 0;
    // Records the message and returns a copy of the list, so "return fail(...)" stops at the first
    // error. Each use comes before the placing stage below, which has no failure exit.
    auto fail = [&](int line, const std::string& msg) {
        errors.push_back(path + ":" + std::to_string(line) + ": " + msg);
        return errors;
    };
    if (text.size() > SpriteLimits::kMaxFileBytes) return fail(1, "file is larger than 1 MiB");

    Rgba8 palette[128];
    bool defined[128] = {};
    float fileDefaultPpu = 32;
    std::vector<Pending> done;
    // Points into done, so it must be taken afresh after each push_back, which may move the
    // elements.
    Pending* cur = nullptr;
    enum class Mode { Top, Palette, Frame } mode = Mode::Top;
    std::vector<Rgba8> frame;
    int frameRows = 0, frameStart = 0;

    // Returns an empty string on success. The first frame fixes the sprite's height and the others
    // are checked against it. The clear() gives the moved-from vector a known empty state for the
    // next frame.
    auto finishFrame = [&]() -> std::string {
        if (frameRows == 0) return "frame has no rows";
        if (cur->frames.empty()) {
            cur->height = frameRows;
        } else if (frameRows != cur->height) {
            return "frame has " + std::to_string(frameRows) + " rows, expected " +
                   std::to_string(cur->height);
        }
        cur->frames.push_back(std::move(frame));
        frame.clear();
        return {};
    };

    size_t pos = 0;
    // The test is <= so that a last line without a newline is still read. Text that ends in a
    // newline yields one more, empty line.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view raw = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        std::string_view line = Trim(raw);
        // Frames are handled before the comment and blank-line skip, so inside one a line starting
        // with '#' is a pixel row and fails the palette lookup. A row spelling "end" always closes
        // the frame, even if those three characters are in the palette.
        if (mode == Mode::Frame) {
            if (line == "end") {
                if (auto e = finishFrame(); !e.empty()) return fail(lineNo, e);
                mode = Mode::Top;
                continue;
            }
            // The empty piece after the final newline is no blank row; leaving the loop here
            // reports the unclosed frame at its opening line instead.
            if (line.empty() && pos > text.size()) break;
            if (line.empty()) return fail(lineNo, "blank row inside a frame (close it with \"end\")");
            int w = static_cast<int>(line.size());
            // Only the first row of the first frame sets the width: after "..kk.." each row of the
            // sprite needs 6 pixels.
            if (frameRows == 0 && cur->frames.empty()) {
                if (w > SpriteLimits::kMaxFrameSize)
                    return fail(lineNo, "row has " + std::to_string(w) + " pixels, at most " +
                                            std::to_string(SpriteLimits::kMaxFrameSize) + " allowed");
                cur->width = w;
            } else if (w != cur->width) {
                return fail(lineNo, "row has " + std::to_string(w) + " pixels, expected " +
                                        std::to_string(cur->width));
            }
            // Tested before the row is added, so row 256 is accepted and row 257 is refused.
            if (frameRows >= SpriteLimits::kMaxFrameSize)
                return fail(lineNo,
                            "frame has more than " + std::to_string(SpriteLimits::kMaxFrameSize) + " rows");
            for (int x = 0; x < w; ++x) {
                char c = line[static_cast<size_t>(x)];
                auto u = static_cast<unsigned char>(c);
                // The range test must come first, as defined has only 128 entries.
                if (u >= 128 || !defined[u])
                    return fail(lineNo, std::string("pixel '") +
                                            (u >= 32 && u < 127 ? std::string(1, c) : "?") + "' at column " +
                                            std::to_string(x + 1) + " is not in the palette");
                // The colour is looked up now, so a palette has to stand above the frames that use
                // it.
                frame.push_back(palette[u]);
            }
            ++frameRows;
            continue;
        }
        if (line.empty() || line.front() == '#') continue;
        auto words = Words(line);
        if (mode == Mode::Palette) {
            if (words.size() == 1 && words[0] == "end") {
                mode = Mode::Top;
                continue;
            }
            if (words.size() != 2 || words[0].size() != 1)
                return fail(lineNo,
                            "palette entry must be a character and a colour (#rrggbb, #rrggbbaa or clear)");
            char c = words[0][0];
            if (!PaletteChar(c))
                return fail(lineNo, std::string("'") + c + "' cannot be a palette character");
            auto u = static_cast<unsigned char>(c);
            // Holds across all palettes of the file, so a later one can add characters but not
            // recolour them.
            if (defined[u])
                return fail(lineNo, std::string("palette character '") + c + "' is defined twice");
            if (!ParseColour(words[1], palette[u]))
                return fail(lineNo, "bad colour \"" + std::string(words[1]) +
                                        "\" (expected #rrggbb, #rrggbbaa or clear)");
            defined[u] = true;
            continue;
        }
        // Top level.
        std::string_view key = words[0];
        if (key == "palette" && words.size() == 1) {
            mode = Mode::Palette;
        } else if (key == "sprite") {
            if (words.size() != 2 || !ValidName(words[1]))
                return fail(lineNo, "expected \"sprite NAME\" (letters, digits, '_' or '-')");
            // A new "sprite" line ends the previous one, so that one is checked here; the last
            // sprite gets the same check after the loop.
            if (cur && cur->frames.empty())
                return fail(cur->line, "sprite \"" + cur->name + "\" has no frames");
            if (static_cast<int>(done.size()) >= SpriteLimits::kMaxSpritesPerFile)
                return fail(lineNo, "more than " + std::to_string(SpriteLimits::kMaxSpritesPerFile) +
                                        " sprites in one file");
            std::string name(words[1]);
            // Sprites of this file are not in byName_ yet, so both places have to be searched.
            if (byName_.count(name) ||
                std::any_of(done.begin(), done.end(), [&](const Pending& p) { return p.name == name; }))
                return fail(lineNo, "sprite \"" + name + "\" is defined twice");
            done.push_back({});
            cur = &done.back();
            cur->name = std::move(name);
            cur->line = lineNo;
            cur->ppu = fileDefaultPpu;
        } else if (key == "ppu") {
            float v = 0;
            if (words.size() != 2 || !ParseFloat(words[1], v) || v <= 0 ||
                v > SpriteLimits::kMaxPixelsPerUnit)
                return fail(lineNo, "expected \"ppu N\" with N above 0 and at most 1024");
            (cur ? cur->ppu : fileDefaultPpu) = v;
        } else if (key == "pivot") {
            if (!cur) return fail(lineNo, "\"pivot\" before any \"sprite\"");
            if (words.size() == 2 && words[1] == "center") {
                cur->pivotKind = Pending::PivotKind::Centre;
            } else if (words.size() == 2 && words[1] == "bottom") {
                // Fractions and negative values are allowed, so a pivot may lie outside the
                // picture.
                cur->pivotKind = Pending::PivotKind::Bottom;
            } else if (float x = 0, y = 0; words.size() == 3 && ParseFloat(words[1], x) &&
                                           ParseFloat(words[2], y) && std::fabs(x) <= 4096 &&
                                           std::fabs(y) <= 4096) {
                cur->pivotKind = Pending::PivotKind::Given;
                cur->pivot = {x, y};
            } else {
                return fail(lineNo,
                            "expected \"pivot X Y\" (pixels from the bottom-left), \"pivot center\" or "
                            "\"pivot bottom\"");
            }
        } else if (key == "frame" && words.size() == 1) {
            if (!cur) return fail(lineNo, "\"frame\" before any \"sprite\"");
            if (static_cast<int>(cur->frames.size()) >= SpriteLimits::kMaxFrames)
                return fail(lineNo, "more than " + std::to_string(SpriteLimits::kMaxFrames) + " frames");
            mode = Mode::Frame;
            frameRows = 0;
            frameStart = lineNo;
        } else {
            return fail(lineNo, "unknown line \"" + std::string(line.substr(0, 40)) + "\"");
        }
    }
    if (mode == Mode::Frame) return fail(frameStart, "frame is not closed with \"end\"");
    if (mode == Mode::Palette) return fail(lineNo, "palette is not closed with \"end\"");
    if (cur && cur->frames.empty()) return fail(cur->line, "sprite \"" + cur->name + "\" has no frames");
    if (done.empty()) return fail(1, "no sprites in this file");

    // All good: place the pixels.
    for (auto& p : done) {
        // One pivot serves all frames. For a 7 by 4 sprite, Centre gives (3.5, 2) and Bottom gives
        // (3.5, 0).
        Vec2 pivot = p.pivot;
        if (p.pivotKind == Pending::PivotKind::Centre)
            pivot = {static_cast<float>(p.width) / 2, static_cast<float>(p.height) / 2};
        else if (p.pivotKind == Pending::PivotKind::Bottom)
            pivot = {static_cast<float>(p.width) / 2, 0};
        for (size_t f = 0; f < p.frames.size(); ++f) {
            Placed at = Place(p.width, p.height);
            // Placed shows pages as const, but the library owns them and created them as writable
            // bitmaps.
            auto* page = const_cast<Bitmap*>(at.page);
            for (int y = 0; y < p.height; ++y)
                std::copy_n(p.frames[f].begin() + static_cast<ptrdiff_t>(y) * p.width, p.width,
                            page->row(at.rect.y + y) + at.rect.x);
            page->MarkChanged();
            Sprite s;
            // Must match the key Find(name, frame) builds: three frames of "hero" become "hero",
            // "hero:1" and "hero:2".
            s.name = f == 0 ? p.name : p.name + ":" + std::to_string(f);
            s.texture = at.page;
            s.rect = at.rect;
            s.pivot = pivot;
            s.pixelsPerUnit = p.ppu;
            Store(std::move(s));
        }
        frameCounts_[p.name] = static_cast<int>(p.frames.size());
    }
    return errors;
}

const Sprite* SpriteLibrary::AddImage(const std::string& name, const Bitmap& pixels, Vec2 pivot,
                                      float pixelsPerUnit) {
    // A picture may be up to 1022 pixels a side, the page less its gutters, so it can exceed the
    // frame limit for files. Writing !(x > 0) rather than x <= 0 also refuses NaN. A refusal
    // changes nothing.
    if (!ValidName(name) || byName_.count(name) || pixels.empty() || pixels.width() > kPageSize - 2 ||
        pixels.height() > kPageSize - 2 || !(pixelsPerUnit > 0))
        return nullptr;
    Placed at = Place(pixels.width(), pixels.height());
    auto* page = const_cast<Bitmap*>(at.page);
    for (int y = 0; y < pixels.height(); ++y)
        std::copy_n(pixels.row(y), pixels.width(), page->row(at.rect.y + y) + at.rect.x);
    page->MarkChanged();
    Sprite s;
    s.name = name;
    s.texture = at.page;
    s.rect = at.rect;
    s.pivot = pivot;
    s.pixelsPerUnit = pixelsPerUnit;
    frameCounts_[name] = 1;
    return Store(std::move(s));
}

// w and h must be at most kPageSize - 2, which both callers ensure; a larger picture would overrun
// even a new page. On a fresh page, two 16 by 16 pictures take 18 columns each and land at (1, 1)
// and (19, 1).
SpriteLibrary::Placed SpriteLibrary::Place(int w, int h) {
    // Shelves, left to right then top to bottom; a new page when one is full.
    const int gw = w + 2, gh = h + 2;
    // The row is full: the next shelf starts below the tallest picture of this one. With 256-pixel
    // frames three take 774 columns, and a fourth would reach 1032, past 1024.
    if (pages_.empty() || shelfX_ + gw > kPageSize) {
        shelfY_ += shelfH_;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    // Tested after the shelf step, because moving down may be what exhausts the page. Only the
    // newest page is filled; room left on older ones is not used again.
    if (pages_.empty() || shelfY_ + gh > kPageSize) {
        pages_.push_back(std::make_unique<Bitmap>(kPageSize, kPageSize));
        shelfX_ = shelfY_ = shelfH_ = 0;
    }
    Placed p{pages_.back().get(), {shelfX_ + 1, shelfY_ + 1, w, h}};
    shelfX_ += gw;
    shelfH_ = std::max(shelfH_, gh);
    return p;
}

// The name must be new, or its entry would be redirected to this sprite. The key is copied first
// because the move empties s.
const Sprite* SpriteLibrary::Store(Sprite s) {
    std::string key = s.name;
    // byName_ holds positions in sprites_, so entries must not be removed or reordered.
    sprites_.push_back(std::move(s));
    byName_[key] = sprites_.size() - 1;
    return &sprites_.back();
}

const Sprite* SpriteLibrary::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &sprites_[it->second];
}

// Frame 0 is stored under the plain name, so "name:0" would not be found. A number past the last
// frame misses in the map and gives null.
const Sprite* SpriteLibrary::Find(std::string_view name, int frame) const {
    if (frame == 0) return Find(name);
    if (frame < 0) return nullptr;
    return Find(std::string(name) + ":" + std::to_string(frame));
}

// Counts are kept under the base name only: "hero:1" gives 0 even though Find knows it.
int SpriteLibrary::FrameCount(std::string_view name) const {
    auto it = frameCounts_.find(name);
    return it == frameCounts_.end() ? 0 : it->second;
}

}  // namespace dm
