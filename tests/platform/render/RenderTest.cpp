#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/render/Camera.h"
#include "platform/render/RenderService.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/World.h"
#include "platform/sdl/SdlWindow.h"

namespace dm {
namespace {

constexpr Rgba8 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255};
constexpr Rgba8 kBlack{0, 0, 0, 255}, kGrey{128, 128, 128, 255};

// A 160 x 90 screen looking at a 10-unit-tall view: 9 pixels per unit, world (0, 0) at pixel (80, 45).
struct Scene {
    World world;
    SpriteLibrary lib;
    RenderService& render = world.Service<RenderService>();
    SoftwareBackend* out = nullptr;
    Camera* cam = nullptr;

    explicit Scene(int w = 160, int h = 90) {
        auto b = std::make_unique<SoftwareBackend>(w, h);
        out = b.get();
        render.SetBackend(std::move(b));
        SceneObject* c = world.CreateObject("Main Camera");
        c->tag = "MainCamera";
        c->localPosition = {0, 0, -10};
        cam = c->AddComponent<Camera>();
        cam->backgroundColor = {0.5f, 0.5f, 0.5f, 1};
    }
    // A solid square `units` wide with its pivot at the bottom-left corner.
    const Sprite* Solid(const std::string& name, Rgba8 c, float units = 2) {
        return lib.AddImage(name, Bitmap(9, 9, c), {0, 0}, 9 / units);
    }
    SpriteRenderer* Add(const Sprite* s, Vec3 pos, int order = 0) {
        SceneObject* o = world.CreateObject("sprite");
        o->localPosition = pos;
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = s;
        r->sortingOrder = order;
        return r;
    }
    // Output pixel at a world point (the pixel whose centre is just right of and above it).
    Rgba8 At(float wx, float wy) {
        Vec3 s = cam->WorldToScreenPoint({wx, wy, 0});
        IntRect r = render.screenRect();
        return out->frame().At(r.x + static_cast<int>(std::floor(s.x)),
                               r.y + r.h - 1 - static_cast<int>(std::floor(s.y)));
    }
    void Frame() { world.StepFixed(); }
};

TEST(Render, HigherSortingOrderIsDrawnOnTopAndTiesKeepTheirOrder) {
    Scene s;
    auto* red = s.Add(s.Solid("red", kRed), {0, 0}, 5);
    auto* blue = s.Add(s.Solid("blue", kBlue), {1, 1}, 2);
    s.Frame();
    EXPECT_EQ(s.At(1.5f, 1.5f), kRed);    // overlap: the higher order wins though it was added first
    EXPECT_EQ(s.At(2.5f, 2.5f), kBlue);   // blue alone
    EXPECT_EQ(s.At(-0.5f, 0.5f), kGrey);  // the camera's background
    blue->sortingOrder = 9;
    s.Frame();
    EXPECT_EQ(s.At(1.5f, 1.5f), kBlue);
    red->sortingOrder = -3;
    blue->sortingOrder = -3;
    // Equal orders: the one that appeared later is drawn later, frame after frame.
    for (int i = 0; i < 3; ++i) {
        s.Frame();
        EXPECT_EQ(s.At(1.5f, 1.5f), kBlue);
    }
    // Disabling and enabling again does not reshuffle equals.
    red->SetEnabled(false);
    s.Frame();
    EXPECT_EQ(s.At(0.5f, 0.5f), kGrey);
    red->SetEnabled(true);
    s.Frame();
    EXPECT_EQ(s.At(1.5f, 1.5f), kBlue);
    EXPECT_EQ(s.render.lastDrawCount(), 2u);
}

TEST(Render, ColourTintMultipliesAndAlphaBlends) {
    Scene s;
    const Sprite* white = s.Solid("white", kWhite);
    s.Add(white, {0, 0})->color = {1, 0.5f, 0, 1};
    s.Add(white, {-4, 0})->color = {0, 0, 1, 0.5f};  // half-transparent blue over the grey background
    s.Add(white, {4, 0})->color = {1, 1, 1, 0};      // invisible
    // Half-transparent pixels of the picture itself, drawn one to one (the row-at-a-time path).
    s.Add(s.lib.AddImage("glass", Bitmap(9, 9, {0, 0, 255, 128}), {0, 0}, 9), {-8, -3});
    s.Frame();
    for (float x : {-7.9f, -7.5f, -7.1f})
        EXPECT_EQ(s.At(x, -2.5f), (Rgba8{64, 64, 192, 255})) << x;
    EXPECT_EQ(s.At(1, 1), (Rgba8{255, 128, 0, 255}));
    Rgba8 half = s.At(-3, 1);
    EXPECT_NEAR(half.r, 64, 1);
    EXPECT_NEAR(half.g, 64, 1);
    EXPECT_NEAR(half.b, 192, 1);
    EXPECT_EQ(s.At(5, 1), kGrey);
}

TEST(Render, MirroringFlipsAboutThePivot) {
    // Left half red, right half green; pivot at the left edge, one unit per 4 pixels.
    Bitmap img(8, 4, kRed);
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x)
            img.Set(x, y, kGreen);
    struct Case {
        const char* what;
        Vec3 scale;
        Vec3 euler;
        bool flipX;
        bool mirrored;
    } cases[] = {
        {"as drawn", {1, 1, 1}, {0, 0, 0}, false, false},
        {"x scale -1", {-1, 1, 1}, {0, 0, 0}, false, true},
        {"half turn about y", {1, 1, 1}, {0, 180, 0}, false, true},
        {"flipX", {1, 1, 1}, {0, 0, 0}, true, true},
        {"x scale -1 and flipX", {-1, 1, 1}, {0, 0, 0}, true, false},
        {"half turn about y and x scale -1", {-1, 1, 1}, {0, 180, 0}, false, false},
    };
    for (const auto& c : cases) {
        Scene s;
        const Sprite* sp = s.lib.AddImage("halves", img, {0, 0}, 4);
        auto* r = s.Add(sp, {0, 0});
        r->object().localScale = c.scale;
        r->object().SetLocalEulerAngles(c.euler);
        r->flipX = c.flipX;
        s.Frame();
        float dir = c.mirrored ? -1.0f : 1.0f;
        EXPECT_EQ(s.At(dir * 0.5f, 0.5f), kRed) << c.what;    // next to the pivot
        EXPECT_EQ(s.At(dir * 1.5f, 0.5f), kGreen) << c.what;  // the far half
        EXPECT_EQ(s.At(-dir * 0.5f, 0.5f), kGrey) << c.what;  // nothing on the other side
    }
}

