#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderService.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/World.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/ui/UiFixture.h"

namespace dm {
namespace {

// The tests run with SDL's dummy video driver: a real window object, nothing on a display.
TEST(SdlWindow, KeysToggleFullscreenAndF12SavesAScreenshot) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(testing::TempDir()) / "dunmarrow_window_shots";
    fs::remove_all(dir);
    fs::create_directories(dir);
    WindowOptions opt;
    opt.width = 320;
    opt.height = 240;
    opt.vsync = false;
    opt.screenshotDir = dir.string();
    std::string err;
    MemoryLogSink log;
    auto win = SdlWindowBackend::Open(opt, &err);
    if (!win) GTEST_SKIP() << "no window here: " << err;
    SdlWindowBackend* w = win.get();
    // Without SDL's controller support no controller would ever be reported.
    EXPECT_TRUE(SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0 ||
                log.Contains("game controllers are not available"));

    World world;
    SpriteLibrary lib;
    auto& render = world.Service<RenderService>();
    render.SetBackend(std::move(win));
    EXPECT_EQ(render.screenRect(), (IntRect{0, 30, 320, 180}));  // 4:3 window, 16:9 game
    SceneObject* c = world.CreateObject("cam");
    c->AddComponent<Camera>()->backgroundColor = {0, 1, 0, 1};
    SceneObject* o = world.CreateObject("sprite");
    o->AddComponent<SpriteRenderer>()->sprite =
        lib.AddImage("red", Bitmap(4, 4, {255, 0, 0, 255}), {2, 2}, 4);

    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F12;
    EXPECT_TRUE(w->HandleEvent(e));
    world.StepFixed();
    std::vector<fs::path> shots;
    for (auto& f : fs::directory_iterator(dir))
        shots.push_back(f.path());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].extension(), ".png");
    Bitmap shot;
    ASSERT_TRUE(Bitmap::LoadPng(shots[0].string(), shot, &err)) << err;
    EXPECT_EQ(shot.width(), 320);
    EXPECT_EQ(shot.At(160, 10), (Rgba8{0, 0, 0, 255}));     // bar
    EXPECT_EQ(shot.At(10, 120), (Rgba8{0, 255, 0, 255}));   // background
    EXPECT_EQ(shot.At(160, 120), (Rgba8{255, 0, 0, 255}));  // the sprite at the camera's centre

    // Events the window does not use reach the input through the adapter beside it, mapped into the
    // letterboxed screen.
    Input& input = world.Service<Input>();
    w->ConnectInput(input);
    input.SetWindowGeometry(w->Geometry(render.screenRect()));
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 160;
    click.button.y = 120;
    SDL_PushEvent(&click);
    w->PumpEvents();
    world.StepFixed();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).source, TouchSource::Mouse);
    EXPECT_EQ(input.GetTouch(0).position, (Vec2{160, 90}));

    bool before = w->fullscreen();
    e.key.keysym.sym = SDLK_F11;
    EXPECT_TRUE(w->HandleEvent(e));
    EXPECT_NE(w->fullscreen(), before);
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    EXPECT_TRUE(w->HandleEvent(e));
    EXPECT_EQ(w->fullscreen(), before);
    e.key.keysym.mod = KMOD_NONE;
    EXPECT_FALSE(w->HandleEvent(e));  // plain Enter belongs to the game

    int passed = 0;
    w->SetEventListener([&](const SDL_Event& ev) { passed += ev.type == SDL_KEYDOWN; });
    SDL_PushEvent(&e);
    w->PumpEvents();
    EXPECT_EQ(passed, 1);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    w->PumpEvents();
    EXPECT_TRUE(w->quitRequested());
}

// A controller plugged in while the game runs (SDL's virtual one here) holds a finger on the control
// its button is mapped to, until it is unplugged.
TEST(SdlWindow, AControllerPluggedInPressesControls) {
    WindowOptions opt;
    opt.width = 320;
    opt.height = 180;
    opt.vsync = false;
    std::string err;
    auto w = SdlWindowBackend::Open(opt, &err);
    if (!w) GTEST_SKIP() << "no window here: " << err;
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) GTEST_SKIP() << "no controller support here";
    test::UiScene s;
    SceneObject* shoot = s.Rect("Shoot", 1080, 50, 150, 150);
    shoot->AddComponent<VirtualFingerTarget>()->role = ControlRole{1};
    s.input().SetControls({ControlBinding::Hold(ControlRole{1}, {ControlInput::Pad(PadButton::A)})});
    w->ConnectInput(s.input());

    // The dummy driver's window never has the focus, without which SDL holds controller input back.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
    if (device < 0) GTEST_SKIP() << "no virtual controller: " << SDL_GetError();
    w->PumpEvents();
    SDL_Joystick* pad = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_TRUE(pad) << "the window opened the controller";
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    SDL_JoystickUpdate();
    w->PumpEvents();
    s.Step();
    ASSERT_EQ(s.input().touchCount(), 1);
    EXPECT_EQ(s.input().GetTouch(0).position, (Vec2{1155, 595}));

    SDL_JoystickDetachVirtual(device);
    w->PumpEvents();
    s.Step();
    EXPECT_EQ(s.input().GetTouch(0).phase, TouchPhase::Ended);
}

}  // namespace
}  // namespace dm
