/*
 * Checks canvas scaling, rect layout, kept layouts, software drawing, scrolling and labels on
 * small scenes built in code. A test sets component fields directly, then runs frames with Step or
 * asks the UiSystem at once, and compares the result with numbers worked out by hand. Canvas units
 * count up from the bottom-left corner while screen pixels count down from the top, so on a 720
 * high screen at scale 1 a rect at y 100 and 50 high covers screen y 570 to 620. Drawing tests
 * paint into a Bitmap of the screen's size and read pixels back from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "platform/base/Log.h"
#include "platform/ui/SoftwarePainter.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui/UiText.h"

using namespace dm;
using namespace dm::test;

namespace {

// Pixels read as red, green, blue, alpha from the highest byte down; kClear has alpha 0, which is
// what a pixel nobody painted gives.
constexpr uint32_t kRed = 0xff0000ff, kClear = 0;

// The hundredth of a pixel takes up float rounding from scales such as 2340/1280.
void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.w, want.w, 0.01f) << what;
    EXPECT_NEAR(got.h, want.h, 0.01f) << what;
}

// The wanted scales come from the ratios to a 1280x720 layout. At 2340x1080 these are 1.828 across
// and 1.5 down: Expand takes the smaller, Shrink the larger, and a match of 0.5 their geometric
// mean, about 1.656.
TEST(CanvasTest, ScalesTheReferenceLayoutToAnyScreen) {
    struct Case {
        int w, h;
        ScreenMatchMode mode;
        float match;
        float scale;
    };
    const std::vector<Case> cases = {
        {1280, 720, ScreenMatchMode::Expand, 0, 1.0f},
        {1920, 1080, ScreenMatchMode::Expand, 0, 1.5f},
        {2340, 1080, ScreenMatchMode::Expand, 0, 1.5f},    // a 19.5:9 phone: by height
        {1024, 768, ScreenMatchMode::Expand, 0, 0.8f},     // 4:3: by width, the whole layout fits
        {720, 1280, ScreenMatchMode::Expand, 0, 0.5625f},  // held upright
        {2340, 1080, ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(2340.0f / 1280.0f * 1.5f)},
        {2340, 1080, ScreenMatchMode::Shrink, 0, 2340.0f / 1280.0f},
    };
    for (const Case& c : cases) {
        UiScene s(c.w, c.h);
        auto* canvas = s.canvas->GetComponent<Canvas>();
        canvas->screenMatchMode = c.mode;
        canvas->matchWidthOrHeight = c.match;
        std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
        // Read before the first Step, so the factor has to follow the mode and match just set
        // without waiting for a frame.
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << what;

        // A button in the bottom-right corner, 20 units in from both edges.
        SceneObject* corner = s.world.CreateObject("Corner", s.canvas);
        auto* rt = corner->AddComponent<RectTransform>();
        // Anchor and pivot are both the bottom-right corner, so the position {-20, 20} is the gap
        // between the canvas's corner and the rect's own.
        rt->anchorMin = rt->anchorMax = rt->pivot = {1, 0};
        rt->anchoredPosition = {-20, 20};
        rt->sizeDelta = {100, 100};
        // A panel stretched over the screen with a margin of 20 units.
        SceneObject* panel = s.world.CreateObject("Panel", s.canvas);
        auto* prt = panel->AddComponent<RectTransform>();
        prt->Stretch();
        // With stretched anchors the size delta is added to the parent's size, so -40 leaves 20
        // units free on each side.
        prt->sizeDelta = {-40, -40};
        s.Step();

        float k = c.scale, W = static_cast<float>(c.w), H = static_cast<float>(c.h);
        // The 120 is the margin of 20 plus the size of 100. At 1024x768 the scale is 0.8, so the
        // corner rect starts at (928, 672) and is 80 pixels square.
        ExpectRect(rt->screenRect(), {W - 120 * k, H - 120 * k, 100 * k, 100 * k}, what + " corner");
        ExpectRect(prt->screenRect(), {20 * k, 20 * k, W - 40 * k, H - 40 * k}, what + " panel");
        // size() stays in canvas units: 1024 / 0.8 - 40 = 1240, although the panel is 992 pixels
        // wide.
        EXPECT_NEAR(prt->size().x, W / k - 40, 0.01f) << what;
    }
}

TEST(CanvasTest, ChildrenFollowTheirParentsAnchorsPivotsAndScales) {
    UiScene s;
    SceneObject* parent = s.Rect("Parent", 100, 100, 200, 200);
    SceneObject* child = s.world.CreateObject("Child", parent);
    auto* rt = child->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {1, 1};  // the parent's top-right corner
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {-10, -10};
    rt->sizeDelta = {20, 20};
    // The parent's top-right corner is at canvas (300, 300), so the child's centre is at (290,
    // 290) and its top edge at 300, which is screen y 420. No Step comes first: the query must lay
    // out by itself.
    EXPECT_EQ(*s.ui().ScreenRectOf(*child), (Rect{280, 420, 20, 20}));
    parent->localScale = {2, 2, 1};  // about the parent's pivot, its bottom-left corner
    EXPECT_EQ(*s.ui().ScreenRectOf(*parent), (Rect{100, 220, 400, 400}));
    // The child starts 180 units from the parent's pivot, so doubled it starts at 100 + 360 = 460.
    // Its top edge moves to canvas y 100 + 400 = 500, which is screen y 220.
    EXPECT_EQ(*s.ui().ScreenRectOf(*child), (Rect{460, 220, 40, 40}));
    EXPECT_FALSE(s.ui().ScreenRectOf(*s.world.CreateObject("Elsewhere"))) << "not below a canvas";
}

TEST(CanvasTest, UiObjectsTakeTheWorldPositionOfWhereTheyAreDrawn) {
    UiScene cam(1280, 720, RenderMode::Camera);
    // A hundred pixels make one world unit, and y is negated because screen y runs down.
    cam.ui().SetScreenToWorld([](Vec2 p) { return Vec3{p.x / 100, -p.y / 100, 0}; });
    SceneObject* stick = cam.Rect("Joystick", 100, 100, 200, 200);
    cam.Step();
    Vec3 p = stick->position();
    EXPECT_NEAR(p.x, 1.0f, 1e-4f);  // its pivot, the bottom-left corner, at screen (100, 620)
    EXPECT_NEAR(p.y, -6.2f, 1e-4f);
    // Twice the screen doubles the canvas scale, so the pivot moves from screen x 100 to 200 and
    // from world x 1 to 2.
    cam.ui().SetScreenSize(2560, 1440);
    cam.Step();
    EXPECT_NEAR(stick->position().x, 2.0f, 1e-4f) << "kept up to date each frame";

    UiScene overlay;
    SceneObject* o = overlay.Rect("Button", 100, 100, 200, 200);
    overlay.Step();
    EXPECT_EQ(o->position(), (Vec3{100, 620, 0})) << "overlay: the screen point in pixels";
}

TEST(CanvasTest, NativeSizeComesFromTheSpriteSizeSource) {
    UiScene s;
    // Only the address matters: the size source below compares pointers, and the test never draws
    // the scene.
    alignas(16) static char fakeSprite[16];
    const auto* sprite = reinterpret_cast<const Sprite*>(fakeSprite);
    SceneObject* icon = s.Rect("Icon", 0, 0, 10, 10);
    auto* image = icon->GetComponent<Image>();
    image->sprite = sprite;
    image->SetNativeSize();
    EXPECT_EQ(icon->GetComponent<RectTransform>()->sizeDelta, (Vec2{10, 10})) << "no source: unchanged";
    s.ui().SetSpriteSizeSource([&](const Sprite* sp) -> std::optional<Vec2> {
        if (sp == sprite) return Vec2{48, 32};
        return std::nullopt;
    });
    image->SetNativeSize();
    s.Step();
    EXPECT_EQ(icon->GetComponent<RectTransform>()->size(), (Vec2{48, 32}));
    // Stretched anchors: the size delta makes up the difference to the parent.
    auto* rt = icon->GetComponent<RectTransform>();
    // The anchors now span the parent's full width but no height. The width delta becomes 48 -
    // 1280 = -1232, while the height delta stays the plain 32.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 0};
    image->SetNativeSize();
    EXPECT_EQ(rt->sizeDelta, (Vec2{48 - 1280, 32}));
    EXPECT_EQ(*s.ui().LayoutSizeOf(*icon), (Vec2{48, 32}));
}

// Two panels side by side, each with a button in its bottom-left corner; a second canvas above.
struct KeptLayoutScene : UiScene {
    // The members are built in this order after the UiScene base: A and B need their panels to
    // exist first, and later siblings lie on top.
    SceneObject* left = Rect("Left", 0, 0, 400, 400);      // screen x 0..400, y 320..720
    SceneObject* right = Rect("Right", 600, 0, 400, 400);  // screen x 600..1000
    SceneObject* a = Rect("A", 0, 0, 100, 100, left);      // screen x 0..100, y 620..720
    SceneObject* b = Rect("B", 0, 0, 100, 100, right);     // screen x 600..700
    // Made without an image, so a hit at its place falls through to Left until a case adds one.
    SceneObject* label = Rect("Label", 200, 200, 100, 100, left, false);
    // One frame runs here so that the first layout is already counted when a test reads
    // layoutCount.
    KeptLayoutScene() { Step(); }
    RectTransform& RectOf(SceneObject* o) { return *o->GetComponent<RectTransform>(); }
    // Name of the topmost object hit at a screen point in pixels, or an empty string when nothing
    // is there.
    std::string Hit(Vec2 at) {
        SceneObject* o = ui().Raycast(at);
        return o ? o->name : "";
    }
};

// Each case runs twice in fresh scenes. Alone, the layout count must stand still, rise after the
// change, and stand still again; beside a camera canvas only the outcome is checked. An input the
// layout forgets to watch shows up as a stale rect or hit.
TEST(CanvasTest, LaysOutAgainOnlyWhenSomethingItDependsOnChanged) {
    struct Case {
        const char* what;
        std::function<void(KeptLayoutScene&)> change;
        std::function<void(KeptLayoutScene&)> expect;
    };
    const std::vector<Case> cases = {
        {"anchored position",
         [](KeptLayoutScene& s) {
             s.RectOf(s.a).anchoredPosition = {50, 0};
         },
         [](KeptLayoutScene& s) {
             EXPECT_EQ(s.RectOf(s.a).screenRect(), (Rect{50, 620, 100, 100}));
         }},
        {"size",
         [](KeptLayoutScene& s) {
             s.RectOf(s.a).sizeDelta = {200, 100};
         },
         [](KeptLayoutScene& s) {
             // A now covers x 0..200; at its old width this point would hit Left.
             EXPECT_EQ(s.Hit({150, 650}), "A");
         }},
        {"anchors",
         [](KeptLayoutScene& s) {
             s.RectOf(s.a).anchorMin = s.RectOf(s.a).anchorMax = {1, 1};
         },
         [](KeptLayoutScene& s) {
             // A's bottom-left corner moves to Left's top-right corner at canvas (400, 400), so
             // its top is at 500, screen y 220. It may lie outside its parent.
             EXPECT_EQ(s.RectOf(s.a).screenRect(), (Rect{400, 220, 100, 100}));
         }},
        {"pivot",
         [](KeptLayoutScene& s) {
             s.RectOf(s.a).pivot = {1, 1};
         },
         [](KeptLayoutScene& s) {
             // A's top-right corner now sits on the parent's bottom-left corner, so A spans x
             // -100..0 and y 720..820, off the screen.
             EXPECT_EQ(s.RectOf(s.a).screenRect(), (Rect{-100, 720, 100, 100}));
         }},
        {"local scale",
         [](KeptLayoutScene& s) {
             s.left->localScale = {2, 2, 1};
         },
         [](KeptLayoutScene& s) {
             // Left grows about its bottom-left corner, which A shares, so A keeps that corner and
             // doubles to 200 pixels.
             EXPECT_EQ(s.RectOf(s.a).screenRect(), (Rect{0, 520, 200, 200}));
         }},
        {"turn",
         [](KeptLayoutScene& s) {
             s.a->SetLocalEulerAngles({0, 0, 30});
         },
         [](KeptLayoutScene& s) { EXPECT_NEAR(s.a->localEulerAngles().z, 30, 1e-3f); }},
        {"hidden", [](KeptLayoutScene& s) { s.a->SetActive(false); },
         [](KeptLayoutScene& s) {
             EXPECT_EQ(s.Hit({50, 650}), "Left");
         }},
        {"shown again",
         [](KeptLayoutScene& s) {
             // The Step between lets a frame run with A hidden, so that showing it is a change of
             // its own.
             s.a->SetActive(false);
             s.Step();
             s.a->SetActive(true);
         },
         [](KeptLayoutScene& s) {
             EXPECT_EQ(s.Hit({50, 650}), "A");
         }},
        {"children swapped between parents",
         [](KeptLayoutScene& s) {
             // With false the local placement is kept, so each button lands in the bottom-left
             // corner of its new panel. The panels still have one child each, so a check by child
             // count alone would miss this.
             s.a->SetParent(s.right, false);
             s.b->SetParent(s.left, false);
         },
         [](KeptLayoutScene& s) {
             EXPECT_EQ(s.Hit({50, 650}), "B");
             EXPECT_EQ(s.Hit({650, 650}), "A");
         }},
        {"a graphic added", [](KeptLayoutScene& s) { s.label->AddComponent<Image>(); },
         [](KeptLayoutScene& s) {
             EXPECT_EQ(s.Hit({250, 450}), "Label");
         }},
        // The image goes at the end of a frame and a label takes its place: as many components as
        // before, but not the same.
        {"a graphic replaced",
         [](KeptLayoutScene& s) {
             s.world.Destroy(s.a->GetComponent<Image>());
             s.Step();
             // The label takes no hits, so the point falls through to Left; a layout kept from
             // before would still answer A.
             s.a->AddComponent<Text>()->raycastTarget = false;
         },
         [](KeptLayoutScene& s) {
             EXPECT_EQ(s.Hit({50, 650}), "Left");
         }},
        {"a graphic disabled", [](KeptLayoutScene& s) { s.a->GetComponent<Image>()->SetEnabled(false); },
         [](KeptLayoutScene& s) {
             EXPECT_EQ(s.Hit({50, 650}), "Left");
         }},
        {"hits switched off", [](KeptLayoutScene& s) { s.a->GetComponent<Image>()->raycastTarget = false; },
         [](KeptLayoutScene& s) {
             EXPECT_EQ(s.Hit({50, 650}), "Left");
         }},
        {"the screen", [](KeptLayoutScene& s) { s.ui().SetScreenSize(640, 360); },
         [](KeptLayoutScene& s) {
             // The scale drops to 0.5, so A is 50 pixels square and its top is at 360 - 50 = 310.
             EXPECT_EQ(s.RectOf(s.a).screenRect(), (Rect{0, 310, 50, 50}));
         }},
        {"the canvas's reference size",
         [](KeptLayoutScene& s) {
             s.canvas->GetComponent<Canvas>()->referenceResolution = {640, 360};
         },
         [](KeptLayoutScene& s) {
             EXPECT_EQ(s.RectOf(s.a).screenRect(), (Rect{0, 520, 200, 200}));
         }},
        {"a position written over",
         [](KeptLayoutScene& s) {
             // The layout owns the position of a UI object: what is written here has to give way
             // to A's pivot point, screen (0, 720), in the next frame.
             s.a->localPosition = {999, 999, 0};
         },
         [](KeptLayoutScene& s) {
             EXPECT_EQ(s.a->position(), (Vec3{0, 720, 0}));
         }},
        {"a canvas above",
         [](KeptLayoutScene& s) {
             SceneObject* top = s.world.CreateObject("Top");
             // The higher sorting order puts this canvas over the first, and Cover lies exactly
             // where A is.
             top->AddComponent<Canvas>()->sortingOrder = 1;
             s.Rect("Cover", 0, 0, 100, 100, top);
         },
         [](KeptLayoutScene& s) {
             EXPECT_EQ(s.Hit({50, 650}), "Cover");
         }},
    };
    for (const Case& c : cases) {
        KeptLayoutScene s;
        uint64_t before = s.ui().layoutCount();
        s.Step(3);
        EXPECT_EQ(s.ui().layoutCount(), before) << c.what << ": nothing changed yet";
        c.change(s);
        s.Step();
        // Only greater, not one more, because some changes run a Step of their own and may be laid
        // out twice.
        EXPECT_GT(s.ui().layoutCount(), before) << c.what;
        c.expect(s);
        before = s.ui().layoutCount();
        s.Step(3);
        EXPECT_EQ(s.ui().layoutCount(), before) << c.what << ": laid out once, then kept";
    }
    // Beside a canvas drawn through the camera, which is laid out again every frame, the other
    // canvas still follows each change.
    for (const Case& c : cases) {
        // The count is left out here: the camera canvas raises it every frame, which would hide
        // whether the other canvas was laid out.
        KeptLayoutScene s;
        SceneObject* controls = s.world.CreateObject("Controls");
        auto* canvas = controls->AddComponent<Canvas>();
        canvas->renderMode = RenderMode::Camera;
        // Below the other canvas, and with its control far right at x 1200, so that it can't take
        // the hits the cases ask for.
        canvas->sortingOrder = -1;
        s.Rect("Stick", 1200, 0, 10, 10, controls);
        s.Step(3);
        c.change(s);
        s.Step();
        SCOPED_TRACE(std::string(c.what) + ", beside a camera canvas");
        c.expect(s);
    }
}

TEST(SoftwarePainterTest, FillFractionShowsAtThePixels) {
    struct Case {
        // The field names are the screen x of the pixels read, all within the bar's row at y 590.
        float fill;
        uint32_t at120, at149, at151, at299;
    };
    const std::vector<Case> cases = {
        {0.25f, kRed, kRed, kClear, kClear},
        {0.0f, kClear, kClear, kClear, kClear},
        {1.0f, kRed, kRed, kRed, kRed},
        {1.5f, kRed, kRed, kRed, kRed},  // clamped
    };
    for (const Case& c : cases) {
        UiScene s;
        // The bar is 200 pixels wide from x 100, so a quarter fill ends at x 150. The pixels at
        // 149 and 151 lie on either side of that edge.
        SceneObject* bar = s.Rect("Health", 100, 100, 200, 50);  // screen x 100..300, y 570..620
        auto* image = bar->GetComponent<Image>();
        image->color = {1, 0, 0, 1};
        image->fillAmount = c.fill;
        Bitmap target(1280, 720);
        SoftwarePainter painter(target);
        s.ui().Draw(painter);
        const Bitmap& t = target;
        EXPECT_EQ(SoftwarePainter::PixelAt(t, 120, 590), c.at120) << c.fill;
        EXPECT_EQ(SoftwarePainter::PixelAt(t, 149, 590), c.at149) << c.fill;
        EXPECT_EQ(SoftwarePainter::PixelAt(t, 151, 590), c.at151) << c.fill;
        EXPECT_EQ(SoftwarePainter::PixelAt(t, 299, 590), c.at299) << c.fill;
        EXPECT_EQ(SoftwarePainter::PixelAt(t, 120, 565), kClear) << "nothing above the bar";
    }
}

TEST(SoftwarePainterTest, ButtonsShowTheirPressAndLaterSiblingsDrawOnTop) {
    UiScene s;
    SceneObject* o = s.Rect("Shoot", 0, 0, 100, 100);  // screen y 620..720
    o->AddComponent<Button>();
    SceneObject* cover = s.Rect("Cover", 50, 0, 100, 100);
    // Cover spans x 50..150 and so hides the right half of Shoot: x 70 shows the overlap, x 20 the
    // button alone.
    cover->GetComponent<Image>()->color = {0, 0, 1, 1};
    Bitmap target(1280, 720);
    SoftwarePainter painter(target);
    s.ui().Draw(painter);
    EXPECT_EQ(SoftwarePainter::PixelAt(target, 20, 700), 0xffffffffu);
    EXPECT_EQ(SoftwarePainter::PixelAt(target, 70, 700), 0x0000ffffu);
    // The press needs a Step before the next Draw, since the button learns of the finger during
    // the frame.
    s.input().FingerDown({20, 700});
    s.Step();
    s.ui().Draw(painter);
    // The white button darkens to 0xc7, 199 of 255 or about 0.78, and stays opaque.
    EXPECT_EQ(SoftwarePainter::PixelAt(target, 20, 700), 0xc7c7c7ffu) << "pressed tint";
}

// A list of 10 rows of 100 units in a viewport 300 high; row i is a button that counts its clicks.
struct ListScene : UiScene {
    // The list has an image of its own, and its 300 units are the viewport that the 1000 units of
    // content move behind.
    SceneObject* list = Rect("List", 100, 100, 400, 300);  // screen x 100..500, y 320..620
    SceneObject* content = world.CreateObject("Content", list);
    ScrollRect* scroll = list->AddComponent<ScrollRect>();
    std::vector<int> clicks = std::vector<int>(10, 0);
    ListScene() {
        auto* rt = content->AddComponent<RectTransform>();
        // The content hangs from the viewport's top-left corner, so its anchored y is the distance
        // scrolled: 0 shows row 0 at the top, and 1000 - 300 = 700 is the furthest.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
        rt->sizeDelta = {400, 1000};
        for (int i = 0; i < 10; ++i) {
            // Rows are placed from the content's bottom edge, so row 0 gets y 900, the top, and
            // row 9 gets y 0.
            SceneObject* row =
                Rect("Row" + std::to_string(i), 0, static_cast<float>(900 - 100 * i), 400, 100, content);
            row->GetComponent<Image>()->color = {1, 0, 0, 1};
            // The handler keeps a pointer to this scene, so a ListScene must stay where it was
            // built.
            row->AddComponent<Button>()->onClick.Add([this, i] { ++clicks[static_cast<size_t>(i)]; });
        }
        scroll->content = rt;
        Step();
    }
    float offset() const { return content->GetComponent<RectTransform>()->anchoredPosition.y; }
    // Presses, moves in equal parts and lets go, with a frame after each so the UI sees every
    // stage. From y 600 to 400 in four steps the finger is at 550, 500, 450 and 400.
    void Drag(Vec2 from, Vec2 to, int steps = 4) {
        int f = input().FingerDown(from);
        Step();
        for (int i = 1; i <= steps; ++i) {
            input().FingerMove(f, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            Step();
        }
        input().FingerUp(f);
        Step();
    }
};

TEST(ScrollViewTest, FingerDragsAndWheelScrollsWithinTheLimits) {
    ListScene s;
    s.Drag({300, 600}, {300, 400});
    EXPECT_FLOAT_EQ(s.offset(), 200) << "the list follows the finger up";
    EXPECT_EQ(s.clicks, std::vector<int>(10, 0)) << "a drag is not a click";
    // From 200 the drag of 600 would reach 800, past the limit of 700.
    s.Drag({300, 600}, {300, 0});
    EXPECT_FLOAT_EQ(s.offset(), 700) << "clamped at the last row";
    // One notch is worth 40 units, so 700 becomes 660.
    s.input().Scroll({300, 500}, {0, 1});
    s.Step();
    EXPECT_FLOAT_EQ(s.offset(), 660) << "a wheel notch up shows earlier rows";
    s.input().Scroll({900, 500}, {0, 1});
    s.Step();
    EXPECT_FLOAT_EQ(s.offset(), 660) << "the wheel outside the list does nothing";
    // A hundred notches would be 4000 units, far past the 660 that are left.
    s.input().Scroll({300, 500}, {0, 100});
    s.Step();
    EXPECT_FLOAT_EQ(s.offset(), 0) << "clamped at the first row";

    // Rows outside the viewport are neither hit nor drawn.
    s.input().FingerDown({300, 650});  // row 3 lies there, below the viewport
    s.Step();
    // The viewport ends at y 620 and nothing else lies at 650, so the finger must find no object
    // at all, not even the list.
    EXPECT_EQ(s.world.Service<EventSystem>().HoveredBy(0), nullptr);
    Bitmap target(1280, 720);
    SoftwarePainter painter(target);
    s.ui().Draw(painter);
    // At offset 0 row 2 covers y 520..620, so 610 is the last visible row and 630 would be row 3.
    EXPECT_EQ(SoftwarePainter::PixelAt(target, 300, 610), kRed);
    EXPECT_EQ(SoftwarePainter::PixelAt(target, 300, 630), kClear);

    // A tap on a row clicks it.
    ListScene t;
    // A fresh scene, because the finger in the first one is still down. The tap is set for the
    // next frame, and three frames leave room for its press and release; y 450 lies in row 1,
    // which covers 420..520.
    t.input().script().Tap(t.world.time().frameCount + 1, 300, 450);  // row 1
    t.Step(3);
    EXPECT_EQ(t.clicks[1], 1);
}

TEST(ScrollViewTest, ShortContentStaysAtTheTop) {
    ListScene s;
    // The content is now shorter than the viewport, 200 against 300. The limit must then be 0, not
    // -100, or the list would hang away from its top edge.
    s.content->GetComponent<RectTransform>()->sizeDelta = {400, 200};
    s.Drag({300, 600}, {300, 400});
    EXPECT_FLOAT_EQ(s.offset(), 0);
}

// True when a pixel in the rect has a non-zero alpha. The right and bottom edges are left out, so
// the full 1280x720 rect stays inside the bitmap.
bool AnyPixel(const Bitmap& t, const Rect& r) {
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x)
            if (SoftwarePainter::PixelAt(t, x, y) & 0xff) return true;
    return false;
}

TEST(TextTest, LabelsDrawAndAreRenderedOnlyWhenTheyChange) {
    UiScene s;
    // Fonts come from the system, so a machine without one skips the test rather than failing it.
    if (!s.ui().fonts().available()) GTEST_SKIP() << "no system font: " << s.ui().fonts().error();
    SceneObject* o = s.Rect("Title", 100, 100, 600, 100, nullptr, false);  // screen x 100..700, y 520..620
    auto* label = o->AddComponent<Text>();
    label->text = "Dunmarrow";
    label->fontSize = 40;
    label->alignment = TextAnchor::MiddleCenter;
    Bitmap target(1280, 720);
    SoftwarePainter painter(target);
    s.ui().Draw(painter);
    EXPECT_TRUE(AnyPixel(target, {300, 540, 200, 60})) << "text around the middle of the rect";
    EXPECT_FALSE(AnyPixel(target, {0, 0, 1280, 500}));
    EXPECT_FALSE(AnyPixel(target, {100, 520, 60, 100})) << "centred, so the left end is empty";

    // Taken after the first draw, which had to render the label, so later renders show up as a
    // difference.
    uint64_t renders = s.ui().fonts().renderCount();
    for (int i = 0; i < 5; ++i)
        s.ui().Draw(painter);
    EXPECT_EQ(s.ui().fonts().renderCount(), renders) << "an unchanged label comes from the cache";
    label->text = "Mission fail";
    s.ui().Draw(painter);
    EXPECT_EQ(s.ui().fonts().renderCount(), renders + 1);
    // The colour is part of the rendered label, so changing it costs a render just as new text
    // does.
    label->color = {1, 0, 0, 1};
    s.ui().Draw(painter);
    EXPECT_EQ(s.ui().fonts().renderCount(), renders + 2);
}

TEST(TextTest, AMissingFontIsReportedOnceAndLabelsDrawNothing) {
    // Has to exist before the first draw so that the font error lands in its entries.
    MemoryLogSink sink;
    UiScene s;
    s.ui().fonts().SetFontFile("/nonexistent/fonts/none.ttf");
    SceneObject* o = s.Rect("Label", 0, 0, 400, 100, nullptr, false);
    o->AddComponent<Text>()->text = "Quit";
    Bitmap target(1280, 720);
    SoftwarePainter painter(target);
    // Drawn twice on purpose: the second draw meets the same missing font and must not log it
    // again.
    s.ui().Draw(painter);
    s.ui().Draw(painter);
    EXPECT_FALSE(s.ui().fonts().available());
    EXPECT_NE(s.ui().fonts().error().find("/nonexistent/fonts/none.ttf"), std::string::npos);
    EXPECT_FALSE(AnyPixel(target, {0, 0, 1280, 720}));
    size_t errors = 0;
    for (auto& e : sink.entries)
        errors += e.level == LogLevel::Error ? 1 : 0;
    EXPECT_EQ(errors, 1u);
}

}  // namespace
