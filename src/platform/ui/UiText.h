#pragma once
// The UI font and the cache of rendered labels. The font is found through fontconfig (or set as a
// file); a missing font is reported once and labels then draw nothing. Labels come back as pictures
// (Bitmap), so that every back end draws them like any other picture.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/render/Bitmap.h"

namespace dm {

// What a label is rendered from. The text is only looked at: finding a label in the cache copies
// nothing.
struct LabelKeyView {
    std::string_view text;
    int pixelSize = 0;
    uint32_t rgba = 0;  // 0xRRGGBBAA
    int wrapWidth = 0;  // pixels; 0 = no wrapping
    int align = 0;      // 0 left, 1 centre, 2 right (lines of wrapped text)
    bool operator==(const LabelKeyView&) const = default;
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

    // The rendered label (RGBA, in the label's colour), from the cache when it was rendered before;
    // null when it cannot be drawn (no font, empty text, a size the font library refuses). It stays
    // valid until EndFrame lets it go, after it has not been asked for a while.
    const Bitmap* Render(const LabelKeyView& key);
    // Forgets labels not drawn for a while; called once per drawn frame.
    void EndFrame();
    size_t cachedCount() const { return cache_.size(); }
    uint64_t renderCount() const { return renders_; }  // labels rendered (not taken from the cache)

    // The font file fontconfig offers for a pattern, or empty.
    static std::string FindFontFile(const char* pattern);

private:
    struct Key {
        std::string text;
        int pixelSize, wrapWidth, align;
        uint32_t rgba;
        explicit Key(const LabelKeyView& k)
            : text(k.text), pixelSize(k.pixelSize), wrapWidth(k.wrapWidth), align(k.align), rgba(k.rgba) {}
        LabelKeyView view() const { return {text, pixelSize, rgba, wrapWidth, align}; }
    };
    // Looked up by view, kept by copy.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(const LabelKeyView& k) const;
        size_t operator()(const Key& k) const { return (*this)(k.view()); }
    };
    struct KeyEqual {
        using is_transparent = void;
        static LabelKeyView View(const LabelKeyView& k) { return k; }
        static LabelKeyView View(const Key& k) { return k.view(); }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return View(a) == View(b);
        }
    };
    struct Entry {
        std::unique_ptr<Bitmap> image;  // null: it could not be rendered
        uint64_t lastUsed = 0;
    };
    struct OpenFonts;  // the font library's fonts, by pixel size
    void Fail(std::string message);

    bool ttfReady_ = false;
    bool searched_ = false;
    bool failed_ = false;
    std::string path_;
    std::string error_;
    std::unique_ptr<OpenFonts> fonts_;
    std::unordered_map<Key, Entry, KeyHash, KeyEqual> cache_;
    uint64_t frame_ = 0;
    uint64_t renders_ = 0;
};

}  // namespace dm
