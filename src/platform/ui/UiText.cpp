/*
 * Finds a font file, opens it through SDL_ttf at the pixel sizes labels need, and keeps the
 * rendered labels between frames. Render looks in the cache first; on a miss it goes through
 * available(), which starts the library, settles on a file and proves that it opens, then renders
 * with a font of the wanted size and converts the result. Lookups stamp an entry with the frame
 * counter that EndFrame advances, and the sweep there goes by that stamp. A failure in available()
 * sticks until SetFontFile clears it.
 */
#include "platform/ui/UiText.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <functional>

#include "platform/base/Log.h"

namespace dm {

struct UiFonts::OpenFonts {
    std::map<int, TTF_Font*> bySize;
    ~OpenFonts() { Close(); }
    void Close() {
        for (auto& [px, f] : bySize)
            TTF_CloseFont(f);
        bySize.clear();
    }
};

namespace {
// Labels not drawn for this many frames are let go; a clock that ticks each second keeps a few.
constexpr uint64_t kCacheFrames = 120;
// Beyond this the font library allocates glyphs the size of the screen for nothing.
constexpr int kMaxPixelSize = 512;

bool Readable(const std::string& path) {
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

// Opens a size on its first request and keeps it in the map, which then owns the handle. A failed
// open is not stored here, so another label of that size tries again.
TTF_Font* FontOfSize(std::map<int, TTF_Font*>& fonts, const std::string& path, int px) {
    if (auto it = fonts.find(px); it != fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), px);
    if (!f) {
        Log::Warning("UI text: cannot open \"" + path + "\" at " + std::to_string(px) +
                     " px: " + TTF_GetError());
        return nullptr;
    }
    fonts[px] = f;
    return f;
}

// The font library's rendering as a picture of our own, byte order R, G, B, A.
std::unique_ptr<Bitmap> ToBitmap(SDL_Surface* rendered) {
    SDL_Surface* s = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    if (!s) return nullptr;
    auto out = std::make_unique<Bitmap>(s->w, s->h);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        Rgba8* px = out->row(y);
        for (int x = 0; x < s->w; ++x)
            px[x] = {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return out;
}

}  // namespace

// Key and LabelKeyView both hash through here, so a lookup by view lands where the copied key was
// stored. A field added to the hash must also count in the equality, or equal keys could hash
// apart.
size_t UiFonts::KeyHash::operator()(const LabelKeyView& k) const {
    size_t h = std::hash<std::string_view>{}(k.text);
    auto mix = [&](uint64_t v) {
        h ^= std::hash<uint64_t>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    };
    mix(static_cast<uint64_t>(k.pixelSize));
    mix(k.rgba);
    mix(static_cast<uint64_t>(k.wrapWidth));
    mix(static_cast<uint64_t>(k.align));
    return h;
}

UiFonts::UiFonts() : fonts_(std::make_unique<OpenFonts>()) {}

UiFonts::~UiFonts() {
    // Fonts must be closed before TTF_Quit, which ends the library they belong to.
    cache_.clear();
    fonts_.reset();
    if (ttfReady_) TTF_Quit();
}

void UiFonts::SetFontFile(std::string path) {
    fonts_->Close();
    path_ = std::move(path);
    // Marking the search as done keeps available() from replacing this path; the sizes closed
    // above make it probe the new file.
    searched_ = true;
    failed_ = false;
    error_.clear();
}

std::string UiFonts::FindFontFile(const char* pattern) {
    // A configuration of our own, let go afterwards, rather than fontconfig's process-wide one.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return {};
    std::string file;
    if (FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern))) {
        FcConfigSubstitute(config, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pat, &result)) {
            FcChar8* f = nullptr;
            // The string behind f belongs to match, so it is copied before the pattern is
            // destroyed. The match is the nearest font installed, possibly of another family than
            // the one asked for.
            if (result == FcResultMatch && FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch && f)
                file = reinterpret_cast<const char*>(f);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pat);
    }
    FcConfigDestroy(config);
    return file;
}

