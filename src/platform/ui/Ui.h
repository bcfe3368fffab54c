#pragma once
// Screen-space UI: canvases, rectangles anchored to their parents, images, text labels, buttons and
// scroll views. The hierarchy of the UI is the scene-object hierarchy below a Canvas.
//
// Coordinates. Layout works as the usual rect-transform model: inside a canvas, units are canvas
// units (the reference resolution, 1280x720 by default, scaled to the screen), y grows upwards and
// anchors (0,0) are the parent's bottom-left corner. Everything that leaves the layout (screen rects,
// touches, drawing) is in screen pixels with the origin at the top-left and y growing downwards.
//
// The layout owns the positions of UI objects: every pass writes each object's world position from
// its rect's pivot (Camera canvases through the main camera's screen-to-world conversion, Overlay
// canvases as the pixel position), so UI moves by anchoredPosition, not localPosition. Local scales
// scale rects about their pivots; local z rotation turns what is drawn, not the rect that is hit.
//
// Drawing goes through UiPainter, so the window, the off-screen renderer and the test painter all
// draw the same UI.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/content/Binding.h"
#include "platform/content/EnumNames.h"
#include "platform/scene/Object.h"
#include "platform/scene/World.h"

namespace dm {

class Bitmap;
struct Sprite;
class UiFonts;
class UiSystem;

// An axis-aligned rectangle: x, y is the minimum corner.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const Rect&) const = default;
    constexpr float xMax() const { return x + w; }
    constexpr float yMax() const { return y + h; }
    constexpr Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    constexpr bool empty() const { return w <= 0 || h <= 0; }
    // Half-open on the far edges, so two rects that share an edge never both contain a point.
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    Rect Intersect(const Rect& o) const {
        float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
};

// ---- layout ------------------------------------------------------------------------------------

// Where an object sits in its parent's rectangle. An object below a canvas without one fills its
// parent's rectangle.
class RectTransform final : public Component {
    DM_KIND(RectTransform)
public:
    Vec2 anchorMin{0.5f, 0.5f};  // 0..1 of the parent rect, (0,0) = bottom-left
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};    // 0..1 of the own rect
    Vec2 anchoredPosition;     // pivot relative to the anchor reference point, canvas units
    Vec2 sizeDelta{100, 100};  // size minus the anchors' span, canvas units

    static void Describe(auto& kind) {
        kind.Field("anchorMin", &RectTransform::anchorMin)
            .Field("anchorMax", &RectTransform::anchorMax)
            .Field("pivot", &RectTransform::pivot)
            .Field("anchoredPosition", &RectTransform::anchoredPosition)
            .Field("sizeDelta", &RectTransform::sizeDelta);
    }

    // Anchors spanning the whole parent, no offsets.
    void Stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
        anchoredPosition = {0, 0};
    }
    // Sets sizeDelta so that the rect has this size, in canvas units.
    void SetSize(Vec2 size);

    // Results of the latest layout pass.
    const Rect& screenRect() const { return screenRect_; }  // pixels, y down
    const Rect& canvasRect() const { return canvasRect_; }  // canvas units, y up, with local scales
    Vec2 size() const { return size_; }                     // canvas units, without local scales

private:
    friend class UiSystem;
    Rect screenRect_;
    Rect canvasRect_;
    Vec2 size_;
};