TEST(Render, FlipYAndHalfTurnAboutXMirrorVertically) {
    Bitmap img(4, 8, kRed);  // bottom half green
    for (int y = 4; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            img.Set(x, y, kGreen);
    for (int variant = 0; variant < 2; ++variant) {
        Scene s;
        auto* r = s.Add(s.lib.AddImage("tall", img, {0, 0}, 4), {0, 0});
        EXPECT_EQ((s.Frame(), s.At(0.5f, 0.5f)), kGreen);
        if (variant == 0)
            r->flipY = true;
        else
            r->object().SetLocalEulerAngles({180, 0, 0});
        s.Frame();
        EXPECT_EQ(s.At(0.5f, -0.5f), kGreen) << variant;  // still next to the pivot
        EXPECT_EQ(s.At(0.5f, -1.5f), kRed) << variant;
        EXPECT_EQ(s.At(0.5f, 0.5f), kGrey) << variant;
    }
}

TEST(Render, LetterboxKeepsTheGameAspect) {
    struct Case {
        int w, h;
        IntRect screen;
    } cases[] = {
        {160, 90, {0, 0, 160, 90}},
        {200, 200, {0, 44, 200, 112}},  // bars above and below
        {400, 90, {120, 0, 160, 90}},   // bars left and right
    };
    for (const auto& c : cases) {
        Scene s(c.w, c.h);
        s.Add(s.Solid("red", kRed, 100), {-50, -50});  // covers the whole view
        s.Frame();
        EXPECT_EQ(s.render.screenRect(), c.screen) << c.w << "x" << c.h;
        EXPECT_EQ(s.cam->pixelWidth, c.screen.w);
        EXPECT_EQ(s.cam->pixelHeight, c.screen.h);
        const Bitmap& f = s.out->frame();
        EXPECT_EQ(f.At(c.screen.x, c.screen.y), kRed);
        EXPECT_EQ(f.At(c.screen.x + c.screen.w - 1, c.screen.y + c.screen.h - 1), kRed);
        if (c.screen.y > 0) {
            EXPECT_EQ(f.At(c.w / 2, c.screen.y - 1), kBlack);
            EXPECT_EQ(f.At(c.w / 2, c.screen.y + c.screen.h), kBlack);
        }
        if (c.screen.x > 0) {
            EXPECT_EQ(f.At(c.screen.x - 1, c.h / 2), kBlack);
            EXPECT_EQ(f.At(c.screen.x + c.screen.w, c.h / 2), kBlack);
        }
        // The same world point lands on the same spot of the game's screen whatever the window.
        Vec2 mid =
            s.render.OutputToScreen({static_cast<float>(c.screen.x) + static_cast<float>(c.screen.w) / 2.0f,
                                     static_cast<float>(c.screen.y) + static_cast<float>(c.screen.h) / 2.0f});
        Vec3 w = s.cam->ScreenToWorldPoint({mid.x, mid.y, 10});
        EXPECT_NEAR(w.x, 0, 1e-4f);
        EXPECT_NEAR(w.y, 0, 1e-4f);
    }
}

TEST(Render, EveryFrameRepaintsTheBarsAndTheBackground) {
    struct Case {
        int w, h;
        float alpha;       // of the camera's grey background
        Rgba8 background;  // what the screen shows of it, over black
    } cases[] = {
        {160, 90, 1, kGrey},                  // the screen covers the whole output
        {200, 200, 1, kGrey},                 // bars above and below
        {400, 90, 1, kGrey},                  // bars left and right
        {200, 200, 0.5f, {64, 64, 64, 255}},  // a see-through background
        {400, 90, 0, kBlack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + std::to_string(c.alpha));
        Scene s(c.w, c.h);
        s.cam->backgroundColor.a = c.alpha;
        // Whatever the last frame left.
        s.out->SetViewport({0, 0, c.w, c.h});
        s.out->Clear({1, 0, 0, 1});
        s.Frame();
        const IntRect r = s.render.screenRect();
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const bool onScreen = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                wrong += !(s.out->frame().At(x, y) == (onScreen ? c.background : kBlack));
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Render, ScaledPixelArtStaysCrisp) {
    Scene s(320, 180);  // 18 pixels per unit
    Bitmap checker(2, 2, kWhite);
    checker.Set(1, 0, kBlack);
    checker.Set(0, 1, kBlack);
    s.Add(s.lib.AddImage("checker", checker, {0, 0}, 0.5f), {0, 0});  // each texel 2 units: 36 pixels
    s.Frame();
    const Bitmap& f = s.out->frame();
    // Every pixel of the quad is exactly one of the two colours, and the texel edge is sharp.
    int x0 = 160, y1 = 90;  // world (0, 0): left and bottom edges of the sprite
    for (int y = y1 - 72; y < y1; ++y)
        for (int x = x0; x < x0 + 72; ++x) {
            bool top = y < y1 - 36, left = x < x0 + 36;
            Rgba8 want = (top == left) ? kWhite : kBlack;
            ASSERT_EQ(f.At(x, y), want) << x << "," << y;
        }
}

TEST(Render, OverlaysDrawOnTopInScreenSpace) {
    Scene s(200, 200);  // the screen starts 44 pixels down
    s.Add(s.Solid("red", kRed, 100), {-50, -50}, 1000);
    std::vector<int> calls;
    int a = s.render.AddOverlay(
        [&](DrawSurface& c) {
            calls.push_back(1);
            c.FillRect({0, 0, 10, 10}, {0, 0, 1, 1});
        },
        1);
    s.render.AddOverlay(
        [&](DrawSurface& c) {
            calls.push_back(0);
            c.FillRect({5, 5, 10, 10}, {0, 1, 0, 1});
        },
        0);
    s.Frame();
    EXPECT_EQ(calls, (std::vector<int>{0, 1}));
    const Bitmap& f = s.out->frame();
    EXPECT_EQ(f.At(0, 44), kBlue);  // top-left of the screen, not of the window
    EXPECT_EQ(f.At(12, 56), kGreen);
    EXPECT_EQ(f.At(7, 50), kBlue);  // the later order on top
    EXPECT_EQ(f.At(100, 100), kRed);
    EXPECT_EQ(f.At(0, 43), kBlack);  // clipped to the screen
    s.render.RemoveOverlay(a);
    calls.clear();
    s.Frame();
    EXPECT_EQ(calls, (std::vector<int>{0}));
}

TEST(Render, AbsurdValuesDrawNothingWrongAndNeverCrash) {
    Scene s;
    const Sprite* red = s.Solid("red", kRed);
    const float nan = std::nanf(""), inf = 1e38f * 10;
    struct Case {
        Vec3 pos, scale;
        Color tint;
        float turn;
    } cases[] = {
        {{nan, 0, 0}, {1, 1, 1}, {1, 1, 1, 1}, 0},      {{0, 0, 0}, {1e30f, 1e30f, 1}, {1, 1, 1, 1}, 0},
        {{0, 0, 0}, {inf, 1, 1}, {1, 1, 1, 1}, 30},     {{0, 0, 0}, {0, 1, 1}, {1, 1, 1, 1}, 0},
        {{0, 0, 0}, {1, 1, 1}, {nan, 1, 1, nan}, 0},    {{1e20f, -1e20f, 0}, {1, 1, 1}, {1, 1, 1, 1}, 45},
        {{0, 0, 0}, {1e6f, 1e6f, 1}, {1, 1, 1, 1}, 10},  // turned and far bigger than the screen
    };
    for (const auto& c : cases) {
        auto* r = s.Add(red, c.pos);
        r->object().localScale = c.scale;
        r->object().SetLocalEulerAngles({0, 0, c.turn});
        r->color = c.tint;
    }
    s.cam->orthographicSize = 0;  // no view: the background only
    s.Frame();
    EXPECT_EQ(s.At(-3, -3), kGrey);
    s.cam->orthographicSize = 5;
    s.Frame();
    EXPECT_EQ(s.At(3, 3), kRed);     // the huge ones reach up and right of their pivots
    EXPECT_EQ(s.At(-3, -3), kGrey);  // and nothing lands where nothing should
}

TEST(Render, HeadlessDrawsNothingButKeepsTheScreenSize) {
    World w;
    auto& r = w.Service<RenderService>();
    SceneObject* c = w.CreateObject("cam");
    auto* cam = c->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(w), cam);
    w.StepFixed();
    EXPECT_EQ(cam->pixelWidth, 1280);
    EXPECT_EQ(cam->pixelHeight, 720);
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_FALSE(r.backend().SaveScreenshot("/tmp/never.png"));
}

TEST(Camera, MainIsTheTaggedOneElseTheFirst) {
    World w;
    auto* a = w.CreateObject("a")->AddComponent<Camera>();
    auto* b = w.CreateObject("b")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(w), a);
    b->object().tag = "MainCamera";
    EXPECT_EQ(Camera::main(w), b);
    b->object().SetActive(false);
    EXPECT_EQ(Camera::main(w), a);
    a->SetEnabled(false);
    EXPECT_EQ(Camera::main(w), nullptr);
}

