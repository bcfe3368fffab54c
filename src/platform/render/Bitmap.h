#pragma once
// An RGBA picture in memory: sprite atlas pages, text surfaces of the UI, screenshots.
// Pixels are bytes R, G, B, A in memory order (SDL_PIXELFORMAT_RGBA32), rows top to bottom.

#include <cstdint>
#include <string>
#include <vector>

namespace dm {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba8&) const = default;
};

class Bitmap {
public:
    Bitmap() : id_(NextId()) {}
    Bitmap(int width, int height, Rgba8 fill = {});
    // A copy is a different picture as far as the back ends' texture caches go.
    Bitmap(const Bitmap& o) : w_(o.w_), h_(o.h_), pixels_(o.pixels_), id_(NextId()) {}
    Bitmap& operator=(const Bitmap& o);
    Bitmap(Bitmap&& o) noexcept;
    Bitmap& operator=(Bitmap&& o) noexcept;

    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return w_ == 0 || h_ == 0; }
    Rgba8 At(int x, int y) const { return pixels_[Index(x, y)]; }
    void Set(int x, int y, Rgba8 c) { pixels_[Index(x, y)] = c; }
    Rgba8* data() { return pixels_.data(); }
    const Rgba8* data() const { return pixels_.data(); }
    Rgba8* row(int y) { return pixels_.data() + Index(0, y); }
    const Rgba8* row(int y) const { return pixels_.data() + Index(0, y); }

    // Identity for texture caches: changes only when the picture is replaced; version on each edit.
    uint64_t id() const { return id_; }
    uint32_t version() const { return version_; }
    void MarkChanged() { ++version_; }

    // PNG through SDL2_image. False with a message on failure.
    bool SavePng(const std::string& path, std::string* error = nullptr) const;
    static bool LoadPng(const std::string& path, Bitmap& out, std::string* error = nullptr);

private:
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x);
    }
    static uint64_t NextId() {
        static uint64_t next = 1;
        return next++;
    }

    int w_ = 0, h_ = 0;
    std::vector<Rgba8> pixels_;
    uint64_t id_;
    uint32_t version_ = 0;
};

}  // namespace dm
