/*
 * Opens the game window, draws bitmaps and rectangles in it, feeds its events to the input and
 * paces the frames. SdlWindowBackend owns the SDL window and renderer, and SdlDrawSurface borrows
 * that renderer and keeps a texture for each bitmap drawn. In a frame, PumpEvents handles the
 * window's own shortcuts and passes the other events on, the game draws on the surface, and
 * EndFrame saves a requested screenshot, presents, ages the textures and waits until the next
 * frame is due.
 */
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "platform/base/Log.h"
#include "platform/sdl/SdlInput.h"

namespace dm {

namespace {
// Goes through ToRgba8 so that a single channel is converted just as whole colours are.
Uint8 Byte(float v) {
    return ToRgba8({v, 0, 0, 0}).r;
}
}  // namespace

// ---- SdlDrawSurface -------------------------------------------------------------------------------

SdlDrawSurface::~SdlDrawSurface() {
    // Must run before the renderer is destroyed, as the renderer owns its textures.
    for (auto& [id, t] : textures_)
        SDL_DestroyTexture(t.tex);
}

int SdlDrawSurface::width() const {
    int w = 0, h = 0;
    // The output size is in pixels, which on a high-DPI display can exceed the window's size.
    SDL_GetRendererOutputSize(r_, &w, &h);
    return w;
}

int SdlDrawSurface::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r_, &w, &h);
    return h;
}

void SdlDrawSurface::SetViewport(IntRect r) {
    // Remembered because ReadPixels has to lift the viewport and put it back.
    vp_ = r;
    SDL_Rect rect{r.x, r.y, r.w, r.h};
    SDL_RenderSetViewport(r_, &rect);
}

void SdlDrawSurface::Clear(Color c) {
    SDL_SetRenderDrawColor(r_, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    // SDL clears the whole target here, whatever the viewport.
    SDL_RenderClear(r_);
}

void SdlDrawSurface::FillRect(RectF r, Color c) {
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    SDL_FRect rect{r.x, r.y, r.w, r.h};
    SDL_RenderFillRectF(r_, &rect);
}

// Finds or makes the texture for a bitmap. A changed version uploads the pixels again into the
// same texture, so a bitmap must keep its size for as long as it keeps its id. Returns null when
// SDL cannot make the texture, and drops the empty entry so that a later draw tries again.
SDL_Texture* SdlDrawSurface::TextureFor(const Bitmap& img) {
    Texture& t = textures_[img.id()];
    if (t.tex && t.version != img.version()) {
        SDL_UpdateTexture(t.tex, nullptr, img.data(), img.width() * 4);
        t.version = img.version();
    }
    if (!t.tex) {
        t.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.width(),
                                  img.height());
        if (!t.tex) {
            textures_.erase(img.id());
            return nullptr;
        }
        SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeNearest);  // crisp pixel art
        SDL_UpdateTexture(t.tex, nullptr, img.data(), img.width() * 4);
        t.version = img.version();
    }
    t.lastUsed = frame_;
    return t.tex;
}

