#pragma once
// Drawing through SDL_Renderer: the window back end, and SdlDrawSurface, which draws with any SDL_Renderer
// (a window's, or SDL's software renderer on a surface, as the tests do). The window hands its input
// events to the engine's Input through an adapter (SdlInput). This header names SDL's types without
// including SDL, so that the app that opens the window needs no SDL headers.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/input/Input.h"
#include "platform/render/Render.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;
union SDL_Event;

namespace dm {

class SdlInput;

class SdlDrawSurface final : public DrawSurface {
public:
    explicit SdlDrawSurface(SDL_Renderer* r) : r_(r) {}
    ~SdlDrawSurface() override;
    SdlDrawSurface(const SdlDrawSurface&) = delete;
    SdlDrawSurface& operator=(const SdlDrawSurface&) = delete;

    int width() const override;
    int height() const override;
    void SetViewport(IntRect r) override;
    IntRect viewport() const override { return vp_; }
    void Clear(Color c) override;
    void FillRect(RectF r, Color c) override;
    void DrawImage(const Bitmap& img, IntRect src, const Quad& q) override;
    // Lets go of textures of pictures not drawn for a while (text that changed, pictures gone).
    void EndFrame();
    // The whole output as a picture.
    bool ReadPixels(Bitmap& out, std::string* error);

private:
    struct Texture {
        SDL_Texture* tex = nullptr;
        uint32_t version = 0;
        uint64_t lastUsed = 0;
    };
    SDL_Texture* TextureFor(const Bitmap& img);

    SDL_Renderer* r_;
    IntRect vp_{0, 0, 0, 0};
    std::unordered_map<uint64_t, Texture> textures_;
    uint64_t frame_ = 0;
};

struct WindowOptions {
    std::string title = "Dunmarrow";
    int width = 1280, height = 720;  // in screen points; a high-DPI screen gives more pixels
    bool fullscreen = false;
    bool vsync = true;
    std::string screenshotDir;  // empty: the user's data folder
};

class SdlWindowBackend final : public RenderBackend {
public:
    // Null, with a message, when SDL cannot open a window.
    static std::unique_ptr<SdlWindowBackend> Open(const WindowOptions& options, std::string* error = nullptr);
    ~SdlWindowBackend() override;
    SdlWindowBackend(const SdlWindowBackend&) = delete;
    SdlWindowBackend& operator=(const SdlWindowBackend&) = delete;

    // Reads SDL's events. Quit, Alt+Enter and F11 (fullscreen) and F12 (screenshot) are handled here;
    // everything else goes to the connected input, and then to the listener.
    void PumpEvents();
    bool HandleEvent(const SDL_Event& e);  // true when used here
    void ConnectInput(Input& input);
    void SetEventListener(std::function<void(const SDL_Event&)> listener) { listener_ = std::move(listener); }
    bool quitRequested() const { return quit_; }
    void ToggleFullscreen();
    bool fullscreen() const;
    // Window points (mouse positions) to output pixels, for high-DPI screens.
    Vec2 WindowToOutput(Vec2 point) const;
    // How the window's points map to the game's screen, which the renderer puts at `screen` in the
    // output (letterboxed).
    WindowGeometry Geometry(IntRect screen) const;
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    // Where F12 screenshots go.
    const std::string& screenshotDir() const { return shotDir_; }
    // Told of every screenshot once it is written (error empty) or has failed.
    void SetScreenshotListener(std::function<void(const std::string& path, const std::string& error)> fn) {
        shotListener_ = std::move(fn);
    }
    // The picture the desktop shows for the window (RGBA).
    void SetIcon(const Bitmap& icon);

    int width() const override { return canvas_->width(); }
    int height() const override { return canvas_->height(); }
    void SetViewport(IntRect r) override { canvas_->SetViewport(r); }
    IntRect viewport() const override { return canvas_->viewport(); }
    void Clear(Color c) override { canvas_->Clear(c); }
    void FillRect(RectF r, Color c) override { canvas_->FillRect(r, c); }
    void DrawImage(const Bitmap& img, IntRect src, const Quad& q) override {
        canvas_->DrawImage(img, src, q);
    }
    bool BeginFrame() override { return true; }
    void EndFrame(int targetFrameRate) override;
    // Taken at the end of the next frame, before it is shown; the result goes to the log.
    bool SaveScreenshot(const std::string& path, std::string* error = nullptr) override;

private:
    SdlWindowBackend() = default;
    void CapFrameRate(int fps);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlDrawSurface> canvas_;
    std::unique_ptr<SdlInput> input_;
    std::function<void(const SDL_Event&)> listener_;
    std::string shotDir_;
    std::string pendingShot_;
    std::function<void(const std::string&, const std::string&)> shotListener_;
    bool quit_ = false;
    bool controllers_ = false;  // SDL's controller support started
    uint64_t lastFrame_ = 0;
};

}  // namespace dm
