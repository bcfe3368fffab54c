#pragma once
// The list of current touches, and everything that feeds it: the touch screen, the mouse (one finger
// while the left button is held), the keyboard and game controllers (virtual fingers held on the
// on-screen controls marked with VirtualFingerTarget), and scripted touches for tests and the
// autoplay player. The game sees only touches; the event system turns them into pointer events.
//
// The window back end's adapter (platform/sdl) translates the window library's events into the calls
// below; Input never polls. Between frames events only change finger records; the touch list that
// the frame reads is built once, at the start of the frame (FramePhase::Input), so a tap that starts
// and ends between two frames still shows as Began in one frame and Ended in the next.
//
// Keys and controller inputs press controls through a key map that the game gives (SetControls):
// each binding names a control role, what the inputs do to it and which inputs do it.

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

namespace dm {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
enum class TouchSource { Screen, Mouse, Virtual, Scripted };

struct Touch {
    int fingerId = 0;
    Vec2 position;       // screen pixels, origin top-left, y down
    Vec2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
    TouchSource source = TouchSource::Screen;
};

// A wheel movement at a screen point, for the frame.
struct ScrollInput {
    Vec2 position;
    Vec2 delta;  // notches; y > 0 = away from the user (scroll up)
};

// How window coordinates (of mouse events) map to the game's screen: the viewport is where the game
// is drawn inside the window (letterboxing), in window coordinates, and the screen is its size in
// pixels (high-DPI).
struct WindowGeometry {
    int windowWidth = 1280, windowHeight = 720;
    Rect viewport{0, 0, 1280, 720};
    int screenWidth = 1280, screenHeight = 720;
    bool operator==(const WindowGeometry&) const = default;
};

class Input;

// One thing that reached Input from outside the frame: a device's event, the window's shape, or a
// finger placed directly (the autoplay player). A replay keeps them in order and feeds them back
// through Input::Apply; what Input then does of its own accord (the key map's fingers) follows.
struct InputEvent {
    enum class Kind : uint8_t {
        Key,            // code, down, repeat
        PadButton,      // device (the pad), code, down
        PadAxis,        // device, code, at.x (the value)
        PadRemoved,     // device
        MouseMove,      // at
        MouseButton,    // down, at
        MouseWheel,     // at (notches)
        TouchDown,      // device, finger, at
        TouchMove,      // device, finger, at
        TouchUp,        // device, finger, at
        Focus,          // down (focused)
        WindowResized,  // device (width), finger (height)
        Geometry,       // geometry
        FingerDown,     // at, code (the TouchSource)
        FingerMove,     // finger, at
        FingerUp,       // finger, down (canceled)
        Scroll,         // at (position), at2 (delta)
        ReleaseAll,
    };
    static constexpr int kKindCount = static_cast<int>(Kind::ReleaseAll) + 1;

    Kind kind = Kind::Key;
    uint16_t code = 0;
    bool down = false;
    bool repeat = false;
    int64_t device = 0;
    int64_t finger = 0;
    Vec2 at, at2;
    WindowGeometry geometry;

    bool operator==(const InputEvent&) const = default;
};

// Touches at given frames, for tests and the autoplay player.
class ScriptedInput {
public:
    // A finger lands at (x, y) in this frame and lifts in the next.
    void Tap(uint64_t frame, float x, float y);
    // A finger lands at path[0] in fromFrame, moves along the path (equal time per segment) and lifts
    // at its last point in toFrame.
    void Hold(uint64_t fromFrame, uint64_t toFrame, std::vector<Vec2> path);
    void Clear() { items_.clear(); }
    bool finished(uint64_t frame) const;

private:
    friend class Input;
    struct Item {
        uint64_t from, to;
        std::vector<Vec2> path;
        int finger = -1;
        bool done = false;
    };
    Vec2 PositionAt(const Item& it, uint64_t frame) const;
    std::vector<Item> items_;
};

// Pauses the game clock and mutes while the window is out of focus, and puts back exactly the time
// scale that was there. If the game changes the time scale meanwhile, that choice stands.
class FocusPause final : public WorldService {
public:
    explicit FocusPause(World& w) : world_(w) {}
    bool enabled = true;  // the setting
    // The audio layer plugs in its mute; called with true on losing focus, false on regaining it.
    void SetMuteCallback(std::function<void(bool)> fn) { mute_ = std::move(fn); }
    void OnFocusChanged(bool focused);
    bool pausedByFocus() const { return paused_; }

private:
    World& world_;
    std::function<void(bool)> mute_;
    bool paused_ = false;
    float savedScale_ = 1;
};

// Keys by their USB HID usage numbers (the numbering of SDL's scancodes), so that a key map needs no
// window library. Keys without a name here still arrive, by number.
// clang-format off
enum class KeyCode : uint16_t {
    A = 4, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num1 = 30, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9, Num0,
    Return = 40, Escape, Backspace, Tab, Space,
    F1 = 58, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Right = 79, Left, Down, Up,
};
// clang-format on
inline constexpr int kKeyCodeCount = 512;

// Game controller buttons and axes, in the layout of the common "Xbox" pad.
// clang-format off
enum class PadButton : uint8_t {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight,
};
// clang-format on
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr int kPadButtonCount = 32;
inline constexpr int kPadAxisCount = 6;

// One input that presses a control: a key, a controller button, or a controller axis pushed past
// a threshold (below it, when the threshold is negative). Sticks read -1..1 with y down; triggers 0..1.
struct ControlInput {
    enum class Device : uint8_t { Key, PadButton, PadAxis };
    Device device = Device::Key;
    uint16_t code = 0;
    float threshold = 0;

