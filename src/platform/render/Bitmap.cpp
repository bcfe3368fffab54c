/*
 * Builds, copies and moves pictures, and carries them to and from PNG files through SDL surfaces.
 * Copying makes a new identity, while moving hands the old one on, so a texture cached by id and
 * version stays matched to its pixels.
 */
#include "platform/render/Bitmap.h"

#include <SDL.h>
#include <SDL_image.h>

namespace dm {

// Negative sizes become 0: (-3, 4) gives width 0, height 4 and no pixels. The pixel count reads w_
// and h_, so they must be declared before pixels_.
Bitmap::Bitmap(int width, int height, Rgba8 fill)
    : w_(width > 0 ? width : 0),
      h_(height > 0 ? height : 0),
      pixels_(static_cast<size_t>(w_) * static_cast<size_t>(h_), fill),
      id_(NextId()) {}

Bitmap& Bitmap::operator=(const Bitmap& o) {
    if (this != &o) {
        w_ = o.w_;
        h_ = o.h_;
        pixels_ = o.pixels_;
        // The old id stands for the overwritten pixels; under a new one the version can restart at
        // 0.
        id_ = NextId();
        version_ = 0;
    }
    return *this;
}

Bitmap::Bitmap(Bitmap&& o) noexcept
    : w_(o.w_), h_(o.h_), pixels_(std::move(o.pixels_)), id_(o.id_), version_(o.version_) {
    // The husk left behind must not alias the picture in a texture cache.
    o.w_ = o.h_ = 0;
    o.pixels_.clear();
    o.id_ = NextId();
}

Bitmap& Bitmap::operator=(Bitmap&& o) noexcept {
    if (this != &o) {
        w_ = o.w_;
        h_ = o.h_;
        pixels_ = std::move(o.pixels_);
        id_ = o.id_;
        version_ = o.version_;
        o.w_ = o.h_ = 0;
        o.pixels_.clear();
        o.id_ = NextId();
    }
    return *this;
}

bool Bitmap::SavePng(const std::string& path, std::string* error) const {
    if (empty()) {
        if (error) *error = "cannot save an empty picture";
        return false;
    }
    // The surface borrows pixels_ without copying, so freeing it leaves the bitmap's memory alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba8*>(pixels_.data()), w_, h_, 32,
                                                        w_ * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        if (error) *error = SDL_GetError();
        return false;
    }
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        if (error) *error = path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

bool Bitmap::LoadPng(const std::string& path, Bitmap& out, std::string* error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        if (error) *error = path + ": " + IMG_GetError();
        return false;
    }
    // Whatever format the file has, this gives the byte order of Rgba8.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        if (error) *error = path + ": " + SDL_GetError();
        return false;
    }
    Bitmap img(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // Row by row, because the surface's pitch may be larger than width times 4.
    for (int y = 0; y < rgba->h; ++y) {
        const auto* src =
            reinterpret_cast<const Rgba8*>(static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch);
        std::copy(src, src + rgba->w, img.row(y));
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    // Written only on success; a failed load leaves out as it was.
    out = std::move(img);
    return true;
}

}  // namespace dm
