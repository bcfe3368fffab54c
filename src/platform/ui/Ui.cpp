/*
 * Lays out the canvases, draws them and finds the object under a point; buttons, click lists and
 * scroll views build on that. UiSystem gathers the objects below the root canvases into flat
 * lists, parents before children, and LayOut walks them once, each node building on its parent's
 * result. EnsureLayout compares the lists with the scene and redoes just what changed. Draw and
 * Raycast use these stored results, while the rect queries work out a fresh frame from the canvas
 * down and so see changes not yet laid out.
 */
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/EventSystem.h"
#include "platform/ui/UiText.h"

namespace dm {

namespace {

Color Mul(Color a, Color b) {
    // White leaves the other colour as it is, so tints can be stacked by multiplying.
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

uint32_t ToRgba8(Color c) {
    auto q = [](float v) { return static_cast<uint32_t>(std::lround(mathf::Clamp01(v) * 255.0f)); };
    // Red at half alpha becomes 0xFF000080; values outside 0..1 are clamped first.
    return q(c.r) << 24 | q(c.g) << 16 | q(c.b) << 8 | q(c.a);
}

}  // namespace

// A node's place during layout: its rect in its parent's layout space, the mapping of that space to
// canvas units (local scales about the pivots), and the clip inherited from scroll views.
struct UiSystem::Frame {
    Rect layout;
    Vec2 pivot;  // in layout space
    // A layout point maps to canvas units as scale times point plus offset, on each axis alone.
    // The scales are products over the parents, so a negative one means mirrored.
    float sx = 1, sy = 1, ox = 0, oy = 0;
    Rect clip;  // screen pixels
    float rotation = 0;
    float scale = 1;  // canvas scale factor
    float screenH = 0;
    Canvas* canvas = nullptr;

    Vec2 MapPoint(Vec2 p) const { return {sx * p.x + ox, sy * p.y + oy}; }
    Rect CanvasRect() const {
        // A negative scale swaps the corners, so the smaller coordinate and the absolute
        // difference are taken to keep width and height positive.
        Vec2 a = MapPoint({layout.x, layout.y}), b = MapPoint({layout.xMax(), layout.yMax()});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    }
    Vec2 ToScreen(Vec2 c) const { return {c.x * scale, screenH - c.y * scale}; }
    Rect ScreenRect() const {
        Rect r = CanvasRect();
        // Canvas y grows up and screen y down, so the upper canvas edge, yMax, becomes the screen
        // rect's y.
        return {r.x * scale, screenH - r.yMax() * scale, r.w * scale, r.h * scale};
    }
};

// ---- layout components -------------------------------------------------------------------------

void RectTransform::SetSize(Vec2 s) {
    // Stays zero without a parent or outside a canvas; the size delta is then the size itself.
    Vec2 parentSize;
    if (SceneObject* p = object().parent())
        parentSize = world().Service<UiSystem>().LayoutSizeOf(*p).value_or(Vec2{});
    // The layout adds the size delta to the span between the anchors, so that span is taken off.
    // For a width of 150 in a parent 200 wide with anchors at 0 and 0.5, the delta is 150 - 100 =
    // 50.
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
                // Blended as logarithms, so that doubling and halving weigh the same: factors 2
                // and 0.5 at a match of 0.5 give 1, where a plain average would give 1.25.
                s = std::exp2(std::log2(kw) * (1 - m) + std::log2(kh) * m);
                break;
            }
            case ScreenMatchMode::Expand:
                // The smaller factor keeps the canvas at least as large as the reference on both
                // axes. With a 1280x720 reference on a 1920x720 screen the factors are 1.5 and 1,
                // and the canvas becomes 1920x720.
                s = std::min(kw, kh);
                break;
            case ScreenMatchMode::Shrink:
                // The larger factor keeps the canvas within the reference: the same screen gives
                // 1280x480.
                s = std::max(kw, kh);
                break;
        }
    }
    // Sizes are divided by this factor, so zero, negative, infinite and NaN results are replaced
    // by 1.
    return s > 0 && std::isfinite(s) ? s : 1;
}

Vec2 Canvas::canvasSize() const {
    UiSystem& ui = world().Service<UiSystem>();
    float s = scaleFactor();
    return {static_cast<float>(ui.screenWidth()) / s, static_cast<float>(ui.screenHeight()) / s};
}

Canvas* Canvas::RootOf(const SceneObject& obj) {
    // The walk goes on after a match, so the topmost canvas wins over nested ones.
    Canvas* found = nullptr;
    for (const SceneObject* o = &obj; o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) found = c;
    return found;
}