    static constexpr ControlInput Key(KeyCode k) { return {Device::Key, static_cast<uint16_t>(k), 0}; }
    static constexpr ControlInput Pad(PadButton b) {
        return {Device::PadButton, static_cast<uint16_t>(b), 0};
    }
    static constexpr ControlInput Axis(PadAxis a, float threshold) {
        return {Device::PadAxis, static_cast<uint16_t>(a), threshold};
    }
};

// What the inputs of a binding do to its control while pressed.
enum class ControlAction : uint8_t {
    Steer,  // hold a finger on the control, off its centre along `direction`; directions add up
    Hold,   // hold a finger on the control's centre
    Tap,    // each press: a finger lands in one frame and lifts in the next
};

// One line of a key map: the control is the first shown one marked with the role (a
// VirtualFingerTarget), else the active object named `fallbackObject`, if any.
struct ControlBinding {
    ControlRole role{};
    ControlAction action = ControlAction::Hold;
    std::vector<ControlInput> inputs;
    Vec2 direction;  // Steer only: screen direction, y down
    std::string fallbackObject;

    static ControlBinding Steer(ControlRole role, Vec2 direction, std::vector<ControlInput> inputs) {
        return {role, ControlAction::Steer, std::move(inputs), direction, {}};
    }
    static ControlBinding Hold(ControlRole role, std::vector<ControlInput> inputs) {
        return {role, ControlAction::Hold, std::move(inputs), {}, {}};
    }
    static ControlBinding Tap(ControlRole role, std::vector<ControlInput> inputs,
                              std::string fallbackObject = {}) {
        return {role, ControlAction::Tap, std::move(inputs), {}, std::move(fallbackObject)};
    }
};

class Input final : public WorldService, public FrameHook {
public:
    explicit Input(World& w);
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The key map. Replacing it lifts the fingers the old one held.
    void SetControls(std::vector<ControlBinding> bindings);
    // Sees every key press before the key map; true keeps the press, and its release, from the map.
    void SetKeyFilter(std::function<bool(KeyCode)> filter) { keyFilter_ = std::move(filter); }

    // Events of the window back end, in the order they happened.
    void OnKey(KeyCode key, bool down, bool repeat = false);
    void OnPadButton(int pad, PadButton button, bool down);
    void OnPadAxis(int pad, PadAxis axis, float value);
    // An unplugged controller lets go of everything it held.
    void OnPadRemoved(int pad);
    // Mouse positions in window points; only the left button makes a finger.
    void OnMouseMove(Vec2 at);
    void OnMouseButton(bool down, Vec2 at);
    void OnMouseWheel(Vec2 notches);  // y > 0 = away from the user (scroll up)
    // Touch-screen fingers by device and finger number, at 0..1 of the window.
    void OnTouchDown(int64_t device, int64_t finger, Vec2 at);
    void OnTouchMove(int64_t device, int64_t finger, Vec2 at);
    void OnTouchUp(int64_t device, int64_t finger, Vec2 at);
    void OnFocus(bool focused);
    // The window's new size in points, for a window that does not report its geometry.
    void OnWindowResized(int width, int height);

    // The app sets this whenever the window or its letterboxing changes. Until it does, a resized
    // window is taken as all game, one pixel per window unit.
    void SetWindowGeometry(const WindowGeometry& g);
    const WindowGeometry& windowGeometry() const { return geometry_; }

