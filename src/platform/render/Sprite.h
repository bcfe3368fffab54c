#pragma once
// Pixel-art sprites read from text files and packed into atlas pages.
//
// A sprite file (content/sprites/*.txt) is read line by line:
//
//   # a comment (a line whose first non-blank character is '#')
//   ppu 32                 pixels per world unit for the sprites that follow (default 32)
//   palette                one colour per line until "end": a character, then #rrggbb, #rrggbbaa or clear
//     . clear
//     k #20161c
//   end
//   sprite hero            starts a sprite; names are letters, digits, '_' and '-', unique in the library
//   pivot 8 0              the pivot in pixels from the bottom-left corner, or "center" or "bottom"
//   ppu 16                 (optional) this sprite's own pixels per unit
//   frame                  one grid of palette characters per frame, top row first, until "end"
//     ..kk..
//   end
//
// A file may hold several palettes (they add up) and several sprites. Every frame of a sprite has the
// same size. A sprite with several frames is found as "name" (its first frame) and "name:N".

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Math.h"
#include "platform/render/Bitmap.h"

namespace dm {

struct IntRect {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const IntRect&) const = default;
};

struct Sprite {
    std::string name;                 // "hero", or "hero:1" for a later frame
    const Bitmap* texture = nullptr;  // the atlas page that holds the pixels
    IntRect rect;                     // where in the page, top-left origin
    Vec2 pivot;                       // pixels from the bottom-left corner
    float pixelsPerUnit = 32;

    int width() const { return rect.w; }
    int height() const { return rect.h; }
    // Size in world units.
    Vec2 size() const {
        return {static_cast<float>(rect.w) / pixelsPerUnit, static_cast<float>(rect.h) / pixelsPerUnit};
    }
    // The picture's corners in world units around the pivot, before the object's transform.
    Vec2 localMin() const { return Vec2{-pivot.x, -pivot.y} / pixelsPerUnit; }
    Vec2 localMax() const {
        return Vec2{static_cast<float>(rect.w) - pivot.x, static_cast<float>(rect.h) - pivot.y} /
               pixelsPerUnit;
    }
};

// Limits that keep a bad file from eating the machine.
struct SpriteLimits {
    static constexpr size_t kMaxFileBytes = 1 << 20;
    static constexpr int kMaxFrameSize = 256;  // pixels on either side
    static constexpr int kMaxFrames = 64;
    static constexpr int kMaxSpritesPerFile = 1024;
    static constexpr float kMaxPixelsPerUnit = 1024;
};

class SpriteLibrary {
public:
    static constexpr int kPageSize = 1024;

    SpriteLibrary() = default;
    SpriteLibrary(const SpriteLibrary&) = delete;
    SpriteLibrary& operator=(const SpriteLibrary&) = delete;

    // Reads every *.txt file of a folder in name order. Returns one "file:line: message" per bad file;
    // a bad file adds none of its sprites, the good ones still load.
    std::vector<std::string> LoadDirectory(const std::string& dir);
    // Reads one file's text; `path` is only used to name it in errors. Empty result: all went in.
    std::vector<std::string> LoadText(const std::string& path, std::string_view text);
    // Adds a picture made in code (a sprite for a test or a bench). False if too big or the name is taken.
    const Sprite* AddImage(const std::string& name, const Bitmap& pixels, Vec2 pivot, float pixelsPerUnit);

    // Null when there is no such sprite.
    const Sprite* Find(std::string_view name) const;
    const Sprite* Find(std::string_view name, int frame) const;
    int FrameCount(std::string_view name) const;
    size_t size() const { return sprites_.size(); }
    const std::vector<std::unique_ptr<Bitmap>>& pages() const { return pages_; }

private:
    struct Placed {
        const Bitmap* page;
        IntRect rect;
    };
    Placed Place(int w, int h);  // room in a page, with a one-pixel gutter
    const Sprite* Store(Sprite s);

    std::deque<Sprite> sprites_;  // deque: pointers stay valid as sprites are added
    std::map<std::string, size_t, std::less<>> byName_;
    std::map<std::string, int, std::less<>> frameCounts_;
    std::vector<std::unique_ptr<Bitmap>> pages_;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

}  // namespace dm