enum class RenderMode { Overlay = 0, Camera = 1 };
enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
inline EnumNames<RenderMode> NamesOf(RenderMode) {
    return {"RenderMode", {{"Overlay", RenderMode::Overlay}, {"Camera", RenderMode::Camera}}};
}
inline EnumNames<ScaleMode> NamesOf(ScaleMode) {
    return {"ScaleMode",
            {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
             {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}}};
}
inline EnumNames<ScreenMatchMode> NamesOf(ScreenMatchMode) {
    return {"ScreenMatchMode",
            {{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
             {"Expand", ScreenMatchMode::Expand},
             {"Shrink", ScreenMatchMode::Shrink}}};
}

// The root of a UI. Covers the whole screen. Root canvases draw in order of sortingOrder (then of
// their enabling); nested canvases are ordinary parts of their parent canvas.
class Canvas final : public Behaviour {
    DM_KIND(Canvas)
public:
    RenderMode renderMode = RenderMode::Overlay;
    int sortingOrder = 0;
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1280, 720};
    // Expand keeps the whole reference area on screen: on phones wider than 16:9 it matches the
    // height (buttons keep their finger size, corner controls move apart), on 4:3 it matches the
    // width so nothing laid out for 1280 wide overlaps.
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
    float matchWidthOrHeight = 0;  // MatchWidthOrHeight only: 0 = width, 1 = height
    float constantScaleFactor = 1;

    static void Describe(auto& kind) {
        kind.Field("renderMode", &Canvas::renderMode)
            .Field("sortingOrder", &Canvas::sortingOrder)
            .Field("scaleMode", &Canvas::scaleMode)
            .Field("referenceResolution", &Canvas::referenceResolution)
            .Field("screenMatchMode", &Canvas::screenMatchMode)
            .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
            .Field("constantScaleFactor", &Canvas::constantScaleFactor);
    }

    // Screen pixels per canvas unit for the current screen size.
    float scaleFactor() const;
    // The canvas size in canvas units.
    Vec2 canvasSize() const;
    // The outermost canvas above or on an object, or null.
    static Canvas* RootOf(const SceneObject& obj);

    void Awake() override;

protected:
    void JoinServices() final;
    void LeaveServices() final;
};

// ---- graphics ----------------------------------------------------------------------------------

// Something drawn in a UI rect. raycastTarget is the pointer-hit switch: when off, pointers pass
// through to whatever is below.
class Graphic : public Behaviour {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    // The fields every graphic kind has.
    static void Describe(auto& kind) {
        kind.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
    }
};

class Image final : public Graphic {
    DM_KIND(Image)
public:
    const Sprite* sprite = nullptr;  // none draws a plain rectangle of the colour
    float fillAmount = 1;            // horizontal fill from the left, 0..1

    static void Describe(auto& kind) {
        kind.Field("sprite", &Image::sprite);
        Graphic::Describe(kind);
        kind.Field("fillAmount", &Image::fillAmount);
    }
    // Resizes the rect to the sprite's own size (as the sprite-size source reports it); no sprite or
    // no source leaves the size as it is.
    void SetNativeSize();
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
inline EnumNames<TextAnchor> NamesOf(TextAnchor) {
    return {"TextAnchor",
            {{"UpperLeft", TextAnchor::UpperLeft},
             {"UpperCenter", TextAnchor::UpperCenter},
             {"UpperRight", TextAnchor::UpperRight},
             {"MiddleLeft", TextAnchor::MiddleLeft},
             {"MiddleCenter", TextAnchor::MiddleCenter},
             {"MiddleRight", TextAnchor::MiddleRight},
             {"LowerLeft", TextAnchor::LowerLeft},
             {"LowerCenter", TextAnchor::LowerCenter},
             {"LowerRight", TextAnchor::LowerRight}}};
}

// A label in the system UI font. Lines wrap at the rect's width; "\n" breaks a line.
class Text final : public Graphic {
    DM_KIND(Text)
public:
    std::string text;
    int fontSize = 14;  // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;

    static void Describe(auto& kind) {
        Graphic::Describe(kind);
        kind.Field("text", &Text::text)
            .Field("fontSize", &Text::fontSize)
            .Field("alignment", &Text::alignment);
    }
};

// ---- pointer events ----------------------------------------------------------------------------

struct PointerEventData {
    int pointerId = 0;   // the finger's id in the touch list
    Vec2 position;       // screen pixels, y down
    Vec2 delta;          // movement since the last frame, pixels
    Vec2 pressPosition;  // where the finger landed
    Vec2 scrollDelta;    // wheel notches; y > 0 scrolls up
    bool dragging = false;
    Ref<SceneObject> pointerEnter;  // the object under the finger
    Ref<SceneObject> pointerPress;  // the object that received the down
};

// Controls implement any of these; the event system calls them on the components of the objects
// under the fingers.
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& e) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(const PointerEventData& e) = 0;
};

// ---- controls ----------------------------------------------------------------------------------

// The click bindings of a button: called in the order they were added. Bindings added while the
// event runs are first called by the next click; removed ones are not called any more.
class ClickEvent {
public:
    using Id = uint64_t;
    Id Add(std::function<void()> fn, const void* owner = nullptr);
    bool Remove(Id id);
    // Removes every binding added with this owner; scene-data bindings have no owner.
    size_t RemoveOwnedBy(const void* owner);
    bool HasOwned(const void* owner) const;
    void Clear();
    void Invoke();
    size_t size() const;

private:
    struct Binding {
        Id id;
        const void* owner;
        std::function<void()> fn;
        bool removed = false;
    };
    std::vector<Binding> bindings_;
    int invoking_ = 0;
};