    // The touches of this frame, in the order the fingers landed. A lifted finger shows once more,
    // as Ended or Canceled, in the frame after it lifted.
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // An index outside the list reads as a default touch; callers check touchCount() first.
    const Touch& GetTouch(int index) const;
    const std::vector<ScrollInput>& scrolls() const { return scrolls_; }
    int screenWidth() const;
    int screenHeight() const;

    // Direct fingers, in screen pixels (what every source ends up calling).
    int FingerDown(Vec2 position, TouchSource source = TouchSource::Scripted);
    void FingerMove(int finger, Vec2 position);
    void FingerUp(int finger, bool canceled = false);
    void Scroll(Vec2 position, Vec2 delta);
    // Lifts every finger and forgets held keys and buttons (focus lost).
    void ReleaseAll();

    ScriptedInput& script() { return script_; }

    // Told of every event from outside as it arrives, before it takes effect (a replay's recorder).
    void SetListener(std::function<void(const InputEvent&)> listener) { listener_ = std::move(listener); }
    // Feeds an event as its own call would (a replay).
    void Apply(const InputEvent& e);

    // Builds this frame's touch list.
    void Update();
    void RunPhase(FramePhase phase) override;

private:
    // Held by every entry point: tells the listener of a call from outside, and keeps quiet about the
    // calls Input makes itself while one runs (a mouse press puts a finger down) or while it builds
    // the frame's touches, since a replay makes those again.
    class Heard {
    public:
        Heard(Input& in, const InputEvent& e) : Heard(in) {
            if (in_.depth_ == 1 && in_.listener_) in_.listener_(e);
        }
        explicit Heard(Input& in) : in_(in) { ++in_.depth_; }
        ~Heard() { --in_.depth_; }
        Heard(const Heard&) = delete;
        Heard& operator=(const Heard&) = delete;

    private:
        Input& in_;
    };
    using K = InputEvent::Kind;

    struct Finger {
        int id;
        Vec2 position;
        Vec2 lastReported;
        TouchSource source;
        bool reported = false;  // shown as Began already
        bool up = false;
        bool canceled = false;
        bool endShown = false;  // shown as Ended or Canceled; removed next frame
    };
    std::function<bool(KeyCode)> keyFilter_;
    std::bitset<kKeyCodeCount> filteredKeys_;  // pressed keys the filter kept
    struct Pad {
        std::bitset<kPadButtonCount> buttons;
        float axes[kPadAxisCount] = {};
    };
    // The bindings of one role and action share a finger.
    struct Control {
        ControlRole role;
        ControlAction action;
        std::string fallbackObject;
        int finger = -1;
        int presses = 0;  // Tap: presses since the last landing
        // Hold: pressed since the last frame (by a key, a controller or both), so that a press let go
        // within the frame still holds the finger for one frame, as a mouse click does.
        uint8_t pressedSinceFrame = 0;
    };
    Finger* FindFinger(int id);
    int NextFingerId() const;
    Vec2 WindowToScreen(Vec2 window) const;
    bool Pressed(const ControlInput& in) const;
    // Re-reads which bindings are pressed after an input changed; counts new presses of taps.
    enum PressSource : uint8_t { kByKey = 1, kByPad = 2 };
    void RefreshBindings(uint8_t source = 0);
    // Where a control's finger goes: the rect of its marked control, else of its fallback object.
    struct Target {
        Rect rect;
        const RectTransform* rectTransform;
    };
    std::optional<Target> TargetOf(const Control& c) const;
    void UpdateVirtualFingers();
    void HoldVirtual(int& finger, bool held, std::optional<Vec2> at);
    void RunScript();

    World& world_;
    WindowGeometry geometry_;
    bool geometryFromApp_ = false;
    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;
    std::vector<ScrollInput> scrolls_, pendingScrolls_;
    std::map<std::pair<int64_t, int64_t>, int> screenFingers_;
    int mouseFinger_ = -1;
    Vec2 mousePosition_;
    std::bitset<kKeyCodeCount> keys_;
    std::map<int, Pad> pads_;
    std::vector<ControlBinding> bindings_;
    std::vector<size_t> bindingControl_;  // the control of each binding
    std::vector<bool> bindingPressed_;
    std::vector<Control> controls_;
    ScriptedInput script_;
    std::function<void(const InputEvent&)> listener_;
    int depth_ = 0;
};

}  // namespace dm
