/*
 * Turns the world into one frame of back end calls. Components list themselves here when they join
 * the world's services; each frame Render picks the main camera, has Place convert every visible
 * sprite and source draw into a screen quad, sorts the quads by key and draws them, then runs the
 * overlays. Place depends on the view fields that Render sets just before. Components and sources
 * are held as plain pointers, so they must be taken off the lists before they die.
 */
#include "platform/render/RenderService.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

namespace dm {

namespace {

// Plain rectangles in the world are this picture, tinted.
const Bitmap& WhitePixel() {
    // One static picture keeps one id, so a back end can reuse its cached copy every frame.
    static const Bitmap img(1, 1, {255, 255, 255, 255});
    return img;
}

// Sorting order first, then the renderer's serial: one integer compare per pair.
uint64_t Key(int order, uint32_t serial) {
    // Flipping the sign bit makes signed orders sort correctly as unsigned: -1 becomes 0x7FFFFFFF,
    // 0 becomes 0x80000000. Within one order the lower serial is drawn first.
    return (static_cast<uint64_t>(static_cast<uint32_t>(order) ^ 0x80000000u) << 32) | serial;
}

// The letterbox around the screen, in black.
void ClearBars(DrawSurface& b, IntRect screen) {
    const auto f = [](int v) { return static_cast<float>(v); };
    const Color black{0, 0, 0, 1};
    const int right = screen.x + screen.w, bottom = screen.y + screen.h;
    // Top and bottom bars take the full width, side bars only the screen's height, so no pixel is
    // filled twice. Coordinates are the output's, so the viewport must be the whole output here.
    if (screen.y > 0) b.FillRect({0, 0, f(b.width()), f(screen.y)}, black);
    if (bottom < b.height()) b.FillRect({0, f(bottom), f(b.width()), f(b.height() - bottom)}, black);
    if (screen.x > 0) b.FillRect({0, f(screen.y), f(screen.x), f(screen.h)}, black);
    if (right < b.width()) b.FillRect({f(right), f(screen.y), f(b.width() - right), f(screen.h)}, black);
}

}  // namespace

// ---- components ------------------------------------------------------------------------------

Bounds2 SpriteRenderer::bounds() const {
    Vec3 p = object().position();
    if (!sprite) return {p.xy(), p.xy()};
    Vec2 lo = sprite->localMin(), hi = sprite->localMax();
    Bounds2 b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    // The bits of k pick the corner: k = 2 is low x, high y. All four are needed because rotation
    // can make any of them the extreme.
    for (int k = 0; k < 4; ++k) {
        Vec3 w = object().TransformPoint({(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, 0});
        b.min = {std::min(b.min.x, w.x), std::min(b.min.y, w.y)};
        b.max = {std::max(b.max.x, w.x), std::max(b.max.y, w.y)};
    }
    return b;
}

void SpriteRenderer::JoinServices() {
    world().Service<RenderService>().Register(*this);
}
void SpriteRenderer::LeaveServices() {
    if (auto* r = world().FindService<RenderService>()) r->Unregister(*this);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
    Vec3 c = object().position();
    // World units per pixel. At size 5 and 1280 x 720 it is 10 / 720, so the right edge, 640
    // pixels from the centre, lies about 8.89 units from the camera.
    float upp = 2.0f * orthographicSize / static_cast<float>(std::max(pixelHeight, 1));
    return {c.x + (s.x - static_cast<float>(pixelWidth) * 0.5f) * upp,
            c.y + (s.y - static_cast<float>(pixelHeight) * 0.5f) * upp, c.z + s.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 w) const {
    Vec3 c = object().position();
    // Without a view this is 0, and finite points all land on the screen's centre.
    float ppu = pixelsPerUnit();
    return {(w.x - c.x) * ppu + static_cast<float>(pixelWidth) * 0.5f,
            (w.y - c.y) * ppu + static_cast<float>(pixelHeight) * 0.5f, w.z - c.z};
}

Camera* Camera::main(World& w) {
    return w.Service<RenderService>().mainCamera();
}
Camera* Camera::main() {
    return World::Current() ? main(*World::Current()) : nullptr;
}
void Camera::JoinServices() {
    world().Service<RenderService>().Register(*this);
}
void Camera::LeaveServices() {
    if (auto* r = world().FindService<RenderService>()) r->Unregister(*this);
}

int Screen::width() {
    World* w = World::Current();
    return w ? w->Service<RenderService>().screenWidth() : 1280;
}
int Screen::height() {
    World* w = World::Current();
    return w ? w->Service<RenderService>().screenHeight() : 720;
}

// ---- the service -----------------------------------------------------------------------------

RenderService::RenderService(World& w) : world_(w), backend_(std::make_unique<NullBackend>()) {
    w.AddHook(this);
}

RenderService::~RenderService() {
    world_.RemoveHook(this);
    // Back to -1, which Register reads as not listed.
    for (auto* r : renderers_)
        r->slot_ = -1;
    for (auto* c : cameras_)
        c->slot_ = -1;
}

void RenderService::SetBackend(std::unique_ptr<RenderBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullBackend>();
    // The new output may differ in size; cameras should not wait for the next frame to learn it.
    UpdateCameras();
}

void RenderService::SetAspect(int w, int h) {
    // Zero or negative sides are ignored, since screenRect divides by them.
    if (w > 0 && h > 0) aspectW_ = w, aspectH_ = h;
    UpdateCameras();
}

IntRect RenderService::screenRect() const {
    // Cross products compare the shapes without fractions. A 1000 x 1000 output at 16:9 gives 9000
    // against 16000, so the height becomes 9000 / 16 = 562 and the top bar 219.
    const int ow = std::max(backend_->width(), 1), oh = std::max(backend_->height(), 1);
    // 64-bit products: a huge window must not overflow the comparison.
    const int64_t wide = static_cast<int64_t>(ow) * aspectH_, tall = static_cast<int64_t>(oh) * aspectW_;
    int w = ow, h = oh;
    if (wide > tall)
        w = std::max(1, static_cast<int>(tall / aspectH_));  // bars left and right
    else if (wide < tall)
        h = std::max(1, static_cast<int>(wide / aspectW_));  // bars above and below
    return {(ow - w) / 2, (oh - h) / 2, w, h};
}

Vec2 RenderService::OutputToScreen(Vec2 p) const {
    IntRect r = screenRect();
    // With the screen at y 219 and 562 high, output y 219 maps to 562 and 781 maps to 0. Points in
    // the bars fall outside the screen's range.
    return {p.x - static_cast<float>(r.x), static_cast<float>(r.h) - (p.y - static_cast<float>(r.y))};
}

int RenderService::AddOverlay(std::function<void(DrawSurface&)> draw, int order) {
    Overlay o{nextOverlay_++, order, std::move(draw), false};
    // Inserting now could reallocate overlays_ under the loop in Render.
    if (drawingOverlays_)
        addedWhileDrawing_.push_back(std::move(o));
    else
        InsertOverlay(std::move(o));
    return nextOverlay_ - 1;
}

void RenderService::InsertOverlay(Overlay o) {
    // upper_bound lands behind equal orders, which keeps them in the order added.
    auto at = std::upper_bound(overlays_.begin(), overlays_.end(), o.order,
                               [](int ord, const Overlay& x) { return ord < x.order; });
    overlays_.insert(at, std::move(o));
}

void RenderService::RemoveOverlay(int id) {
    // Erasing here would shift the list during Render's loop and could destroy the function now
    // running, so the entry is only marked.
    if (drawingOverlays_) {
        for (auto& o : overlays_)
            if (o.id == id) o.removed = true;
        std::erase_if(addedWhileDrawing_, [id](const Overlay& o) { return o.id == id; });
        return;
    }
    std::erase_if(overlays_, [id](const Overlay& o) { return o.id == id; });
}

void RenderService::AddSource(WorldDrawSource* s) {
    if (s && std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}
void RenderService::RemoveSource(WorldDrawSource* s) {
    std::erase(sources_, s);
}

void RenderService::Register(SpriteRenderer& r) {
    if (r.slot_ >= 0) return;
    // Given once and kept when the renderer leaves and returns, so it holds its place among equal
    // sorting orders.
    if (r.serial_ == 0) r.serial_ = nextSerial_++;
    r.slot_ = static_cast<int>(renderers_.size());
    renderers_.push_back(&r);
}

void RenderService::Unregister(SpriteRenderer& r) {
    if (r.slot_ < 0) return;
    auto i = static_cast<size_t>(r.slot_);
    // The last entry fills the gap; list order is free because Render sorts by key. If r is itself
    // the last, this writes its own slot, so the -1 must come afterwards.
    renderers_[i] = renderers_.back();
    renderers_[i]->slot_ = static_cast<int>(i);
    renderers_.pop_back();
    r.slot_ = -1;
}

void RenderService::Register(Camera& c) {
    if (c.slot_ >= 0) return;
    c.slot_ = static_cast<int>(cameras_.size());
    cameras_.push_back(&c);
    // Sized at once, so its conversions work before the next frame.
    IntRect s = screenRect();
    c.pixelWidth = s.w;
    c.pixelHeight = s.h;
}

void RenderService::Unregister(Camera& c) {
    if (c.slot_ < 0) return;
    // Keeps the order: the first camera enabled stays the main one.
    cameras_.erase(cameras_.begin() + c.slot_);
    for (size_t i = 0; i < cameras_.size(); ++i)
        cameras_[i]->slot_ = static_cast<int>(i);
    c.slot_ = -1;
}

Camera* RenderService::mainCamera() const {
    static const int kMainCameraTag = Tags::Id("MainCamera");  // asked every frame: by number
    for (auto* c : cameras_)
        if (c->object().tag.id() == kMainCameraTag) return c;
    return cameras_.empty() ? nullptr : cameras_.front();
}

void RenderService::UpdateCameras() {
    IntRect s = screenRect();
    for (auto* c : cameras_)
        c->pixelWidth = s.w, c->pixelHeight = s.h;
}

void RenderService::Place(uint64_t key, const Sprite* sprite, Vec2 pos, Vec2 ax, Vec2 ay, bool flipX,
                          bool flipY, Color color, Vec2 plainSize) {
    // ax, ay: where the picture's own x and y axes point in the world, scaled.
    float det = ax.x * ay.y - ax.y * ay.x;
    if (!(std::fabs(det) > 1e-12f)) return;  // seen edge-on, or not a number
    // Scale x of -2 gives ax (-2, 0) and a negative det; it becomes (2, 0) with flipX toggled, so
    // the angle is 0 and not 180.
    if (det < 0) ax = -ax, flipX = !flipX;   // a mirror: draw it as a flip about the pivot
    float sx = ax.Length(), sy = ay.Length();
    float theta = std::atan2(ax.y, ax.x) * kRadToDeg;
    if (std::fabs(theta) < 1e-3f) theta = 0;

    Vec2 lo, hi;
    if (sprite) {
        lo = sprite->localMin(), hi = sprite->localMax();
    } else {
        lo = plainSize * -0.5f, hi = plainSize * 0.5f;
    }
    // Mirrors the extent about the pivot: -1..3 becomes -3..1.
    if (flipX) std::swap(lo.x, hi.x), lo.x = -lo.x, hi.x = -hi.x;
    if (flipY) std::swap(lo.y, hi.y), lo.y = -lo.y, hi.y = -hi.y;

    // The pivot on screen (top-left origin, y down).
    const float px = (pos.x - camPos_.x) * k_ + vw_ * 0.5f, py = vh_ * 0.5f - (pos.y - camPos_.y) * k_;
    if (!std::isfinite(px) || !std::isfinite(py)) return;
    float left = px + lo.x * sx * k_, right = px + hi.x * sx * k_;
    float top = py - hi.y * sy * k_, bottom = py - lo.y * sy * k_;
    // Off screen: skip it (a circle around the pivot holds every turn of the picture).
    float reach = std::max(std::max(std::fabs(left - px), std::fabs(right - px)),
                           std::max(std::fabs(top - py), std::fabs(bottom - py))) *
                  1.4143f;
    // 1.4143 is just above the square root of 2, so the circle also covers the corners: edges up
    // to 10 pixels away give a reach of 14.143.
    if (px + reach < 0 || px - reach > vw_ || py + reach < 0 || py - reach > vh_ || !std::isfinite(reach))
        return;
    Quad q;
    if (theta == 0) {
        // Whole pixels: the same picture from every back end, and no shimmer as things move.
        left = std::round(left), right = std::round(right), top = std::round(top),
        bottom = std::round(bottom);
        // Edges at 10.2 and 10.4 both round to 10, leaving nothing to draw.
        if (right <= left || bottom <= top) return;
    }
    q.dst = {left, top, right - left, bottom - top};
    q.centre = {px - left, py - top};
    // theta runs counter-clockwise with y up, the quad's angle clockwise on screen.
    q.angle = -theta;
    q.flipX = flipX;
    q.flipY = flipY;
    q.tint = color;
    items_.push_back({key, sprite, q});
}

void RenderService::Render() {
    lastDrawCount_ = 0;
    UpdateCameras();
    // Cameras are updated before this return, so their sizes hold in a headless run too. Overlays
    // are not called then.
    if (!backend_->BeginFrame()) return;
    RenderBackend& b = *backend_;
    const IntRect screen = screenRect();
    Camera* cam = mainCamera();
    // Each pixel is filled once: an opaque background covers the screen, so only the bars are cleared.
    b.SetViewport({0, 0, b.width(), b.height()});
    // A translucent background is blended, so it needs black beneath it rather than the last
    // frame's pixels.
    if (cam && ToRgba8(cam->backgroundColor).a == 255)
        ClearBars(b, screen);
    else
        b.Clear({0, 0, 0, 1});
    b.SetViewport(screen);

    if (cam) {
        b.FillRect({0, 0, static_cast<float>(screen.w), static_cast<float>(screen.h)}, cam->backgroundColor);
        Vec3 cp = cam->object().position();
        camPos_ = cp.xy();
        vw_ = static_cast<float>(screen.w), vh_ = static_cast<float>(screen.h);
        k_ = cam->orthographicSize > 0 ? vh_ / (2.0f * cam->orthographicSize) : 0;

        items_.clear();
        if (k_ > 0 && std::isfinite(k_)) {
            for (SpriteRenderer* r : renderers_) {
                if (!r->sprite || r->color.a <= 0) continue;
                const SceneObject& o = r->object();
                Quat rot = o.rotation();
                Vec3 sc = o.lossyScale();
                // The axes turn in 3D and only x and y are kept: a 60 degree turn about y halves
                // the width, and at 90 degrees Place drops the sprite.
                Vec3 ax = rot * Vec3{sc.x, 0, 0}, ay = rot * Vec3{0, sc.y, 0};
                Place(Key(r->sortingOrder, r->serial_), r->sprite, o.position().xy(), ax.xy(), ay.xy(),
                      r->flipX, r->flipY, r->color, {});
            }
            extra_.clear();
            for (auto* s : sources_)
                s->CollectDraws(extra_);
            // Starts past the serials given to renderers, so at equal order source draws come on
            // top, in the order collected. The member itself is not advanced.
            uint32_t serial = nextSerial_;
            for (const WorldDraw& d : extra_) {
                float rad = d.angle * kDegToRad, c = std::cos(rad), s = std::sin(rad);
                Place(Key(d.sortingOrder, serial++), d.sprite, d.position, Vec2{c, s} * d.scale.x,
                      Vec2{-s, c} * d.scale.y, false, false, d.color, d.size);
            }
        }
        order_.resize(items_.size());
        for (size_t i = 0; i < items_.size(); ++i)
            order_[i] = {items_[i].key, static_cast<uint32_t>(i)};
        // Sorts small key and index pairs instead of whole items; equal keys fall back to the
        // index, so the result is repeatable.
        std::sort(order_.begin(), order_.end());
        for (const auto& [key, i] : order_) {
            const Item& it = items_[i];
            if (it.sprite)
                b.DrawSprite(*it.sprite, it.quad);
            else
                b.DrawImage(WhitePixel(), {0, 0, 1, 1}, it.quad);
        }
        lastDrawCount_ = items_.size();
    }
    // An overlay may add or remove overlays while it draws; added ones start next frame.
    drawingOverlays_ = true;
    for (auto& o : overlays_) {
        if (o.removed) continue;
        // Set again for each overlay, as the one before may have changed it.
        b.SetViewport(screen);
        o.draw(b);
    }
    // From here overlays_ may change again: marked entries go first, then the waiting ones are
    // placed by order.
    drawingOverlays_ = false;
    std::erase_if(overlays_, [](const Overlay& o) { return o.removed; });
    for (auto& o : addedWhileDrawing_)
        InsertOverlay(std::move(o));
    addedWhileDrawing_.clear();
    b.EndFrame(world_.time().targetFrameRate);
}

}  // namespace dm
