#pragma once
// The list of current touches, and everything that feeds it: the touch screen, the mouse (one finger
// while the left button is held), the keyboard and game controllers (virtual fingers held on the
// on-screen controls marked with VirtualFingerTarget), and scripted touches for tests and the
// autoplay player. The game sees only touches; the event system turns them into pointer events.
//
// The app owns the SDL event loop and hands every event to Input::HandleEvent; Input never polls.
// Between frames events only change finger records; the touch list that the frame reads is built
// once, at the start of the frame (FramePhase::Input), so a tap that starts and ends between two
// frames still shows as Began in one frame and Ended in the next.
//
// Keyboard and controller mapping:
//   joystick  arrows / WASD (two keys give a diagonal), d-pad, left stick
//   shoot     J, controller A or X, right trigger
//   melee     K, controller B, left trigger
//   "Pause"   Escape, controller Start: a finger lands on the control in one frame and lifts in the next

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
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
};

class Input;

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

class Input final : public WorldService, public FrameHook {
public:
    explicit Input(World& w);
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Set before SDL_Init: touches must not also arrive as mouse events, nor the mouse as touches.
    static void ApplySdlHints();

    // Every SDL event of the app's loop, in order.
    void HandleEvent(const SDL_Event& e);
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
    void Scroll(Vec2 position, Vec2 delta) { pendingScrolls_.push_back({position, delta}); }
    // Lifts every finger and forgets held keys and buttons (focus lost).
    void ReleaseAll();

    ScriptedInput& script() { return script_; }

    // Builds this frame's touch list.
    void Update();
    void RunPhase(FramePhase phase) override;

private:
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
    struct Pad {
        SDL_GameController* controller = nullptr;
        bool up = false, down = false, left = false, right = false;
        float stickX = 0, stickY = 0;
        bool shoot = false, melee = false;
        float leftTrigger = 0, rightTrigger = 0;
    };
    Finger* FindFinger(int id);
    int NextFingerId() const;
    Vec2 WindowToScreen(float x, float y) const;
    void HandleKey(const SDL_KeyboardEvent& k, bool down);
    void HandleButton(SDL_JoystickID pad, uint8_t button, bool down);
    void UpdateVirtualFingers();
    void HoldVirtual(int& finger, bool held, std::optional<Vec2> at);
    void RunScript();

    World& world_;
    WindowGeometry geometry_;
    bool geometryFromApp_ = false;
    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;
    std::vector<ScrollInput> scrolls_, pendingScrolls_;
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> screenFingers_;
    int mouseFinger_ = -1;
    Vec2 mousePosition_;
    // Keyboard state.
    bool keyUp_ = false, keyDown_ = false, keyLeft_ = false, keyRight_ = false;
    bool keyUpAlt_ = false, keyDownAlt_ = false, keyLeftAlt_ = false, keyRightAlt_ = false;
    bool keyShoot_ = false, keyMelee_ = false;
    std::map<SDL_JoystickID, Pad> pads_;
    int pausePresses_ = 0;
    // Virtual fingers (ids, -1 = none).
    int joystickFinger_ = -1, shootFinger_ = -1, meleeFinger_ = -1, pauseFinger_ = -1;
    ScriptedInput script_;
};

}  // namespace dm
