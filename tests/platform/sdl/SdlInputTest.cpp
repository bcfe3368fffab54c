/*
 * Hand-built SDL events go through SdlInput, and the tests read the touches and scrolls that come
 * out of Input. The builders below fill in the fields each event type needs, so no real device
 * takes part. AdapterScene supplies a screen with one control and bindings for it. Events are
 * handed to the adapter first and a Step then makes them one frame of input, so the tests read
 * results after the Step.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/sdl/SdlInput.h"
#include "platform/ui/UiFixture.h"

using namespace dm;
using namespace dm::test;

namespace {

constexpr ControlRole kShoot{1};

SDL_Event Key(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event ButtonEvent(SDL_JoystickID pad, SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}

SDL_Event AxisEvent(SDL_JoystickID pad, SDL_GameControllerAxis a, Sint16 v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = v;
    return e;
}

// SDL gives this field two meanings: a device index when a controller is added, an instance id
// when it is removed.
SDL_Event Device(Uint32 type, Sint32 which) {
    SDL_Event e{};
    e.type = type;
    e.cdevice.which = which;
    return e;
}

// SDL_Event is a union, so motion and button events need their own members filled. Passing
// SDL_TOUCH_MOUSEID as which marks an event SDL made from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.which = which;
    }
    return e;
}

// Only the precise amount is set; the whole-number y stays 0, so code reading that field would see
// no scroll.
SDL_Event Wheel(float y, bool flipped, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    e.wheel.which = which;
    return e;
}

// SDL reports finger positions as fractions of the window, so 0.5, 0.25 in a 1280x720 window means
// pixel 640, 180.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Window(SDL_WindowEventID what, int w = 0, int h = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = w;
    e.window.data2 = h;
    return e;
}

// A shoot button held by J, controller A or the right trigger, on a 1280x720 screen in a window of
// the same size.
struct AdapterScene : UiScene {
    // Rect measures y up from the bottom and the screen measures it down from the top: 720 - 50 -
    // 150 = 520. The centre is 1155, 595.
    SceneObject* shoot = Rect("Shoot", 1080, 50, 150, 150);  // screen x 1080..1230, y 520..670
    SdlInput adapter{input()};
    AdapterScene() {
        shoot->AddComponent<VirtualFingerTarget>()->role = kShoot;
        using In = ControlInput;
        // The axis counts as held from about half its travel. Of a maximum of 32767, 30000 is
        // about 0.92 and presses, while 8000 is about 0.24 and does not.
        input().SetControls({ControlBinding::Hold(
            kShoot, {In::Key(KeyCode::J), In::Pad(PadButton::A), In::Axis(PadAxis::RightTrigger, 0.5f)})});
        Step();
    }
    // The whole list lands in a single frame, because Step runs after the last event.
    void Send(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events)
            adapter.HandleEvent(e);
        Step();
    }
};

TEST(SdlInputTest, EventsBecomeFingersOfTheirOwnDevice) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        int touches;
        // The defaults describe a key or controller press: a virtual finger at the centre of the
        // shoot button. Mouse and touch cases give their own source and place.
        TouchSource source = TouchSource::Virtual;
        Vec2 at{1155, 595};
    };
    // The cases with made-up events matter because SDL can report one touch as a mouse click too,
    // and one click as a touch. Counting both would put two fingers down for one action.
    const std::vector<Case> cases = {
        {"J held", {Key(SDL_SCANCODE_J, true)}, 1},
        // Let go before the frame, a key still holds its finger for that frame, as a click does.
        {"J pressed and let go", {Key(SDL_SCANCODE_J, true), Key(SDL_SCANCODE_J, false)}, 1},
        {"a key the map does not name", {Key(SDL_SCANCODE_Q, true)}, 0},
        {"controller A", {ButtonEvent(4, SDL_CONTROLLER_BUTTON_A, true)}, 1},
        {"controller B", {ButtonEvent(4, SDL_CONTROLLER_BUTTON_B, true)}, 0},
        {"right trigger pulled", {AxisEvent(4, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000)}, 1},
        {"right trigger touched", {AxisEvent(4, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 8000)}, 0},
        {"controller unplugged",
         {ButtonEvent(4, SDL_CONTROLLER_BUTTON_A, true), Device(SDL_CONTROLLERDEVICEREMOVED, 4)},
         0},
        {"left button", {Mouse(SDL_MOUSEBUTTONDOWN, 100, 200)}, 1, TouchSource::Mouse, {100, 200}},
        {"right button", {Mouse(SDL_MOUSEBUTTONDOWN, 100, 200, 0, SDL_BUTTON_RIGHT)}, 0},
        {"a click made up from a touch", {Mouse(SDL_MOUSEBUTTONDOWN, 100, 200, SDL_TOUCH_MOUSEID)}, 0},
        {"a finger", {Finger(SDL_FINGERDOWN, 3, 0.5f, 0.25f)}, 1, TouchSource::Screen, {640, 180}},
        {"a finger moved",
         {Finger(SDL_FINGERDOWN, 3, 0.5f, 0.25f), Finger(SDL_FINGERMOTION, 3, 0.25f, 0.5f)},
         1,
         TouchSource::Screen,
         {320, 360}},
        {"a finger made up from the mouse", {Finger(SDL_FINGERDOWN, 3, 0.5f, 0.25f, SDL_MOUSE_TOUCHID)}, 0},
        {"focus lost with J held", {Key(SDL_SCANCODE_J, true), Window(SDL_WINDOWEVENT_FOCUS_LOST)}, 0},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case keeps held keys and fingers from leaking into the next one.
        AdapterScene s;
        for (const SDL_Event& e : c.events)
            s.adapter.HandleEvent(e);
        s.Step();
        ASSERT_EQ(s.input().touchCount(), c.touches) << c.what;
        // With no touch expected there is nothing at index 0 to look at.
        if (c.touches == 0) continue;
        const Touch& t = s.input().GetTouch(0);
        EXPECT_EQ(t.source, c.source) << c.what;
        EXPECT_NEAR(t.position.x, c.at.x, 0.01f) << c.what;
        EXPECT_NEAR(t.position.y, c.at.y, 0.01f) << c.what;
    }
}

TEST(SdlInputTest, TheWheelScrollsWhereTheMouseIsAndTheWindowSizeCounts) {
    AdapterScene s;
    s.Send({Mouse(SDL_MOUSEMOTION, 300, 400), Wheel(1, false), Wheel(2, true),
            Wheel(5, false, SDL_TOUCH_MOUSEID)});
    // Three wheel events went in, but the one made from a touch is dropped. The wheel events carry
    // no position here, so 300, 400 comes from the motion before them.
    ASSERT_EQ(s.input().scrolls().size(), 2u);
    EXPECT_EQ(s.input().scrolls()[0].position, (Vec2{300, 400}));
    EXPECT_EQ(s.input().scrolls()[0].delta, (Vec2{0, 1}));
    EXPECT_EQ(s.input().scrolls()[1].delta, (Vec2{0, -2})) << "natural scrolling turned back";

    // A window resized without the app's geometry is taken as all game.
    s.Send({Window(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 360), Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f)});
    EXPECT_EQ(s.input().windowGeometry().windowWidth, 640);
    // Half of 640x360 is 320, 180; the old size would give 640, 360. The resize thus counts for a
    // finger that follows it in the same frame.
    EXPECT_EQ(s.input().GetTouch(0).position, (Vec2{320, 180}));
}

TEST(SdlInputTest, AControllerThatCannotBeOpenedIsReported) {
    MemoryLogSink sink;
    AdapterScene s;
    s.Send({Device(SDL_CONTROLLERDEVICEADDED, 99)});  // no such device here
    EXPECT_TRUE(sink.Contains("game controller could not be opened"));
}

}  // namespace