TEST(Camera, ScreenAndWorldRoundTrip) {
    World w;
    SceneObject* o = w.CreateObject("cam");
    o->localPosition = {12.5f, -3, -10};
    auto* cam = o->AddComponent<Camera>();
    cam->orthographicSize = 5;
    cam->pixelWidth = 1280;
    cam->pixelHeight = 720;
    // The centre of the screen is the camera; the corners are half a view away.
    Vec3 c = cam->ScreenToWorldPoint({640, 360, 10});
    EXPECT_NEAR(c.x, 12.5f, 1e-5f);
    EXPECT_NEAR(c.y, -3, 1e-5f);
    EXPECT_NEAR(c.z, 0, 1e-5f);
    Vec3 bl = cam->ScreenToWorldPoint({0, 0, 0});
    EXPECT_NEAR(bl.x, 12.5f - 5 * 16.0f / 9.0f, 1e-4f);
    EXPECT_NEAR(bl.y, -8, 1e-5f);
    Vec3 tr = cam->ScreenToWorldPoint({1280, 720, 0});
    EXPECT_NEAR(tr.y, 2, 1e-5f);
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1279, 719, 3}, Vec3{17.25f, 402.5f, 10}, Vec3{-50, 900, 0}}) {
        Vec3 back = cam->WorldToScreenPoint(cam->ScreenToWorldPoint(p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
        EXPECT_NEAR(back.z, p.z, 1e-4f);
    }
    EXPECT_NEAR(cam->orthographicHalfWidth(), 8.8889f, 1e-3f);
}

TEST(Render, BoundsFollowPivotScaleAndMirror) {
    World w;
    SpriteLibrary lib;
    SceneObject* o = w.CreateObject("o");
    o->localPosition = {10, 0, 0};
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = lib.AddImage("s", Bitmap(16, 32), {8, 0}, 32);  // half a unit wide, one unit tall
    Bounds2 b = r->bounds();
    EXPECT_NEAR(b.min.x, 9.75f, 1e-5f);
    EXPECT_NEAR(b.max.x, 10.25f, 1e-5f);
    EXPECT_NEAR(b.max.y, 1, 1e-5f);
    o->localScale = {-2, 1, 1};
    b = r->bounds();
    EXPECT_NEAR(b.size().x, 1, 1e-5f);
    EXPECT_NEAR(b.center().x, 10, 1e-5f);
}

// A scene with every kind of draw: orders, tints, mirrors, a turn, overlapping letterbox.
void BuildShowScene(Scene& s) {
    auto errors = s.lib.LoadDirectory(std::string(DUNMARROW_SOURCE_CONTENT) + "/sprites");
    ASSERT_TRUE(errors.empty()) << errors[0];
    s.cam->orthographicSize = 5;  // 18 pixels per unit art at a whole 2x on a 360-pixel screen
    s.cam->backgroundColor = {0.33f, 0.42f, 0.55f, 1};
    const float tile = 32.0f / 18.0f;
    for (int i = -5; i <= 5; ++i)
        s.Add(s.lib.Find("street"), {static_cast<float>(i) * tile, -2.4f}, -10);
    s.Add(s.lib.Find("hero"), {-4.8f, -3.0f}, 2);
    auto* right = s.Add(s.lib.Find("hero"), {-3.2f, -3.2f}, 3);
    right->object().SetLocalEulerAngles({0, 180, 0});  // faces right
    s.Add(s.lib.Find("zombie"), {2.4f, -3.0f}, 2);
    auto* z2 = s.Add(s.lib.Find("zombie"), {0.6f, -3.4f}, 4);
    z2->object().localScale = {-1, 1, 1};
    z2->color = {1, 0.6f, 0.6f, 1};
    auto* sk = s.Add(s.lib.Find("skeleton"), {4.8f, -2.8f}, 1);
    sk->color = {0.7f, 0.8f, 1, 1};
    s.Add(s.lib.Find("crate"), {-1.2f, -2.9f}, 1);
    auto* crate2 = s.Add(s.lib.Find("crate"), {-0.9f, -2.6f}, 0);
    crate2->object().SetLocalEulerAngles({0, 0, 20});
    for (int f = 0; f < 4; ++f)
        s.Add(s.lib.Find("coin", f), {-6.4f + 1.2f * static_cast<float>(f), 3.2f}, 5);
    auto* ghost = s.Add(s.lib.Find("skeleton"), {6.6f, -2.8f}, 6);
    ghost->color = {1, 1, 1, 0.45f};
}

TEST(Render, ScreenshotsArePngsOfTheFrame) {
    Scene s(640, 360);
    BuildShowScene(s);
    s.Frame();
    std::string path = (std::filesystem::path(testing::TempDir()) / "dunmarrow_render_scene.png").string();
    std::string err;
    ASSERT_TRUE(s.render.backend().SaveScreenshot(path, &err)) << err;
    Bitmap back;
    ASSERT_TRUE(Bitmap::LoadPng(path, back, &err)) << err;
    ASSERT_EQ(back.width(), 640);
    ASSERT_EQ(back.height(), 360);
    for (int y = 0; y < 360; y += 7)
        for (int x = 0; x < 640; x += 5)
            ASSERT_EQ(back.At(x, y), s.out->frame().At(x, y)) << x << "," << y;
    EXPECT_FALSE(s.render.backend().SaveScreenshot("/no/such/folder/x.png", &err));
    EXPECT_NE(err.find("/no/such/folder/x.png"), std::string::npos) << err;
}

// The window draws with SDL_Renderer; SDL's software renderer on a surface draws the same calls
// without a window, and must give the off-screen back end's picture.
TEST(Render, WindowDrawingMatchesTheOffscreenPicture) {
    Scene s(640, 480);  // letterboxed too
    BuildShowScene(s);
    s.Frame();
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(surf);
    SDL_Renderer* sr = SDL_CreateSoftwareRenderer(surf);
    ASSERT_TRUE(sr) << SDL_GetError();
    {
        auto canvas = std::make_unique<SdlDrawSurface>(sr);
        // Draw the same frame again through the SDL path by swapping the back end's target.
        struct Tee final : RenderBackend {
            SdlDrawSurface& c;
            explicit Tee(SdlDrawSurface& cc) : c(cc) {}
            int width() const override { return c.width(); }
            int height() const override { return c.height(); }
            void SetViewport(IntRect r) override { c.SetViewport(r); }
            IntRect viewport() const override { return c.viewport(); }
            void Clear(Color col) override { c.Clear(col); }
            void FillRect(RectF r, Color col) override { c.FillRect(r, col); }
            void DrawImage(const Bitmap& i, IntRect src, const Quad& q) override { c.DrawImage(i, src, q); }
            bool BeginFrame() override { return true; }
            void EndFrame(int) override {}
            bool SaveScreenshot(const std::string&, std::string*) override { return false; }
        };
        Bitmap soft = s.out->frame();
        s.render.SetBackend(std::make_unique<Tee>(*canvas));
        s.Frame();
        Bitmap sdl;
        std::string err;
        ASSERT_TRUE(canvas->ReadPixels(sdl, &err)) << err;
        int differ = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                Rgba8 a = soft.At(x, y), b = sdl.At(x, y);
                int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                if (d > 2) ++differ;
            }
        // Only the edge of the turned crate may land a pixel apart: SDL's software rotator rounds its
        // own way. Everything unturned is the same to the pixel.
        EXPECT_LT(differ, 60) << "pixels that differ between the two paths";
        if (differ >= 60) {
            soft.SavePng(testing::TempDir() + "/dunmarrow_soft.png");
            sdl.SavePng(testing::TempDir() + "/dunmarrow_sdl.png");
        }
        s.render.SetBackend(nullptr);
    }
    SDL_DestroyRenderer(sr);
    SDL_FreeSurface(surf);
}

}  // namespace
}  // namespace dm