void Canvas::Awake() {
    world().Service<EventSystem>();
}

void Canvas::JoinServices() {
    auto& list = world().Service<UiSystem>().canvases_;
    // Joining order is kept, as it decides between canvases with the same sorting order; the
    // search stops a second entry for the same canvas.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.emplace_back(this);
}

void Canvas::LeaveServices() {
    auto& list = world().Service<UiSystem>().canvases_;
    // Sweeps out references whose canvas is gone along with this one.
    std::erase_if(list, [&](const Ref<Canvas>& r) { return r.get() == this || !r; });
}

namespace {
std::vector<std::pair<std::string_view, ControlRole>>& RoleNames() {
    // Built on first use, so it can be filled from another file's static initialisation.
    static std::vector<std::pair<std::string_view, ControlRole>> names;
    return names;
}
}  // namespace

void NameControlRoles(std::vector<std::pair<std::string_view, ControlRole>> names) {
    // Replaces the earlier names as a whole. The list holds views, so the characters must outlive
    // its use.
    RoleNames() = std::move(names);
}

EnumNames<ControlRole> NamesOf(ControlRole) {
    return {"ControlRole", RoleNames()};
}

void VirtualFingerTarget::JoinServices() {
    auto& list = world().Service<UiSystem>().targets_;
    if (std::find(list.begin(), list.end(), this) == list.end()) list.emplace_back(this);
}

void VirtualFingerTarget::LeaveServices() {
    auto& list = world().Service<UiSystem>().targets_;
    std::erase_if(list, [&](const Ref<VirtualFingerTarget>& r) { return r.get() == this || !r; });
}

void Image::SetNativeSize() {
    if (!sprite) return;
    auto size = world().Service<UiSystem>().SpriteNativeSize(sprite);
    // An unknown size leaves the rect as it is, the same as having no sprite.
    if (!size) return;
    if (auto* rt = object().GetComponent<RectTransform>()) rt->SetSize(*size);
}

// ---- click bindings and buttons ----------------------------------------------------------------

ClickEvent::Id ClickEvent::Add(std::function<void()> fn, const void* owner) {
    // One counter serves the click events together, so an id from one event does not match a
    // binding in another. Ids start at 1.
    static Id next = 1;
    bindings_.push_back({next, owner, std::move(fn)});
    return next++;
}

