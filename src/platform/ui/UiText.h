#pragma once
// The UI font and the cache of rendered labels. The font is found through fontconfig (or set as a
// file); a missing font is reported once and labels then draw nothing.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace dm {

struct LabelKey {
    std::string text;
    int pixelSize = 0;
    uint32_t rgba = 0;  // 0xRRGGBBAA
    int wrapWidth = 0;  // pixels; 0 = no wrapping
    int align = 0;      // 0 left, 1 centre, 2 right (lines of wrapped text)
    bool operator==(const LabelKey&) const = default;
};

struct TextImage {
    SDL_Surface* surface = nullptr;
    uint64_t id = 0;
};

class UiFonts {
public:
    UiFonts();
    ~UiFonts();
    UiFonts(const UiFonts&) = delete;
    UiFonts& operator=(const UiFonts&) = delete;

    // The fontconfig pattern searched first (then plain sans-serif).
    static constexpr const char* kPattern = "DejaVu Sans:bold";

    // Uses this font file instead of searching; an unreadable file is reported like a missing font.
    void SetFontFile(std::string path);
    // Finds and opens the font on first use. False when there is none; the reason is in error().
    bool available();
    const std::string& fontPath() const { return path_; }
    const std::string& error() const { return error_; }

    // The rendered label, from the cache when it was rendered before; null when it cannot be drawn
    // (no font, empty text, a size the font library refuses).
    const TextImage* Render(const LabelKey& key);
    // Forgets labels not drawn for a while; called once per drawn frame.
    void EndFrame();
    size_t cachedCount() const { return cache_.size(); }
    uint64_t renderCount() const { return renders_; }  // labels rendered (not taken from the cache)

    // The font file fontconfig offers for a pattern, or empty.
    static std::string FindFontFile(const char* pattern);

private:
    struct KeyHash {
        size_t operator()(const LabelKey& k) const;
    };
    struct Entry {
        TextImage image;
        uint64_t lastUsed = 0;
    };
    TTF_Font* FontOfSize(int px);
    void Fail(std::string message);

    bool ttfReady_ = false;
    bool searched_ = false;
    bool failed_ = false;
    std::string path_;
    std::string error_;
    std::map<int, TTF_Font*> fonts_;
    std::unordered_map<LabelKey, Entry, KeyHash> cache_;
    uint64_t frame_ = 0;
    uint64_t nextId_ = 1;
    uint64_t renders_ = 0;
};

}  // namespace dm
