#pragma once
// The drawing seam between the engine and a back end. The render service draws the world's sprites
// through it, and overlay drawers (the UI) draw on top through the same calls.
//
// Coordinates are pixels of the current viewport: origin at its top-left corner, y down. Everything
// outside the viewport is clipped. Pictures are sampled nearest-neighbour, so pixel art stays crisp.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Math.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Sprite.h"

namespace dm {

struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
};

// One textured quad.
struct Quad {
    RectF dst;                          // where, before rotation
    float angle = 0;                    // degrees, clockwise on screen, about `centre`
    Vec2 centre;                        // relative to dst's top-left corner
    bool flipX = false, flipY = false;  // mirror the picture inside dst
    Color tint = Color::White();        // multiplies the picture, alpha included
};

class DrawSurface {
public:
    virtual ~DrawSurface() = default;
    // Size of the whole output in pixels (window drawable or off-screen surface).
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The part of the output that later calls draw into; the whole output by default.
    virtual void SetViewport(IntRect r) = 0;
    virtual IntRect viewport() const = 0;
    // Fills the whole output, viewport or not.
    virtual void Clear(Color c) = 0;
    // A rectangle blended over what is there.
    virtual void FillRect(RectF r, Color c) = 0;
    // Part of a picture (a sprite in its atlas page, a text surface) blended over what is there.
    // Back ends keep their own copy of each picture by its id and version.
    virtual void DrawImage(const Bitmap& img, IntRect src, const Quad& q) = 0;

    void DrawSprite(const Sprite& s, const Quad& q) {
        if (s.texture) DrawImage(*s.texture, s.rect, q);
    }
};

class RenderBackend : public DrawSurface {
public:
    // False when nothing is drawn this frame (headless): the render service then skips its work.
    virtual bool BeginFrame() = 0;
    // Shows the frame; a window waits here to hold the target frame rate (0: no cap).
    virtual void EndFrame(int targetFrameRate) = 0;
    // Writes the last finished frame as PNG. A window takes it at the end of the next frame.
    virtual bool SaveScreenshot(const std::string& path, std::string* error = nullptr) = 0;
};

// Headless: a size for the camera's arithmetic, and nothing drawn.
class NullBackend final : public RenderBackend {
public:
    explicit NullBackend(int w = 1280, int h = 720) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    void SetViewport(IntRect r) override { vp_ = r; }
    IntRect viewport() const override { return vp_; }
    void Clear(Color) override {}
    void FillRect(RectF, Color) override {}
    void DrawImage(const Bitmap&, IntRect, const Quad&) override {}
    bool BeginFrame() override { return false; }
    void EndFrame(int) override {}
    bool SaveScreenshot(const std::string&, std::string* error) override {
        if (error) *error = "no picture in a headless run";
        return false;
    }

private:
    int w_, h_;
    IntRect vp_{0, 0, 0, 0};
};

// Off-screen: draws in software into an RGBA picture; the same pixels the window shows.
class SoftwareBackend final : public RenderBackend {
public:
    SoftwareBackend(int w, int h);
    void Resize(int w, int h);
    int width() const override { return frame_.width(); }
    int height() const override { return frame_.height(); }
    void SetViewport(IntRect r) override;
    IntRect viewport() const override { return vp_; }
    void Clear(Color c) override;
    void FillRect(RectF r, Color c) override;
    void DrawImage(const Bitmap& img, IntRect src, const Quad& q) override;
    bool BeginFrame() override { return true; }
    void EndFrame(int) override {}
    bool SaveScreenshot(const std::string& path, std::string* error = nullptr) override {
        return frame_.SavePng(path, error);
    }
    const Bitmap& frame() const { return frame_; }

private:
    void DrawAxisAligned(const Bitmap& img, IntRect src, const Quad& q);
    void DrawRotated(const Bitmap& img, IntRect src, const Quad& q);

    Bitmap frame_;
    IntRect vp_;
    std::vector<int> columns_;   // source column for each output column of a quad
    std::vector<Rgba8> rowBuf_;  // one source row laid out at the output's size
};

// 0..1 colour to bytes, rounded; out of range (or not a number) is clamped.
inline Rgba8 ToRgba8(Color c) {
    auto b = [](float v) -> uint8_t {
        if (!(v > 0)) return 0;
        if (v >= 1) return 255;
        return static_cast<uint8_t>(v * 255.0f + 0.5f);
    };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

}  // namespace dm