bool ClickEvent::Remove(Id id) {
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (bindings_[i].id == id && !bindings_[i].removed) {
            // During Invoke the binding is just marked: erasing it would shift the later ones
            // under the running index, and one would be skipped.
            if (invoking_ > 0)
                bindings_[i].removed = true;
            else
                bindings_.erase(bindings_.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    return false;
}

// A null owner matches nothing, so bindings added without an owner can go only by id or through
// Clear.
size_t ClickEvent::RemoveOwnedBy(const void* owner) {
    size_t n = 0;
    for (auto& b : bindings_)
        if (!b.removed && b.owner == owner && owner) {
            b.removed = true;
            ++n;
        }
    // Marks are swept at once unless Invoke is running, which sweeps them itself when it ends.
    if (invoking_ == 0) std::erase_if(bindings_, [](const Binding& b) { return b.removed; });
    return n;
}

bool ClickEvent::HasOwned(const void* owner) const {
    return owner && std::any_of(bindings_.begin(), bindings_.end(),
                                [&](const Binding& b) { return !b.removed && b.owner == owner; });
}

void ClickEvent::Clear() {
    for (auto& b : bindings_)
        b.removed = true;
    if (invoking_ == 0) bindings_.clear();
}

void ClickEvent::Invoke() {
    ++invoking_;
    // The count is taken once, so bindings added by a handler wait for the next Invoke. One
    // removed before its turn is skipped through its mark.
    for (size_t i = 0, n = bindings_.size(); i < n; ++i)
        if (!bindings_[i].removed) {
            auto fn = bindings_[i].fn;  // the list may grow during the call
            if (fn) fn();
        }
    // A handler may invoke the same event again; just the outermost call sweeps, when no loop is
    // still using the indices.
    if (--invoking_ == 0) std::erase_if(bindings_, [](const Binding& b) { return b.removed; });
}

size_t ClickEvent::size() const {
    return static_cast<size_t>(
        std::count_if(bindings_.begin(), bindings_.end(), [](auto& b) { return !b.removed; }));
}

Color Button::CurrentTint() const {
    // Being disabled outranks being pressed, so a button switched off under a finger shows the
    // disabled colour.
    if (!interactable) return disabledColor;
    return pressed() ? pressedColor : normalColor;
}

void Button::OnPointerDown(const PointerEventData&) {
    // A count rather than a flag, so that with two fingers down the first lift does not release
    // the button.
    if (interactable) ++presses_;
}

void Button::OnPointerUp(const PointerEventData&) {
    // Counted down even when no longer interactable, or a button disabled while held would stay
    // pressed. The guard covers an up whose down was not counted because the button was disabled
    // then.
    if (presses_ > 0) --presses_;
}

void Button::OnPointerClick(const PointerEventData&) {
    if (interactable && isActiveAndEnabled()) onClick.Invoke();
}

// ---- scroll views ------------------------------------------------------------------------------

SceneObject& ScrollRect::viewportObject() const {
    // Without a viewport of its own, the scroll view's object is the window onto the content.
    if (RectTransform* v = viewport.get()) return v->object();
    return object();
}

void ScrollRect::MoveBy(Vec2 d) {
    RectTransform* c = content.get();
    if (!c) return;
    if (horizontal) c->anchoredPosition.x += d.x;
    if (vertical) c->anchoredPosition.y += d.y;
    // The move is applied in full first and then pulled back to the limits, so callers may pass
    // steps that overshoot.
    Clamp();
}

void ScrollRect::Clamp() {
    RectTransform* c = content.get();
    if (!c) return;
    UiSystem& ui = world().Service<UiSystem>();
    // These rects are worked out afresh from the current anchored position, so the move made just
    // before is already in them.
    auto cr = ui.CanvasRectOf(c->object());
    auto vr = ui.CanvasRectOf(viewportObject());
    if (!cr || !vr) return;
    float dx = 0, dy = 0;
    if (horizontal) {
        // A viewport from 0 to 100 with content 300 wide at -250 has the content's right edge at
        // 50, so dx is 50 and the content ends up at -200. Content starting right of the
        // viewport's left edge is pulled back to it.
        if (cr->w <= vr->w || cr->x > vr->x)
            dx = vr->x - cr->x;  // short content keeps to the left edge
        else if (cr->xMax() < vr->xMax())
            dx = vr->xMax() - cr->xMax();
    }
    if (vertical) {
        // The order is turned round against the horizontal case: canvas y grows up, so the start
        // of a list is its yMax.
        if (cr->h <= vr->h || cr->yMax() < vr->yMax())
            dy = vr->yMax() - cr->yMax();  // short content keeps to the top
        else if (cr->y > vr->y)
            dy = vr->y - cr->y;
    }
    c->anchoredPosition += Vec2{dx, dy};
}

// Nothing to prepare or settle: each OnDrag moves and clamps the content directly, and no motion
// carries on after the lift.
void ScrollRect::OnBeginDrag(const PointerEventData&) {}
void ScrollRect::OnEndDrag(const PointerEventData&) {}

void ScrollRect::OnDrag(const PointerEventData& e) {
    Canvas* canvas = Canvas::RootOf(object());
    float s = canvas ? canvas->scaleFactor() : 1;
    // Deltas arrive in screen pixels and are divided into canvas units: at scale 2 a drag of (10,
    // 20) moves the content by (5, -10).
    MoveBy({e.delta.x / s, -e.delta.y / s});  // screen y grows down, canvas y up
}

void ScrollRect::OnScroll(const PointerEventData& e) {
    Vec2 d = e.scrollDelta;
    // A wheel that only turns up and down scrolls a sideways list sideways.
    if (horizontal && !vertical && d.x == 0) d = {-d.y, 0};
    // A positive y delta moves the content down and so shows what lies above. In the sideways
    // case, y of 1 became x of -1, and the content moves right to show its beginning.
    MoveBy({-d.x * scrollSensitivity, -d.y * scrollSensitivity});
}

// ---- the UI service ----------------------------------------------------------------------------

namespace {

UiSystem::Frame RootFrame(Canvas& c, int screenW, int screenH) {
    UiSystem::Frame f;
    f.scale = c.scaleFactor();
    f.screenH = static_cast<float>(screenH);
    // The root fills the screen in canvas units, whatever its own rect transform says: 1920x1080
    // at scale 1.5 gives 1280x720.
    f.layout = {0, 0, static_cast<float>(screenW) / f.scale, static_cast<float>(screenH) / f.scale};
    f.pivot = f.layout.center();
    f.clip = {0, 0, static_cast<float>(screenW), static_cast<float>(screenH)};
    f.canvas = &c;
    return f;
}

// The frame of obj inside its parent's frame (the rect-transform rules); without a rect it fills
// the parent.
UiSystem::Frame ChildFrame(const UiSystem::Frame& parent, const SceneObject& obj, const RectTransform* rt) {
    UiSystem::Frame f = parent;
    const Rect& p = parent.layout;
    Rect r = p;
    Vec2 pivot = p.center();
    if (rt) {
        // Anchors are fractions of the parent's rect, so unequal ones stretch the child with its
        // parent and equal ones make the size delta the whole size.
        Vec2 aMin{p.x + rt->anchorMin.x * p.w, p.y + rt->anchorMin.y * p.h};
        Vec2 aMax{p.x + rt->anchorMax.x * p.w, p.y + rt->anchorMax.y * p.h};
        // A rect pulled inside out by its size delta is empty, not mirrored.
        Vec2 size = aMax - aMin + rt->sizeDelta;
        size = {std::max(0.0f, size.x), std::max(0.0f, size.y)};
        // The pivot sits at its own fraction of the way between the anchors, moved by the anchored
        // position. In a parent 200 wide with both anchors at 0.5, a pivot of 0, a position of 10
        // and a size of 40, it lies at 110 and the rect runs from 110 to 150.
        pivot = {aMin.x + (aMax.x - aMin.x) * rt->pivot.x + rt->anchoredPosition.x,
                 aMin.y + (aMax.y - aMin.y) * rt->pivot.y + rt->anchoredPosition.y};
        r = {pivot.x - size.x * rt->pivot.x, pivot.y - size.y * rt->pivot.y, size.x, size.y};
    }
    float kx = obj.localScale.x, ky = obj.localScale.y;
    f.sx = parent.sx * kx;
    f.sy = parent.sy * ky;
    // Scaling about the pivot leaves that point in place, and the offset makes up for it: scale 2
    // about 50 gives an offset of -50 under an unscaled parent, so 50 stays at 50 and 60 goes to
    // 70.
    f.ox = parent.sx * (pivot.x - kx * pivot.x) + parent.ox;
    f.oy = parent.sy * (pivot.y - ky * pivot.y) + parent.oy;
    f.layout = r;
    f.pivot = pivot;
    // Rotation is just summed and handed on; the rects stay upright and are not turned by it.
    f.rotation = parent.rotation + obj.localEulerAngles().z;
    return f;
}

}  // namespace

// An object below a root canvas as last gathered: where its components are, what its layout was
// made from, and what the layout gave.
struct UiSystem::Node {
    SceneObject* object = nullptr;
    Handle handle;
    int parent = -1;     // index in nodes_; -1 for a root canvas's object
    // Lets a whole subtree be skipped and gives the index of the next sibling.
    int end = 0;         // one past the last node of its subtree
    bool active = true;  // inactive objects are gathered without components or children
    // True from the start, so a freshly gathered tree is laid out without further marking.
    bool stale = true;   // a root's tree is to be laid out again
    size_t childCount = 0;
    uint32_t firstComponent = 0, componentCount = 0;  // in components_
    uint32_t firstGraphic = 0, graphicCount = 0;      // in graphics_
    Canvas* canvas = nullptr;
    RectTransform* rect = nullptr;
    Button* button = nullptr;        // on this object
    Button* parentButton = nullptr;  // on the parent, which may tint a graphic here
    ScrollRect* scroll = nullptr;    // on this object
    ScrollRect* parentScroll = nullptr;

    // The layout's inputs, as laid out.
    struct Inputs {
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Vec2 scale;
        Quat rotation;
        bool clips = false;
        bool operator==(const Inputs&) const = default;
    } inputs;
    // When something else moves the object, its position no longer matches this and Compare marks
    // the tree for layout.
    Vec3 placedAt;  // the local position the layout gave the object

    // The layout's results.
    Frame frame;
    Rect screen;
    // Where the object is placed in the scene, and the turning point given to the painter.
    Vec2 pivotScreen;
    Rect clipBelow;  // the clip of what lies below
};

namespace {

// Whether obj's rect clips what lies below it (a scroll view's viewport).
bool IsViewport(const ScrollRect* s, const SceneObject& obj) {
    return s && s->enabled() && &s->viewportObject() == &obj;
}

UiSystem::Node::Inputs InputsOf(const UiSystem::Node& n) {
    // Without a rect transform the rect fields keep their defaults and so compare equal from frame
    // to frame.
    UiSystem::Node::Inputs in;
    if (const RectTransform* rt = n.rect) {
        in.anchorMin = rt->anchorMin;
        in.anchorMax = rt->anchorMax;
        in.pivot = rt->pivot;
        in.anchoredPosition = rt->anchoredPosition;
        in.sizeDelta = rt->sizeDelta;
    }
    in.scale = n.object->localScale.xy();
    in.rotation = n.object->localRotation;
    // Just the object's own scroll view and its parent's are asked, so a viewport clips when it is
    // the scroll view's object or a direct child of it.
    in.clips = IsViewport(n.scroll, *n.object) || IsViewport(n.parentScroll, *n.object);
    return in;
}

}  // namespace

UiSystem::UiSystem(World& w) : world_(w), fonts_(std::make_unique<UiFonts>()) {
    world_.AddHook(this);
}

UiSystem::~UiSystem() {
    world_.RemoveHook(this);
}

void UiSystem::SetScreenSize(int width, int height) {
    // At least 1, because ScreenToWorld divides by the height.
    screenW_ = std::max(1, width);
    screenH_ = std::max(1, height);
}

void UiSystem::SyncScreen() {
    // Without a source, the size last set by SetScreenSize stands.
    if (!screenSource_) return;
    auto [w, h] = screenSource_();
    SetScreenSize(w, h);
}

Vec3 UiSystem::ScreenToWorld(Vec2 p) const {
    if (screenToWorld_) return screenToWorld_(p);
    // Without a camera mapping, the screen shows 10 world units from bottom to top, centred on the
    // origin. Both axes divide by the height, so units stay square: at 1280x720 the top right
    // corner gives about (8.89, 5).
    float half = 5, h = static_cast<float>(screenH_), w = static_cast<float>(screenW_);
    return {(p.x - w * 0.5f) / (h * 0.5f) * half, (h * 0.5f - p.y) / (h * 0.5f) * half, 0};
}

std::optional<Vec2> UiSystem::SpriteNativeSize(const Sprite* s) const {
    return s && spriteSize_ ? spriteSize_(s) : std::nullopt;
}

void UiSystem::RunPhase(FramePhase phase) {
    if (phase == FramePhase::Input) EnsureLayout();
}

void UiSystem::CollectRoots() {
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    roots_.clear();
    for (auto& r : canvases_) {
        Canvas* c = r.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        // Nested canvases are parts of the canvas above them.
        bool nested = false;
        // The walk covers ancestors at any depth, as plain objects may lie between two canvases.
        for (SceneObject* o = c->object().parent(); o && !nested; o = o->parent())
            for (auto& other : canvases_)
                if (other && &other->object() == o) nested = true;
        if (!nested) roots_.push_back(c);
    }
    // Back to front by sorting order, then in order of enabling; a handful, so an insertion sort.
    for (size_t i = 1; i < roots_.size(); ++i)
        for (size_t j = i; j > 0 && roots_[j - 1]->sortingOrder > roots_[j]->sortingOrder; --j)
            std::swap(roots_[j - 1], roots_[j]);
}

UiSystem::Change UiSystem::Compare() {
    // Checked before the nodes, whose canvas pointers belong to the roots gathered last time.
    if (forceLayout_ || roots_ != gatheredRoots_) return Change::Tree;
    const bool resized = laidOutW_ != screenW_ || laidOutH_ != screenH_;
    Change change = Change::None;
    // Only the root canvases whose trees changed are laid out again: the controls' canvas follows the
    // camera every frame, and the HUD above it need not.
    Node* root = nullptr;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        // The handle is looked up before the node's raw pointer is followed, since the object may
        // be gone.
        auto* o = static_cast<SceneObject*>(EntityTable::Get(n.handle));
        if (o != n.object || o->activeSelf() != n.active) return Change::Tree;
        if (n.parent >= 0 && o->parent() != nodes_[static_cast<size_t>(n.parent)].object) return Change::Tree;
        if (n.parent < 0) {
            root = &nodes_[i];
            root->stale = resized;
        }
        // Nothing was gathered below an inactive object, so changes there do not matter until it
        // is switched on.
        if (!n.active) continue;
        const auto& comps = o->components();
        // The component handles must match before the code below follows the node's canvas, rect
        // and graphic pointers, which point into that list. A count that differs settles it early.
        if (comps.size() != n.componentCount || o->children().size() != n.childCount) return Change::Tree;
        for (uint32_t k = 0; k < n.componentCount; ++k)
            if (comps[k]->handle() != components_[n.firstComponent + k]) return Change::Tree;
        // Children in the same order: each child's node starts where its previous sibling's ends.
        for (size_t k = 0, c = i + 1; k < n.childCount; ++k, c = static_cast<size_t>(nodes_[c].end))
            if (o->children()[k] != nodes_[c].object) return Change::Tree;
        // A stale tree needs no more value tests, but its structure is still walked: a later
        // mismatch must turn the answer into Tree.
        if (root->stale) {
            change = Change::Layout;
            continue;
        }
        // Canvas settings are compared through the scale factor they lead to, so a change that
        // gives the same factor costs no layout.
        if (n.parent < 0 &&
            (n.canvas->renderMode == RenderMode::Camera || n.canvas->scaleFactor() != n.frame.scale))
            root->stale = true;
        else if (!(InputsOf(n) == n.inputs) || o->localPosition != n.placedAt)
            root->stale = true;
        // Just what decides the hit list is compared. Colour, text, sprite and fill are read
        // afresh by DrawNode and need no new layout.
        for (uint32_t k = 0; k < n.graphicCount && !root->stale; ++k) {
            const GraphicSlot& g = graphics_[n.firstGraphic + k];
            if (g.graphic->isActiveAndEnabled() != g.live || g.graphic->raycastTarget != g.raycastTarget)
                root->stale = true;
        }
        if (root->stale) change = Change::Layout;
    }
    return change;
}

void UiSystem::Gather() {
    nodes_.clear();
    components_.clear();
    graphics_.clear();
    // Kept so that Compare notices a root canvas added, removed or put in another order.
    gatheredRoots_ = roots_;
    for (Canvas* c : roots_)
        Gather(c->object(), -1, *c);
}

void UiSystem::Gather(SceneObject& obj, int parent, Canvas& canvas) {
    // An index rather than a reference, because adding the children may move the nodes in memory.
    const size_t index = nodes_.size();
    Node& n = nodes_.emplace_back();
    n.object = &obj;
    n.handle = obj.handle();
    n.parent = parent;
    n.active = obj.activeSelf();
    n.canvas = &canvas;
    // An inactive object still gets its node, so that Compare can notice when it is switched on.
    if (n.active) {
        n.childCount = obj.children().size();
        n.firstComponent = static_cast<uint32_t>(components_.size());
        n.componentCount = static_cast<uint32_t>(obj.components().size());
        n.firstGraphic = static_cast<uint32_t>(graphics_.size());
        for (auto& c : obj.components()) {
            components_.push_back(c->handle());
            Component* comp = c.get();
            if (auto* g = dynamic_cast<Graphic*>(comp)) {
                // The kinds are found by cast once per gathering, so drawing need not repeat the
                // casts each frame.
                graphics_.push_back({g, dynamic_cast<Image*>(g), dynamic_cast<Text*>(g)});
            } else if (auto* rt = dynamic_cast<RectTransform*>(comp)) {
                // With several of a kind on one object the first counts, as for the button and the
                // scroll view below.
                if (!n.rect) n.rect = rt;
            } else if (auto* b = dynamic_cast<Button*>(comp)) {
                if (!n.button) n.button = b;
            } else if (auto* sr = dynamic_cast<ScrollRect*>(comp)) {
                if (!n.scroll) n.scroll = sr;
            }
        }
        n.graphicCount = static_cast<uint32_t>(graphics_.size()) - n.firstGraphic;
        if (parent >= 0) {
            // The parent's node is complete by now, since its components are read before its
            // children are gathered.
            const Node& p = nodes_[static_cast<size_t>(parent)];
            n.parentButton = p.button;
            n.parentScroll = p.scroll;
        }
        // The children may grow the list: n is not used past here.
        for (SceneObject* ch : obj.children())
            Gather(*ch, static_cast<int>(index), canvas);
    }
    // Set once the subtree is in the list; a leaf at index 7 gets 8.
    nodes_[index].end = static_cast<int>(nodes_.size());
}

void UiSystem::LayOut() {
    ++layouts_;
    laidOutW_ = screenW_;
    laidOutH_ = screenH_;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        Node& n = nodes_[i];
        if (n.parent < 0 && !n.stale) {
            // One less than the end, as the loop adds one before the next node.
            i = static_cast<size_t>(n.end) - 1;  // this tree is as it was laid out
            continue;
        }
        // Stored as used, for Compare to test against; the clips flag is also read further down.
        n.inputs = InputsOf(n);
        if (!n.active) continue;
        SceneObject& obj = *n.object;
        if (n.parent < 0) {
            n.frame = RootFrame(*n.canvas, screenW_, screenH_);
        } else {
            const Node& p = nodes_[static_cast<size_t>(n.parent)];
            n.frame = ChildFrame(p.frame, obj, n.rect);
            // ChildFrame copied the clip that applies to the parent itself; what lies below the
            // parent gets the narrower one if the parent is a viewport.
            n.frame.clip = p.clipBelow;
        }
        const Frame& f = n.frame;
        n.screen = f.ScreenRect();
        n.pivotScreen = f.ToScreen(f.MapPoint(f.pivot));
        n.clipBelow = n.inputs.clips ? f.clip.Intersect(n.screen) : f.clip;
        if (RectTransform* rt = n.rect) {
            // Published on the component, so that readers of the rect need not ask for a fresh
            // frame.
            rt->screenRect_ = n.screen;
            rt->canvasRect_ = f.CanvasRect();
            rt->size_ = {f.layout.w, f.layout.h};
        }
        // Controls that work in world space (the joystick through the camera) find the UI object where
        // it is drawn.
        obj.SetPosition(n.canvas->renderMode == RenderMode::Camera
                            ? ScreenToWorld(n.pivotScreen)
                            : Vec3{n.pivotScreen.x, n.pivotScreen.y, 0});
        // Read back after placing, because Compare looks at the local position. Parents come
        // earlier in the list, so a later parent move does not disturb it.
        n.placedAt = obj.localPosition;
        for (uint32_t k = 0; k < n.graphicCount; ++k) {
            GraphicSlot& g = graphics_[n.firstGraphic + k];
            g.live = g.graphic->isActiveAndEnabled();
            g.raycastTarget = g.graphic->raycastTarget;
        }
    }
    // The pointer's targets, back to front, from every tree.
    hits_.clear();
    for (Node& n : nodes_) {
        if (n.parent < 0) n.stale = false;
        if (!n.active) continue;
        for (uint32_t k = 0; k < n.graphicCount; ++k) {
            const GraphicSlot& g = graphics_[n.firstGraphic + k];
            // The node's own clip, not clipBelow, applies to its graphics; every live target
            // graphic adds an entry, so an object can appear twice.
            if (g.live && g.raycastTarget) hits_.push_back({n.handle, n.screen, n.frame.clip});
        }
    }
    forceLayout_ = false;
}

