#include "platform/ui/Ui.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/EventSystem.h"
#include "platform/ui/UiText.h"

namespace dm {

namespace {

Color Mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

uint32_t ToRgba8(Color c) {
    auto q = [](float v) { return static_cast<uint32_t>(std::lround(mathf::Clamp01(v) * 255.0f)); };
    return q(c.r) << 24 | q(c.g) << 16 | q(c.b) << 8 | q(c.a);
}

}  // namespace

// A node's place during layout: its rect in its parent's layout space, the mapping of that space to
// canvas units (local scales about the pivots), and the clip inherited from scroll views.
struct UiSystem::Frame {
    Rect layout;
    Vec2 pivot;  // in layout space
    float sx = 1, sy = 1, ox = 0, oy = 0;
    Rect clip;  // screen pixels
    float rotation = 0;
    float scale = 1;  // canvas scale factor
    float screenH = 0;
    Canvas* canvas = nullptr;

    Vec2 MapPoint(Vec2 p) const { return {sx * p.x + ox, sy * p.y + oy}; }
    Rect CanvasRect() const {
        Vec2 a = MapPoint({layout.x, layout.y}), b = MapPoint({layout.xMax(), layout.yMax()});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    }
    Vec2 ToScreen(Vec2 c) const { return {c.x * scale, screenH - c.y * scale}; }
    Rect ScreenRect() const {
        Rect r = CanvasRect();
        return {r.x * scale, screenH - r.yMax() * scale, r.w * scale, r.h * scale};
    }
};

namespace {

UiSystem::Frame RootFrame(Canvas& c, int screenW, int screenH);

}  // namespace

// ---- layout components -------------------------------------------------------------------------

void RectTransform::SetSize(Vec2 s) {
    Vec2 parentSize;
    if (SceneObject* p = object().parent())
        parentSize = world().Service<UiSystem>().LayoutSizeOf(*p).value_or(Vec2{});
    sizeDelta = {s.x - (anchorMax.x - anchorMin.x) * parentSize.x,
                 s.y - (anchorMax.y - anchorMin.y) * parentSize.y};
}

float Canvas::scaleFactor() const {
    UiSystem& ui = world().Service<UiSystem>();
    float w = static_cast<float>(ui.screenWidth()), h = static_cast<float>(ui.screenHeight());
    float s = 1;
    if (scaleMode == ScaleMode::ConstantPixelSize) {
        s = constantScaleFactor;
    } else if (referenceResolution.x > 0 && referenceResolution.y > 0 && w > 0 && h > 0) {
        float kw = w / referenceResolution.x, kh = h / referenceResolution.y;
        switch (screenMatchMode) {
            case ScreenMatchMode::MatchWidthOrHeight: {
                float m = mathf::Clamp01(matchWidthOrHeight);
                s = std::exp2(std::log2(kw) * (1 - m) + std::log2(kh) * m);
                break;
            }
            case ScreenMatchMode::Expand:
                s = std::min(kw, kh);
                break;
            case ScreenMatchMode::Shrink:
                s = std::max(kw, kh);
                break;
        }
    }
    return s > 0 && std::isfinite(s) ? s : 1;
}

Vec2 Canvas::canvasSize() const {
    UiSystem& ui = world().Service<UiSystem>();
    float s = scaleFactor();
    return {static_cast<float>(ui.screenWidth()) / s, static_cast<float>(ui.screenHeight()) / s};
}

Canvas* Canvas::RootOf(const SceneObject& obj) {
    Canvas* found = nullptr;
    for (const SceneObject* o = &obj; o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) found = c;
    return found;
}

void Canvas::Awake() {
    world().Service<EventSystem>();
}

void Canvas::OnEnable() {
    auto& list = world().Service<UiSystem>().canvases_;
    if (std::find(list.begin(), list.end(), this) == list.end()) list.emplace_back(this);
}

void Canvas::OnDisable() {
    auto& list = world().Service<UiSystem>().canvases_;
    std::erase_if(list, [&](const Ref<Canvas>& r) { return r.get() == this || !r; });
}

void VirtualFingerTarget::OnEnable() {
    auto& list = world().Service<UiSystem>().targets_;
    if (std::find(list.begin(), list.end(), this) == list.end()) list.emplace_back(this);
}

void VirtualFingerTarget::OnDisable() {
    auto& list = world().Service<UiSystem>().targets_;
    std::erase_if(list, [&](const Ref<VirtualFingerTarget>& r) { return r.get() == this || !r; });
}

void Image::SetNativeSize() {
    if (!sprite) return;
    auto size = world().Service<UiSystem>().SpriteNativeSize(sprite);
    if (!size) return;
    if (auto* rt = object().GetComponent<RectTransform>()) rt->SetSize(*size);
}

// ---- click bindings and buttons ----------------------------------------------------------------

ClickEvent::Id ClickEvent::Add(std::function<void()> fn, const void* owner) {
    static Id next = 1;
    bindings_.push_back({next, owner, std::move(fn)});
    return next++;
}

bool ClickEvent::Remove(Id id) {
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (bindings_[i].id == id && !bindings_[i].removed) {
            if (invoking_ > 0)
                bindings_[i].removed = true;
            else
                bindings_.erase(bindings_.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    return false;
}

size_t ClickEvent::RemoveOwnedBy(const void* owner) {
    size_t n = 0;
    for (auto& b : bindings_)
        if (!b.removed && b.owner == owner && owner) {
            b.removed = true;
            ++n;
        }
    if (invoking_ == 0) std::erase_if(bindings_, [](const Binding& b) { return b.removed; });
    return n;
}

void ClickEvent::Clear() {
    for (auto& b : bindings_)
        b.removed = true;
    if (invoking_ == 0) bindings_.clear();
}

void ClickEvent::Invoke() {
    ++invoking_;
    for (size_t i = 0, n = bindings_.size(); i < n; ++i)
        if (!bindings_[i].removed) {
            auto fn = bindings_[i].fn;  // the list may grow during the call
            if (fn) fn();
        }
    if (--invoking_ == 0) std::erase_if(bindings_, [](const Binding& b) { return b.removed; });
}

size_t ClickEvent::size() const {
    return static_cast<size_t>(
        std::count_if(bindings_.begin(), bindings_.end(), [](auto& b) { return !b.removed; }));
}

Color Button::CurrentTint() const {
    if (!interactable) return disabledColor;
    return pressed() ? pressedColor : normalColor;
}

void Button::OnPointerDown(const PointerEventData&) {
    if (interactable) ++presses_;
}

void Button::OnPointerUp(const PointerEventData&) {
    if (presses_ > 0) --presses_;
}

void Button::OnPointerClick(const PointerEventData&) {
    if (interactable && isActiveAndEnabled()) onClick.Invoke();
}

// ---- scroll views ------------------------------------------------------------------------------

SceneObject& ScrollRect::viewportObject() const {
    if (RectTransform* v = viewport.get()) return v->object();
    return object();
}

void ScrollRect::MoveBy(Vec2 d) {
    RectTransform* c = content.get();
    if (!c) return;
    if (horizontal) c->anchoredPosition.x += d.x;
    if (vertical) c->anchoredPosition.y += d.y;
    Clamp();
}

void ScrollRect::Clamp() {
    RectTransform* c = content.get();
    if (!c) return;
    UiSystem& ui = world().Service<UiSystem>();
    auto cr = ui.CanvasRectOf(c->object());
    auto vr = ui.CanvasRectOf(viewportObject());
    if (!cr || !vr) return;
    float dx = 0, dy = 0;
    if (horizontal) {
        if (cr->w <= vr->w || cr->x > vr->x)
            dx = vr->x - cr->x;  // short content keeps to the left edge
        else if (cr->xMax() < vr->xMax())
            dx = vr->xMax() - cr->xMax();
    }
    if (vertical) {
        if (cr->h <= vr->h || cr->yMax() < vr->yMax())
            dy = vr->yMax() - cr->yMax();  // short content keeps to the top
        else if (cr->y > vr->y)
            dy = vr->y - cr->y;
    }
    c->anchoredPosition += Vec2{dx, dy};
}

void ScrollRect::OnBeginDrag(const PointerEventData&) {}
void ScrollRect::OnEndDrag(const PointerEventData&) {}

void ScrollRect::OnDrag(const PointerEventData& e) {
    Canvas* canvas = Canvas::RootOf(object());
    float s = canvas ? canvas->scaleFactor() : 1;
    MoveBy({e.delta.x / s, -e.delta.y / s});  // screen y grows down, canvas y up
}

void ScrollRect::OnScroll(const PointerEventData& e) {
    Vec2 d = e.scrollDelta;
    // A wheel that only turns up and down scrolls a sideways list sideways.
    if (horizontal && !vertical && d.x == 0) d = {-d.y, 0};
    MoveBy({-d.x * scrollSensitivity, -d.y * scrollSensitivity});
}

// ---- the UI service ----------------------------------------------------------------------------

namespace {

UiSystem::Frame RootFrame(Canvas& c, int screenW, int screenH) {
    UiSystem::Frame f;
    f.scale = c.scaleFactor();
    f.screenH = static_cast<float>(screenH);
    f.layout = {0, 0, static_cast<float>(screenW) / f.scale, static_cast<float>(screenH) / f.scale};
    f.pivot = f.layout.center();
    f.clip = {0, 0, static_cast<float>(screenW), static_cast<float>(screenH)};
    f.canvas = &c;
    return f;
}

// The frame of obj inside its parent's frame (the rect-transform rules).
UiSystem::Frame ChildFrame(const UiSystem::Frame& parent, SceneObject& obj) {
    UiSystem::Frame f = parent;
    const Rect& p = parent.layout;
    Rect r = p;
    Vec2 pivot = p.center();
    if (auto* rt = obj.GetComponent<RectTransform>()) {
        Vec2 aMin{p.x + rt->anchorMin.x * p.w, p.y + rt->anchorMin.y * p.h};
        Vec2 aMax{p.x + rt->anchorMax.x * p.w, p.y + rt->anchorMax.y * p.h};
        // A rect pulled inside out by its size delta is empty, not mirrored.
        Vec2 size = aMax - aMin + rt->sizeDelta;
        size = {std::max(0.0f, size.x), std::max(0.0f, size.y)};
        pivot = {aMin.x + (aMax.x - aMin.x) * rt->pivot.x + rt->anchoredPosition.x,
                 aMin.y + (aMax.y - aMin.y) * rt->pivot.y + rt->anchoredPosition.y};
        r = {pivot.x - size.x * rt->pivot.x, pivot.y - size.y * rt->pivot.y, size.x, size.y};
    }
    float kx = obj.localScale.x, ky = obj.localScale.y;
    f.sx = parent.sx * kx;
    f.sy = parent.sy * ky;
    f.ox = parent.sx * (pivot.x - kx * pivot.x) + parent.ox;
    f.oy = parent.sy * (pivot.y - ky * pivot.y) + parent.oy;
    f.layout = r;
    f.pivot = pivot;
    f.rotation = parent.rotation + obj.localEulerAngles().z;
    return f;
}

// Whether obj's rect clips what lies below it (a scroll view's viewport).
bool ClipsChildren(const SceneObject& obj) {
    auto isViewport = [&](const ScrollRect* s) { return s && s->enabled() && &s->viewportObject() == &obj; };
    if (isViewport(obj.GetComponent<ScrollRect>())) return true;
    return obj.parent() && isViewport(obj.parent()->GetComponent<ScrollRect>());
}

}  // namespace

UiSystem::UiSystem(World& w) : world_(w), fonts_(std::make_unique<UiFonts>()) {
    world_.AddHook(this);
}

UiSystem::~UiSystem() {
    world_.RemoveHook(this);
}

void UiSystem::SetScreenSize(int width, int height) {
    screenW_ = std::max(1, width);
    screenH_ = std::max(1, height);
    layoutFrame_ = UINT64_MAX;
}

Vec3 UiSystem::ScreenToWorld(Vec2 p) const {
    if (screenToWorld_) return screenToWorld_(p);
    float half = 5, h = static_cast<float>(screenH_), w = static_cast<float>(screenW_);
    return {(p.x - w * 0.5f) / (h * 0.5f) * half, (h * 0.5f - p.y) / (h * 0.5f) * half, 0};
}

std::optional<Vec2> UiSystem::SpriteNativeSize(const Sprite* s) const {
    return s && spriteSize_ ? spriteSize_(s) : std::nullopt;
}

void UiSystem::RunPhase(FramePhase phase) {
    if (phase == FramePhase::Input) EnsureLayout();
}

void UiSystem::EnsureLayout() {
    if (layoutFrame_ != world_.time().frameCount) Layout();
}

void UiSystem::Layout() {
    Walk(nullptr);
}

void UiSystem::Draw(UiPainter& painter) {
    Walk(&painter);
    fonts_->EndFrame();
}

void UiSystem::Walk(UiPainter* painter) {
    hits_.clear();
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    std::vector<Canvas*> roots;
    for (auto& r : canvases_) {
        Canvas* c = r.get();
        if (c && c->isActiveAndEnabled() && Canvas::RootOf(c->object()) == c) roots.push_back(c);
    }
    std::stable_sort(roots.begin(), roots.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : roots)
        LayoutCanvas(*c, painter);
    layoutFrame_ = world_.time().frameCount;
}

void UiSystem::LayoutCanvas(Canvas& c, UiPainter* painter) {
    SceneObject& obj = c.object();
    Frame f = RootFrame(c, screenW_, screenH_);
    Visit(obj, f, c, painter);
}

void UiSystem::Visit(SceneObject& obj, const Frame& parent, Canvas& canvas, UiPainter* painter) {
    if (!obj.activeSelf()) return;
    bool isRoot = &obj == &canvas.object();
    Frame f = isRoot ? parent : ChildFrame(parent, obj);
    Rect screen = f.ScreenRect();
    Vec2 pivotScreen = f.ToScreen(f.MapPoint(f.pivot));

    if (auto* rt = obj.GetComponent<RectTransform>()) {
        rt->screenRect_ = screen;
        rt->canvasRect_ = f.CanvasRect();
        rt->size_ = {f.layout.w, f.layout.h};
    }
    // Controls that work in world space (the joystick through the camera) find the UI object where
    // it is drawn.
    obj.SetPosition(canvas.renderMode == RenderMode::Camera ? ScreenToWorld(pivotScreen)
                                                            : Vec3{pivotScreen.x, pivotScreen.y, 0});

    Button* button = obj.GetComponent<Button>();
    Button* parentButton = obj.parent() ? obj.parent()->GetComponent<Button>() : nullptr;
    bool firstImage = true;
    for (size_t i = 0; i < obj.components().size(); ++i) {
        auto* g = dynamic_cast<Graphic*>(obj.components()[i].get());
        if (!g || !g->isActiveAndEnabled()) continue;
        auto* image = dynamic_cast<Image*>(g);
        if (g->raycastTarget) hits_.push_back({obj.handle(), screen, f.clip});
        if (!painter) continue;
        Color tint = g->color;
        if (button && (button->targetGraphic ? button->targetGraphic == g : image && firstImage))
            tint = Mul(tint, button->CurrentTint());
        else if (parentButton && parentButton->targetGraphic == g)
            tint = Mul(tint, parentButton->CurrentTint());
        if (image) {
            firstImage = false;
            UiImageDraw d;
            d.sprite = image->sprite;
            d.dst = screen;
            d.tint = tint;
            d.fillAmount = mathf::Clamp01(image->fillAmount);
            d.clip = f.clip;
            d.rotation = f.rotation;
            d.pivot = pivotScreen;
            d.flipX = f.sx < 0;
            d.flipY = f.sy < 0;
            painter->DrawImage(d);
        } else if (auto* text = dynamic_cast<Text*>(g)) {
            LabelKey key;
            key.text = text->text;
            key.pixelSize =
                static_cast<int>(std::lround(static_cast<float>(text->fontSize) * f.scale * std::fabs(f.sy)));
            key.rgba = ToRgba8(tint);
            key.wrapWidth = static_cast<int>(screen.w);
            key.align = static_cast<int>(text->alignment) % 3;
            const TextImage* img = fonts_->Render(key);
            if (!img) continue;
            float w = static_cast<float>(img->surface->w), h = static_cast<float>(img->surface->h);
            int row = static_cast<int>(text->alignment) / 3;
            float x = key.align == 0   ? screen.x
                      : key.align == 1 ? screen.x + (screen.w - w) * 0.5f
                                       : screen.xMax() - w;
            float y = row == 0 ? screen.y : row == 1 ? screen.y + (screen.h - h) * 0.5f : screen.yMax() - h;
            painter->DrawText({img->surface, img->id, {std::round(x), std::round(y), w, h}, f.clip});
        }
    }

    Frame below = f;
    if (ClipsChildren(obj)) below.clip = f.clip.Intersect(screen);
    // Nothing here adds or removes children, but a copy keeps the walk safe regardless.
    std::vector<SceneObject*> children = obj.children();
    for (SceneObject* ch : children)
        Visit(*ch, below, canvas, painter);
}

std::optional<UiSystem::Frame> UiSystem::FrameOf(const SceneObject& obj) const {
    Canvas* canvas = Canvas::RootOf(obj);
    if (!canvas) return std::nullopt;
    std::vector<SceneObject*> chain;
    for (SceneObject* o = const_cast<SceneObject*>(&obj); o != &canvas->object(); o = o->parent())
        chain.push_back(o);
    Frame f = RootFrame(*canvas, screenW_, screenH_);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        f = ChildFrame(f, **it);
    return f;
}

std::optional<Rect> UiSystem::ScreenRectOf(const SceneObject& obj) const {
    auto f = FrameOf(obj);
    return f ? std::optional<Rect>(f->ScreenRect()) : std::nullopt;
}

std::optional<Vec2> UiSystem::LayoutSizeOf(const SceneObject& obj) const {
    auto f = FrameOf(obj);
    return f ? std::optional<Vec2>(Vec2{f->layout.w, f->layout.h}) : std::nullopt;
}

std::optional<Rect> UiSystem::CanvasRectOf(const SceneObject& obj) const {
    auto f = FrameOf(obj);
    return f ? std::optional<Rect>(f->CanvasRect()) : std::nullopt;
}

SceneObject* UiSystem::Raycast(Vec2 p) const {
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it)
        if (it->rect.Contains(p) && it->clip.Contains(p))
            if (auto* o = static_cast<SceneObject*>(EntityTable::Get(it->object));
                o && o->activeInHierarchy())
                return o;
    return nullptr;
}

void UiSystem::RaycastAll(Vec2 p, std::vector<SceneObject*>& out) const {
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it)
        if (it->rect.Contains(p) && it->clip.Contains(p))
            if (auto* o = static_cast<SceneObject*>(EntityTable::Get(it->object));
                o && o->activeInHierarchy())
                if (std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
}

VirtualFingerTarget* UiSystem::FindTarget(VirtualRole role) const {
    for (auto& r : targets_) {
        VirtualFingerTarget* t = r.get();
        if (t && t->role == role && t->isActiveAndEnabled())
            if (Canvas* c = Canvas::RootOf(t->object()); c && c->isActiveAndEnabled()) return t;
    }
    return nullptr;
}

}  // namespace dm
