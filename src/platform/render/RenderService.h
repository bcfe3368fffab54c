#pragma once
// Draws a world each frame (FramePhase::Render): the main camera's view of the sprite renderers and of
// other world drawers (particles), back to front by sorting order, letterboxed to the game's aspect;
// then the overlay drawers (the UI), in screen space, on top.
//
//   auto& r = world.Service<RenderService>();
//   r.SetBackend(std::make_unique<SoftwareBackend>(1280, 720));   // headless until a back end is set
//   int id = r.AddOverlay([](DrawSurface& c) { c.FillRect({10, 10, 100, 20}, {1, 0, 0, 1}); });
//   world.StepFixed();
//   r.backend().SaveScreenshot("shot.png");

#include <functional>
#include <memory>
#include <vector>

#include "platform/render/Render.h"
#include "platform/scene/World.h"

namespace dm {

class SpriteRenderer;
class Camera;

// A quad placed in the world by something other than a sprite renderer.
struct WorldDraw {
    int sortingOrder = 0;
    const Sprite* sprite = nullptr;  // null: a plain rectangle of `size`, centred on `position`
    Vec2 position;                   // where the sprite's pivot goes
    Vec2 scale{1, 1};                // negative mirrors
    float angle = 0;                 // degrees, counter-clockwise in the world
    Color color = Color::White();
    Vec2 size{1, 1};  // world size of a plain rectangle
};

class WorldDrawSource {
public:
    virtual ~WorldDrawSource() = default;
    virtual void CollectDraws(std::vector<WorldDraw>& out) = 0;
};

class RenderService final : public WorldService, public FrameHook {
public:
    explicit RenderService(World& w);
    ~RenderService() override;
    RenderService(const RenderService&) = delete;
    RenderService& operator=(const RenderService&) = delete;

    // Null puts back the headless back end.
    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend& backend() { return *backend_; }

    // The game's shape; the screen is the largest such rectangle centred in the output.
    void SetAspect(int w, int h);
    IntRect screenRect() const;
    int screenWidth() const { return screenRect().w; }
    int screenHeight() const { return screenRect().h; }
    // An output pixel (top-left origin, y down; e.g. a mouse position) as a screen point (bottom-left, y up).
    Vec2 OutputToScreen(Vec2 outputPixel) const;

    // Called every frame after the world, in `order` and then in the order added. Drawn in screen space:
    // the canvas's viewport is the game screen, origin top-left.
    int AddOverlay(std::function<void(DrawSurface&)> draw, int order = 0);
    void RemoveOverlay(int id);
    void AddSource(WorldDrawSource* source);
    void RemoveSource(WorldDrawSource* source);

    void Render();
    void RunPhase(FramePhase phase) override {
        if (phase == FramePhase::Render) Render();
    }
    size_t lastDrawCount() const { return lastDrawCount_; }
    Camera* mainCamera() const;

private:
    friend class SpriteRenderer;
    friend class Camera;
    struct Item {
        uint64_t key;
        const Sprite* sprite;
        Quad quad;
    };
    struct Overlay {
        int id, order;
        std::function<void(DrawSurface&)> draw;
        bool removed = false;  // removed while the overlays were being drawn
    };
    void Register(SpriteRenderer& r);
    void Unregister(SpriteRenderer& r);
    void Register(Camera& c);
    void Unregister(Camera& c);
    void UpdateCameras();
    void Place(uint64_t key, const Sprite* sprite, Vec2 pos, Vec2 ax, Vec2 ay, bool flipX, bool flipY,
               Color c, Vec2 plainSize);

    World& world_;
    std::unique_ptr<RenderBackend> backend_;
    int aspectW_ = 16, aspectH_ = 9;
    std::vector<SpriteRenderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<WorldDrawSource*> sources_;
    std::vector<Overlay> overlays_;
    int nextOverlay_ = 1;
    bool drawingOverlays_ = false;
    std::vector<Overlay> addedWhileDrawing_;
    void InsertOverlay(Overlay o);
    uint32_t nextSerial_ = 1;
    size_t lastDrawCount_ = 0;

    // Per-frame scratch, kept to avoid allocating every frame.
    std::vector<Item> items_;
    std::vector<std::pair<uint64_t, uint32_t>> order_;
    std::vector<WorldDraw> extra_;
    // The view of the frame being drawn.
    Vec2 camPos_;
    float k_ = 1;  // pixels per world unit
    float vw_ = 0, vh_ = 0;
};

// The game's screen size in pixels, for the world in World::Current() (1280 x 720 without one).
struct Screen {
    static int width();
    static int height();
};

}  // namespace dm