void UiSystem::Layout() {
    SyncScreen();
    CollectRoots();
    // New nodes start out stale, so this lays out every tree without asking Compare.
    Gather();
    LayOut();
}

void UiSystem::EnsureLayout() {
    // The size and the roots must be current before Compare, which tests the stored layout against
    // both.
    SyncScreen();
    CollectRoots();
    switch (Compare()) {
        case Change::Tree:
            // Indices and pointers in the old lists no longer fit the scene, so they are built
            // anew before laying out.
            Gather();
            LayOut();
            break;
        case Change::Layout:
            // The lists still hold, and LayOut skips the trees that Compare did not mark.
            LayOut();
            break;
        case Change::None:
            break;
    }
}

void UiSystem::Draw(UiPainter& painter) {
    EnsureLayout();
    // List order is paint order: children cover their parents, and later siblings cover earlier
    // ones.
    for (const Node& n : nodes_)
        if (n.active) DrawNode(n, painter);
    // Comes after the labels are painted, because the pictures handed to the painter were rendered
    // by fonts_.
    fonts_->EndFrame();
}

void UiSystem::DrawNode(const Node& n, UiPainter& painter) {
    const Frame& f = n.frame;
    const Rect& screen = n.screen;
    bool firstImage = true;
    for (uint32_t k = 0; k < n.graphicCount; ++k) {
        const GraphicSlot& slot = graphics_[n.firstGraphic + k];
        Graphic* g = slot.graphic;
        if (!g->isActiveAndEnabled()) continue;
        Color tint = g->color;
        Button* button = n.button;
        // A button without a target graphic tints the first active image on its own object; with
        // one, just that graphic, which may also sit on a direct child through the case below.
        if (button && (button->targetGraphic ? button->targetGraphic == g : slot.image && firstImage))
            tint = Mul(tint, button->CurrentTint());
        else if (n.parentButton && n.parentButton->targetGraphic == g)
            tint = Mul(tint, n.parentButton->CurrentTint());
        if (Image* image = slot.image) {
            firstImage = false;
            UiImageDraw d;
            d.sprite = image->sprite;
            d.dst = screen;
            d.tint = tint;
            d.fillAmount = mathf::Clamp01(image->fillAmount);
            d.clip = f.clip;
            d.rotation = f.rotation;
            d.pivot = n.pivotScreen;
            // The sign covers the parents too, so two mirrored levels cancel out.
            d.flipX = f.sx < 0;
            d.flipY = f.sy < 0;
            painter.DrawImage(d);
        } else if (Text* text = slot.text) {
            LabelKeyView key;
            key.text = text->text;
            // Rendered at the final size instead of being stretched: font size 24 at canvas scale
            // 1.5 and local scale 0.5 gives 18 pixels. The absolute value keeps a mirrored label's
            // size positive.
            key.pixelSize =
                static_cast<int>(std::lround(static_cast<float>(text->fontSize) * f.scale * std::fabs(f.sy)));
            key.rgba = ToRgba8(tint);
            key.wrapWidth = static_cast<int>(screen.w);
            // Alignments run in rows of three, so the remainder is the column and the quotient the
            // row: 5 means right column, middle row.
            key.align = static_cast<int>(text->alignment) % 3;
            const Bitmap* img = fonts_->Render(key);
            // A label without a picture is passed over, and the object's other graphics are still
            // drawn.
            if (!img) continue;
            float w = static_cast<float>(img->width()), h = static_cast<float>(img->height());
            int row = static_cast<int>(text->alignment) / 3;
            float x = key.align == 0   ? screen.x
                      : key.align == 1 ? screen.x + (screen.w - w) * 0.5f
                                       : screen.xMax() - w;
            float y = row == 0 ? screen.y : row == 1 ? screen.y + (screen.h - h) * 0.5f : screen.yMax() - h;
            // Centring can land on half a pixel; rounding puts the label on whole ones.
            painter.DrawText({img, {std::round(x), std::round(y), w, h}, f.clip});
        }
    }
}