void SdlDrawSurface::DrawImage(const Bitmap& img, IntRect src, const Quad& q) {
    if (img.empty() || src.w <= 0 || src.h <= 0) return;
    SDL_Texture* tex = TextureFor(img);
    if (!tex) return;
    // The tint stays on the texture, which all draws of this bitmap share, so it is set every
    // time, even for plain white.
    SDL_SetTextureColorMod(tex, Byte(q.tint.r), Byte(q.tint.g), Byte(q.tint.b));
    SDL_SetTextureAlphaMod(tex, Byte(q.tint.a));
    SDL_Rect s{src.x, src.y, src.w, src.h};
    SDL_FRect d{q.dst.x, q.dst.y, q.dst.w, q.dst.h};
    SDL_FPoint c{q.centre.x, q.centre.y};
    if (q.angle == 0 && !q.flipX && !q.flipY) {
        // The plain call: SDL's software renderer takes its exact scaler here, not the rotator.
        SDL_RenderCopyF(r_, tex, &s, &d);
        return;
    }
    int flip = (q.flipX ? SDL_FLIP_HORIZONTAL : 0) | (q.flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_RenderCopyExF(r_, tex, &s, &d, static_cast<double>(q.angle), &c, static_cast<SDL_RendererFlip>(flip));
}

void SdlDrawSurface::EndFrame() {
    ++frame_;
    // Ten seconds unused at 60 frames per second.
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A texture last used in frame 100 goes when the counter reaches 701.
        if (frame_ - it->second.lastUsed > 600) {
            SDL_DestroyTexture(it->second.tex);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

bool SdlDrawSurface::ReadPixels(Bitmap& out, std::string* error) {
    // With no rectangle given, SDL reads only the current viewport, so it is widened to the whole
    // output first.
    SDL_RenderSetViewport(r_, nullptr);
    Bitmap img(width(), height());
    int rc = SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_RGBA32, img.data(), img.width() * 4);
    SetViewport(vp_);
    if (rc != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    // The caller's bitmap is replaced only on success.
    out = std::move(img);
    return true;
}

// ---- the window ------------------------------------------------------------------------------

std::unique_ptr<SdlWindowBackend> SdlWindowBackend::Open(const WindowOptions& o, std::string* error) {
    // Builds the message before the half-made backend is destroyed, since the clean-up could
    // change SDL's last error.
    auto fail = [&](const std::string& what) -> std::unique_ptr<SdlWindowBackend> {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    SdlInput::ApplyHints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("cannot start SDL video");
    // From here on an early return is enough: the destructor undoes whatever has been set up so
    // far.
    std::unique_ptr<SdlWindowBackend> b(new SdlWindowBackend());
    // Without it SDL reports no controllers at all; the game still plays without them.
    b->controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!b->controllers_) Log::Warning(std::string("game controllers are not available: ") + SDL_GetError());
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    b->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::clamp(o.width, 160, 16384), std::clamp(o.height, 90, 16384), flags);
    if (!b->window_) return fail("cannot open a window");
    SDL_SetWindowMinimumSize(b->window_, 320, 180);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    Uint32 rflags =
        SDL_RENDERER_ACCELERATED | (o.vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u);
    b->renderer_ = SDL_CreateRenderer(b->window_, -1, rflags);
    // The software fallback comes without vsync, which leaves the pacing to CapFrameRate.
    if (!b->renderer_) b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!b->renderer_) return fail("cannot draw in the window");
    b->canvas_ = std::make_unique<SdlDrawSurface>(b->renderer_);
    b->shotDir_ = o.screenshotDir;
    if (b->shotDir_.empty()) {
        // SDL allocates this string, so it is copied and then given back with SDL_free.
        if (char* p = SDL_GetPrefPath("Dunmarrow", "Dunmarrow")) {
            b->shotDir_ = p;
            SDL_free(p);
        } else {
            b->shotDir_.assign(1, '.');  // the working folder
        }
    }
    b->lastFrame_ = SDL_GetPerformanceCounter();
    return b;
}

SdlWindowBackend::~SdlWindowBackend() {
    // The order matters: controllers close before their subsystem stops, textures go before the
    // renderer, and the renderer goes before the window.
    input_.reset();
    canvas_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindowBackend::ConnectInput(Input& input) {
    // Connect before the first PumpEvents: SDL announces controllers already plugged in through
    // queued events, and with no input in place these would be drained and the pads never opened.
    input_ = std::make_unique<SdlInput>(input);
}

void SdlWindowBackend::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A shortcut's key press stops here, but its repeats and its release still reach the input
        // and the listener.
        if (HandleEvent(e)) continue;
        if (input_) input_->HandleEvent(e);
        if (listener_) listener_(e);
    }
}

bool SdlWindowBackend::HandleEvent(const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
        quit_ = true;
        return true;
    }
    // Repeats are skipped, or holding F11 would keep flipping the window in and out of fullscreen.
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        SDL_Keycode k = e.key.keysym.sym;
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) {
            ToggleFullscreen();
            return true;
        }
        if (k == SDLK_F12) {
            char stamp[32];
            std::time_t now = std::time(nullptr);
            std::tm tm{};
            localtime_r(&now, &tm);
            std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
            std::string path =
                (std::filesystem::path(shotDir_) / ("screenshot-" + std::string(stamp) + ".png")).string();
            // Only queues the shot; the picture is taken in EndFrame, once the frame is fully
            // drawn.
            SaveScreenshot(path);
            return true;
        }
    }
    return false;
}