void UiFonts::Fail(std::string message) {
    failed_ = true;
    error_ = std::move(message);
    Log::Error(error_);
}

bool UiFonts::available() {
    if (failed_) return false;
    if (!ttfReady_) {
        if (TTF_Init() != 0) {
            Fail(std::string("UI text: the font library did not start: ") + TTF_GetError());
            return false;
        }
        ttfReady_ = true;
    }
    if (!searched_) {
        searched_ = true;
        // Fonts do not come and go while the game runs; every world after the first skips the search.
        static std::string found;
        path_ = found;
        for (const char* p : {kPattern, "sans-serif:bold", "sans-serif"}) {
            if (!path_.empty() && Readable(path_)) break;
            path_ = FindFontFile(p);
            if (!path_.empty() && Readable(path_)) break;
            path_.clear();
        }
        found = path_;
        if (path_.empty()) {
            Fail(std::string("UI text: no font found (fontconfig has no match for \"") + kPattern +
                 "\" or sans-serif); install a TrueType font such as fonts-dejavu-core. Labels are not "
                 "drawn.");
            return false;
        }
    }
    // No open size means that this file is still unproven. The probe stays in the map as size 16,
    // so a 16 pixel label reuses it.
    if (fonts_->bySize.empty()) {
        TTF_Font* probe = TTF_OpenFont(path_.c_str(), 16);
        if (!probe) {
            Fail("UI text: cannot open the font file \"" + path_ + "\": " + TTF_GetError() +
                 ". Labels are not drawn.");
            return false;
        }
        fonts_->bySize[16] = probe;
    }
    return true;
}

const Bitmap* UiFonts::Render(const LabelKeyView& key) {
    // The low byte is alpha: 0xFFFFFF00 is fully transparent, so nothing is rendered or cached.
    if (key.text.empty() || key.pixelSize <= 0 || (key.rgba & 0xff) == 0) return nullptr;
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.lastUsed = frame_;
        return it->second.image.get();
    }
    if (!available()) return nullptr;
    // A failed render is remembered too, so it is not retried every frame.
    Entry& e = cache_.try_emplace(Key(key)).first->second;
    e.lastUsed = frame_;
    // A label asking for 600 pixels is rendered at 512 but stays cached under 600. On failure the
    // entry keeps its null image.
    TTF_Font* font = FontOfSize(fonts_->bySize, path_, std::min(key.pixelSize, kMaxPixelSize));
    if (!font) return nullptr;
    SDL_Color c{static_cast<Uint8>(key.rgba >> 24), static_cast<Uint8>(key.rgba >> 16),
                static_cast<Uint8>(key.rgba >> 8), static_cast<Uint8>(key.rgba)};
    // Alignment is state of the font, which labels of this size share, so it is set before each
    // render.
    TTF_SetFontWrappedAlign(font, key.align == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                  : key.align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                   : TTF_WRAPPED_ALIGN_LEFT);
    // Wrapping also honours "\n"; a width of 0 wraps only there. The font library wants the text
    // ended by a zero.
    std::string text(key.text);
    // A negative width is raised to 0, as the unsigned cast would make it enormous.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), c,
                                                    static_cast<Uint32>(std::max(0, key.wrapWidth)));
    ++renders_;
    if (!s) {
        Log::Warning(std::string("UI text: cannot render a label: ") + TTF_GetError());
        return nullptr;
    }
    e.image = ToBitmap(s);
    SDL_FreeSurface(s);
    return e.image.get();
}

void UiFonts::EndFrame() {
    ++frame_;
    // The sweep runs each 30th frame: a label last used at frame 10 survives frame 120 (age 110)
    // and goes at 150 (age 140).
    if (frame_ % 30 != 0) return;
    std::erase_if(cache_, [&](auto& kv) { return frame_ - kv.second.lastUsed > kCacheFrames; });
}

}  // namespace dm