namespace {

// The frame of obj, laid out afresh from its canvas down.
UiSystem::Frame FrameBelow(const SceneObject& obj, Canvas& canvas, int screenW, int screenH) {
    // Ends the climb. The canvas must be obj or one of its ancestors, or the climb would run past
    // the top to a null parent.
    if (&obj == &canvas.object()) return RootFrame(canvas, screenW, screenH);
    return ChildFrame(FrameBelow(*obj.parent(), canvas, screenW, screenH), obj,
                      obj.GetComponent<RectTransform>());
}

}  // namespace

std::optional<UiSystem::Frame> UiSystem::FrameOf(const SceneObject& obj) const {
    Canvas* canvas = Canvas::RootOf(obj);
    if (!canvas) return std::nullopt;
    // Viewports are not applied on this path, so the frame's clip stays the whole screen.
    return FrameBelow(obj, *canvas, screenW_, screenH_);
}

std::optional<Rect> UiSystem::ScreenRectOf(const SceneObject& obj) const {
    auto f = FrameOf(obj);
    return f ? std::optional<Rect>(f->ScreenRect()) : std::nullopt;
}

std::optional<Vec2> UiSystem::LayoutSizeOf(const SceneObject& obj) const {
    auto f = FrameOf(obj);
    // The size before local scales are applied, unlike the canvas and screen rects, which include
    // them.
    return f ? std::optional<Vec2>(Vec2{f->layout.w, f->layout.h}) : std::nullopt;
}