void SdlWindowBackend::SetIcon(const Bitmap& icon) {
    if (icon.empty()) return;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba8*>(icon.data()), icon.width(), icon.height(), 32,
                                           icon.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return;
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
}

void SdlWindowBackend::ToggleFullscreen() {
    SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool SdlWindowBackend::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

// Converts window units to output pixels: with an 800 wide window and 1600 pixels of output, x 100
// becomes 200. The lower bound of 1 avoids dividing by zero.
Vec2 SdlWindowBackend::WindowToOutput(Vec2 p) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    return {p.x * static_cast<float>(width()) / static_cast<float>(std::max(ww, 1)),
            p.y * static_cast<float>(height()) / static_cast<float>(std::max(wh, 1))};
}

// Goes the other way from WindowToOutput: the game's screen area comes in output pixels and its
// viewport leaves in window units, as mouse events use. With 1600 pixels over 800 units, an area
// at x 200 and 1200 wide becomes 100 and 600. The screen size itself stays in pixels.
WindowGeometry SdlWindowBackend::Geometry(IntRect screen) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    ww = std::max(ww, 1), wh = std::max(wh, 1);
    float sx = static_cast<float>(ww) / static_cast<float>(std::max(width(), 1));
    float sy = static_cast<float>(wh) / static_cast<float>(std::max(height(), 1));
    WindowGeometry g;
    g.windowWidth = ww;
    g.windowHeight = wh;
    g.viewport = {static_cast<float>(screen.x) * sx, static_cast<float>(screen.y) * sy,
                  static_cast<float>(screen.w) * sx, static_cast<float>(screen.h) * sy};
    g.screenWidth = screen.w;
    g.screenHeight = screen.h;
    return g;
}

// True means the request was accepted, not that a file exists. A second request in the same frame
// replaces the first. An empty path is refused because EndFrame takes it to mean that no shot is
// pending.
bool SdlWindowBackend::SaveScreenshot(const std::string& path, std::string* error) {
    if (path.empty()) {
        if (error) *error = "no file name for the screenshot";
        return false;
    }
    pendingShot_ = path;
    return true;
}

void SdlWindowBackend::EndFrame(int targetFrameRate) {
    if (!pendingShot_.empty()) {
        std::string path = std::move(pendingShot_), err;
        // A moved-from string may hold anything, so it is cleared; this also lets the listener
        // below ask for another shot.
        pendingShot_.clear();
        Bitmap shot;
        // Read before presenting, because the back buffer's contents are not dependable
        // afterwards.
        const bool saved = canvas_->ReadPixels(shot, &err) && shot.SavePng(path, &err);
        if (saved)
            Log::Info("screenshot saved: " + path);
        else
            Log::Warning("screenshot not saved: " + err);
        if (shotListener_) shotListener_(path, saved ? std::string() : (err.empty() ? "unknown error" : err));
    }
    SDL_RenderPresent(renderer_);
    canvas_->EndFrame();
    CapFrameRate(targetFrameRate);
}

void SdlWindowBackend::CapFrameRate(int fps) {
    // Vsync may be off or faster than the target: wait out the rest of the frame.
    const uint64_t freq = SDL_GetPerformanceFrequency();
    uint64_t now = SDL_GetPerformanceCounter();
    if (fps > 0) {
        const uint64_t period = freq / static_cast<uint64_t>(fps);
        // Counted from the previous due time, not from when that frame really ended, so small
        // delays do not add up.
        const uint64_t due = lastFrame_ + period;
        if (now < due) {
            uint64_t ms = (due - now) * 1000 / freq;
            // Sleeps a little short, as SDL_Delay may overrun, and spins for the rest: with 5.4 ms
            // left, ms is 5, it sleeps for 4 and spins for about 1.4.
            if (ms > 1) SDL_Delay(static_cast<Uint32>(ms - 1));
            while ((now = SDL_GetPerformanceCounter()) < due) {
            }
        }
        // After a long stall, start counting afresh rather than rushing to catch up.
        lastFrame_ = now - due < period ? due : now;
    } else {
        // No cap, but the time is kept current so that a cap set later starts from the latest
        // frame.
        lastFrame_ = now;
    }
}

}  // namespace dm