class Button final : public Behaviour,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
    DM_KIND(Button)
public:
    ClickEvent onClick;
    bool interactable = true;
    // Tints multiplied into the target graphic (the image on the button's object when unset).
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};

    static void Describe(auto& kind) {
        kind.Field("interactable", &Button::interactable)
            .Field("targetGraphic", &Button::targetGraphic)
            .Field("normalColor", &Button::normalColor)
            .Property("onClick", [](Button& b, std::vector<Binding> calls) {
                for (Binding& c : calls)
                    b.onClick.Add([c = std::move(c)] { c.Invoke(); });
            });
    }

    bool pressed() const { return presses_ > 0; }
    Color CurrentTint() const;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    void OnDisable() override { presses_ = 0; }

private:
    int presses_ = 0;
};

// A viewport through which a content rect is dragged by a finger or scrolled by the wheel, clamped so
// that the content never leaves a gap in the viewport (content smaller than the viewport stays at
// its top-left). What lies below the viewport is clipped to it, for drawing and for pointer hits.
class ScrollRect final : public Behaviour,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IScrollHandler {
    DM_KIND(ScrollRect)
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // none: this object's own rect
    bool horizontal = false;
    bool vertical = true;
    float scrollSensitivity = 40;  // canvas units per wheel notch

    static void Describe(auto& kind) {
        kind.Field("content", &ScrollRect::content)
            .Field("viewport", &ScrollRect::viewport)
            .Field("horizontal", &ScrollRect::horizontal)
            .Field("vertical", &ScrollRect::vertical)
            .Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
    }

    // Moves the content back inside the limits at once.
    void Clamp();
    // The object whose rect clips: the viewport's, else this one.
    SceneObject& viewportObject() const;

    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void OnScroll(const PointerEventData& e) override;
    void LateUpdate() override { Clamp(); }

private:
    void MoveBy(Vec2 canvasDelta);
};

// Which control a thing is. The game numbers its controls and names them for content files
// (NameControlRoles, at start-up before any content is read); the engine only matches them.
enum class ControlRole : uint8_t {};
void NameControlRoles(std::vector<std::pair<std::string_view, ControlRole>> names);
EnumNames<ControlRole> NamesOf(ControlRole);

// Marks an on-screen control that the keyboard and game controllers press with a virtual finger
// (the key map in Input says which inputs press which role).
class VirtualFingerTarget final : public Behaviour {
    DM_KIND(VirtualFingerTarget)
public:
    ControlRole role{};
    static void Describe(auto& kind) { kind.Field("role", &VirtualFingerTarget::role); }

protected:
    void JoinServices() final;
    void LeaveServices() final;
};

// ---- drawing -----------------------------------------------------------------------------------

struct UiImageDraw {
    const Sprite* sprite = nullptr;  // none: a plain rectangle of the tint
    Rect dst;                        // the whole rect, pixels
    Color tint;
    float fillAmount = 1;  // draw only the left fraction of dst (and of the sprite)
    Rect clip;             // draw nothing outside this
    float rotation = 0;    // degrees about z, counter-clockwise on screen, about the pivot
    Vec2 pivot;            // pixels
    bool flipX = false, flipY = false;
};

struct UiTextDraw {
    const Bitmap* image = nullptr;  // the rendered label, already in its colour; drawn 1:1
    Rect dst;                       // pixels; the image's size
    Rect clip;
};

class UiPainter {
public:
    virtual ~UiPainter() = default;
    virtual void DrawImage(const UiImageDraw& d) = 0;
    virtual void DrawText(const UiTextDraw& d) = 0;
};

// ---- the UI service ----------------------------------------------------------------------------

// The world's UI: screen size, layout, drawing and hit-testing of every root canvas.
//
// The layout is kept, not made afresh each frame: the service remembers the tree below each root
// canvas (objects, their components, which of them draw or take hits) and what each rect was laid
// out from (anchors, pivot, position, size, local scale and turn, active flags, the screen and the
// canvas settings). Each frame it compares those with the objects, which costs a few loads per
// object, and lays out again only when something differs; a changed tree is gathered again first.
// Camera canvases are laid out every frame, since the camera moves their world positions.
class UiSystem final : public WorldService, public FrameHook {
public:
    explicit UiSystem(World& w);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The screen (the game's viewport) in pixels; 1280x720 until told otherwise. With a source, the
    // screen follows it (the renderer's letterboxed screen); SetScreenSize then sets it until the
    // next layout.
    void SetScreenSize(int width, int height);
    void SetScreenSizeSource(std::function<std::pair<int, int>()> fn) { screenSource_ = std::move(fn); }
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }

    // Camera-mode canvases give their objects world positions through this (the main camera's
    // screen-to-world conversion at depth 0). Until set: a camera at the origin with half-height 5.
    void SetScreenToWorld(std::function<Vec3(Vec2)> fn) { screenToWorld_ = std::move(fn); }
    Vec3 ScreenToWorld(Vec2 screen) const;

    // The size of a sprite in canvas units, for SetNativeSize; set by the renderer.
    void SetSpriteSizeSource(std::function<std::optional<Vec2>(const Sprite*)> fn) {
        spriteSize_ = std::move(fn);
    }
    std::optional<Vec2> SpriteNativeSize(const Sprite* s) const;

    UiFonts& fonts() { return *fonts_; }

    // Gathers the trees and lays out every root canvas now, changed or not.
    void Layout();
    // Brings the layout up to date: lays out again where anything it depends on changed.
    void EnsureLayout();
    // Brings the layout up to date and draws every root canvas, back to front.
    void Draw(UiPainter& painter);
    // Layout passes made so far (for tests and benchmarks).
    uint64_t layoutCount() const { return layouts_; }

    // The fresh screen rect of a UI object (laid out now), or none when it is not below a canvas.
    std::optional<Rect> ScreenRectOf(const SceneObject& obj) const;
    std::optional<Rect> CanvasRectOf(const SceneObject& obj) const;
    // The size of a UI object's rect in canvas units, without local scales (laid out now).
    std::optional<Vec2> LayoutSizeOf(const SceneObject& obj) const;

    // The topmost pointer-hit graphic at a screen point (as of the latest layout), or null.
    SceneObject* Raycast(Vec2 screen) const;
    // All of them, topmost first.
    void RaycastAll(Vec2 screen, std::vector<SceneObject*>& out) const;

    // The first enabled virtual-finger target of a role (active, below a canvas), or null.
    VirtualFingerTarget* FindTarget(ControlRole role) const;

    void RunPhase(FramePhase phase) override;

    struct Frame;  // a node's place during layout (Ui.cpp)
    struct Node;   // an object below a root canvas, as last gathered (Ui.cpp)

private:
    friend class Canvas;
    friend class VirtualFingerTarget;
    struct Hit {
        Handle object;
        Rect rect;
        Rect clip;
    };
    struct GraphicSlot {
        Graphic* graphic;
        Image* image;                              // the graphic as an image, or null
        Text* text;                                // the graphic as a label, or null
        bool live = false, raycastTarget = false;  // as laid out
    };
    enum class Change { None, Layout, Tree };
    void SyncScreen();
    void CollectRoots();
    Change Compare();  // marks the root trees to lay out again
    void Gather();
    void Gather(SceneObject& obj, int parent, Canvas& canvas);
    void LayOut();
    void DrawNode(const Node& n, UiPainter& painter);
    std::optional<Frame> FrameOf(const SceneObject& obj) const;

    World& world_;
    int screenW_ = 1280, screenH_ = 720;
    std::function<std::pair<int, int>()> screenSource_;
    std::function<Vec3(Vec2)> screenToWorld_;
    std::function<std::optional<Vec2>(const Sprite*)> spriteSize_;
    std::unique_ptr<UiFonts> fonts_;
    std::vector<Ref<Canvas>> canvases_;  // in order of enabling
    std::vector<Ref<VirtualFingerTarget>> targets_;
    // What the latest layout was made from, and what it gave.
    std::vector<Canvas*> roots_, gatheredRoots_;  // back to front
    std::vector<Node> nodes_;                     // every root canvas's tree, depth first
    std::vector<Handle> components_;              // the components of each node, as gathered
    std::vector<GraphicSlot> graphics_;           // the graphics of each node, in component order
    std::vector<Hit> hits_;                       // back to front
    int laidOutW_ = 0, laidOutH_ = 0;
    bool forceLayout_ = true;
    uint64_t layouts_ = 0;
};

}  // namespace dm