std::optional<Rect> UiSystem::CanvasRectOf(const SceneObject& obj) const {
    auto f = FrameOf(obj);
    return f ? std::optional<Rect>(f->CanvasRect()) : std::nullopt;
}

SceneObject* UiSystem::Raycast(Vec2 p) const {
    // Last drawn is topmost, so the list is read from its end. Rects date from the last layout,
    // but activity is asked now: an object hidden since then lets the one beneath it be hit.
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it)
        if (it->rect.Contains(p) && it->clip.Contains(p))
            if (auto* o = static_cast<SceneObject*>(EntityTable::Get(it->object));
                o && o->activeInHierarchy())
                return o;
    return nullptr;
}

void UiSystem::RaycastAll(Vec2 p, std::vector<SceneObject*>& out) const {
    // Results are added to out, which is not emptied first; an object already in it, through a
    // second graphic for instance, is not added again.
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it)
        if (it->rect.Contains(p) && it->clip.Contains(p))
            if (auto* o = static_cast<SceneObject*>(EntityTable::Get(it->object));
                o && o->activeInHierarchy())
                if (std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
}

VirtualFingerTarget* UiSystem::FindTarget(ControlRole role) const {
    // The first to have joined wins when several active targets share a role. One whose root
    // canvas is switched off is passed over.
    for (auto& r : targets_) {
        VirtualFingerTarget* t = r.get();
        if (t && t->role == role && t->isActiveAndEnabled())
            if (Canvas* c = Canvas::RootOf(t->object()); c && c->isActiveAndEnabled()) return t;
    }
    return nullptr;
}

}  // namespace dm
