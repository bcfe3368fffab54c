#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"

namespace dm {

namespace {
constexpr float kStickDeadZone = 0.4f;
constexpr float kTriggerPressed = 0.5f;
// How far from the joystick's centre a virtual finger is held, in parts of the smaller side.
constexpr float kJoystickReach = 0.35f;
}  // namespace

// ---- scripted input ---------------------------------------------------------------------------

void ScriptedInput::Tap(uint64_t frame, float x, float y) {
    items_.push_back({frame, frame + 1, {{x, y}}});
}

void ScriptedInput::Hold(uint64_t fromFrame, uint64_t toFrame, std::vector<Vec2> path) {
    if (path.empty()) return;
    items_.push_back({fromFrame, std::max(fromFrame, toFrame), std::move(path)});
}

bool ScriptedInput::finished(uint64_t frame) const {
    return std::all_of(items_.begin(), items_.end(), [&](const Item& i) { return i.done && frame > i.to; });
}

Vec2 ScriptedInput::PositionAt(const Item& it, uint64_t frame) const {
    if (it.path.size() == 1 || frame <= it.from) return it.path.front();
    if (frame >= it.to) return it.path.back();
    float t = static_cast<float>(frame - it.from) / static_cast<float>(it.to - it.from);
    float segs = static_cast<float>(it.path.size() - 1);
    float f = t * segs;
    size_t i = std::min(static_cast<size_t>(f), it.path.size() - 2);
    float u = f - static_cast<float>(i);
    return it.path[i] + (it.path[i + 1] - it.path[i]) * u;
}

// ---- focus ------------------------------------------------------------------------------------

void FocusPause::OnFocusChanged(bool focused) {
    Time& t = world_.time();
    if (!focused) {
        if (!enabled || paused_) return;
        paused_ = true;
        savedScale_ = t.timeScale;
        t.timeScale = 0;
        if (mute_) mute_(true);
    } else {
        if (!paused_) return;
        paused_ = false;
        // Only undo our own stop: a time scale the game set meanwhile stands.
        if (t.timeScale == 0) t.timeScale = savedScale_;
        if (mute_) mute_(false);
    }
}

// ---- input ------------------------------------------------------------------------------------

Input::Input(World& w) : world_(w) {
    world_.AddHook(this);
}

Input::~Input() {
    world_.RemoveHook(this);
    for (auto& [id, pad] : pads_)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
}

void Input::ApplySdlHints() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

const Touch& Input::GetTouch(int index) const {
    static const Touch none{};
    return index >= 0 && index < touchCount() ? touches_[static_cast<size_t>(index)] : none;
}

void Input::SetWindowGeometry(const WindowGeometry& g) {
    geometryFromApp_ = true;
    geometry_ = g;
    world_.Service<UiSystem>().SetScreenSize(g.screenWidth, g.screenHeight);
}

int Input::screenWidth() const {
    return world_.Service<UiSystem>().screenWidth();
}
int Input::screenHeight() const {
    return world_.Service<UiSystem>().screenHeight();
}

Vec2 Input::WindowToScreen(float x, float y) const {
    const Rect& v = geometry_.viewport;
    float sx = v.w > 0 ? static_cast<float>(geometry_.screenWidth) / v.w : 1;
    float sy = v.h > 0 ? static_cast<float>(geometry_.screenHeight) / v.h : 1;
    return {(x - v.x) * sx, (y - v.y) * sy};
}

Input::Finger* Input::FindFinger(int id) {
    for (auto& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

int Input::NextFingerId() const {
    for (int id = 0;; ++id)
        if (std::none_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; }))
            return id;
}

int Input::FingerDown(Vec2 position, TouchSource source) {
    int id = NextFingerId();
    fingers_.push_back({id, position, position, source});
    return id;
}

void Input::FingerMove(int finger, Vec2 position) {
    if (Finger* f = FindFinger(finger); f && !f->up) f->position = position;
}

void Input::FingerUp(int finger, bool canceled) {
    if (Finger* f = FindFinger(finger); f && !f->up) {
        f->up = true;
        f->canceled = canceled;
    }
}

void Input::ReleaseAll() {
    for (auto& f : fingers_)
        if (!f.up) {
            f.up = true;
            f.canceled = true;
        }
    screenFingers_.clear();
    mouseFinger_ = joystickFinger_ = shootFinger_ = meleeFinger_ = pauseFinger_ = -1;
    keyUp_ = keyDown_ = keyLeft_ = keyRight_ = false;
    keyUpAlt_ = keyDownAlt_ = keyLeftAlt_ = keyRightAlt_ = false;
    keyShoot_ = keyMelee_ = false;
    pausePresses_ = 0;
    for (auto& [id, pad] : pads_) {
        SDL_GameController* c = pad.controller;
        pad = Pad{};
        pad.controller = c;
    }
}

void Input::HandleKey(const SDL_KeyboardEvent& k, bool down) {
    switch (k.keysym.scancode) {
        case SDL_SCANCODE_UP:
            keyUp_ = down;
            break;
        case SDL_SCANCODE_W:
            keyUpAlt_ = down;
            break;
        case SDL_SCANCODE_DOWN:
            keyDown_ = down;
            break;
        case SDL_SCANCODE_S:
            keyDownAlt_ = down;
            break;
        case SDL_SCANCODE_LEFT:
            keyLeft_ = down;
            break;
        case SDL_SCANCODE_A:
            keyLeftAlt_ = down;
            break;
        case SDL_SCANCODE_RIGHT:
            keyRight_ = down;
            break;
        case SDL_SCANCODE_D:
            keyRightAlt_ = down;
            break;
        case SDL_SCANCODE_J:
            keyShoot_ = down;
            break;
        case SDL_SCANCODE_K:
            keyMelee_ = down;
            break;
        case SDL_SCANCODE_ESCAPE:
            if (down && !k.repeat) ++pausePresses_;
            break;
        default:
            break;
    }
}

void Input::HandleButton(SDL_JoystickID id, uint8_t button, bool down) {
    Pad& p = pads_[id];
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            p.up = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            p.down = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            p.left = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            p.right = down;
            break;
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_X:
            p.shoot = down;
            break;
        case SDL_CONTROLLER_BUTTON_B:
            p.melee = down;
            break;
        case SDL_CONTROLLER_BUTTON_START:
            if (down) ++pausePresses_;
            break;
        default:
            break;
    }
}

void Input::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_FINGERDOWN: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            auto key = std::make_pair(e.tfinger.touchId, e.tfinger.fingerId);
            if (auto it = screenFingers_.find(key); it != screenFingers_.end()) FingerUp(it->second);
            Vec2 p = WindowToScreen(e.tfinger.x * static_cast<float>(geometry_.windowWidth),
                                    e.tfinger.y * static_cast<float>(geometry_.windowHeight));
            screenFingers_[key] = FingerDown(p, TouchSource::Screen);
            break;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto it = screenFingers_.find({e.tfinger.touchId, e.tfinger.fingerId});
            if (it == screenFingers_.end()) break;
            FingerMove(it->second, WindowToScreen(e.tfinger.x * static_cast<float>(geometry_.windowWidth),
                                                  e.tfinger.y * static_cast<float>(geometry_.windowHeight)));
            if (e.type == SDL_FINGERUP) {
                FingerUp(it->second);
                screenFingers_.erase(it);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            mousePosition_ = WindowToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            if (mouseFinger_ >= 0) FingerMove(mouseFinger_, mousePosition_);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mousePosition_ = WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN && mouseFinger_ < 0) {
                mouseFinger_ = FingerDown(mousePosition_, TouchSource::Mouse);
            } else if (e.type == SDL_MOUSEBUTTONUP && mouseFinger_ >= 0) {
                FingerMove(mouseFinger_, mousePosition_);
                FingerUp(mouseFinger_);
                mouseFinger_ = -1;
            }
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            Scroll(mousePosition_, Vec2{e.wheel.preciseX, e.wheel.preciseY} * flip);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            HandleKey(e.key, e.type == SDL_KEYDOWN);
            break;
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) {
                Log::Warning(std::string("game controller could not be opened: ") + SDL_GetError());
                break;
            }
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            Pad& p = pads_[id];
            if (p.controller && p.controller != c) SDL_GameControllerClose(p.controller);
            p.controller = c;
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                if (it->second.controller) SDL_GameControllerClose(it->second.controller);
                pads_.erase(it);  // and with it every button it held
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            HandleButton(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            Pad& p = pads_[e.caxis.which];
            float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    p.stickX = v;
                    break;
                case SDL_CONTROLLER_AXIS_LEFTY:
                    p.stickY = v;
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    p.leftTrigger = v;
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    p.rightTrigger = v;
                    break;
                default:
                    break;
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // A held finger or key would go on shooting while nobody looks.
                ReleaseAll();
                world_.Service<FocusPause>().OnFocusChanged(false);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                world_.Service<FocusPause>().OnFocusChanged(true);
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !geometryFromApp_) {
                int w = std::max(1, e.window.data1), h = std::max(1, e.window.data2);
                geometry_ = {w, h, {0, 0, static_cast<float>(w), static_cast<float>(h)}, w, h};
                world_.Service<UiSystem>().SetScreenSize(w, h);
            }
            break;
        default:
            break;
    }
}

void Input::HoldVirtual(int& finger, bool held, std::optional<Vec2> at) {
    if (held && at) {
        if (finger < 0)
            finger = FingerDown(*at, TouchSource::Virtual);
        else
            FingerMove(finger, *at);
    } else if (finger >= 0) {
        FingerUp(finger);
        finger = -1;
    }
}

void Input::UpdateVirtualFingers() {
    UiSystem& ui = world_.Service<UiSystem>();
    auto centreOf = [&](VirtualRole role) -> std::optional<Rect> {
        if (VirtualFingerTarget* t = ui.FindTarget(role)) return ui.ScreenRectOf(t->object());
        return std::nullopt;
    };

    bool up = keyUp_ || keyUpAlt_, down = keyDown_ || keyDownAlt_;
    bool left = keyLeft_ || keyLeftAlt_, right = keyRight_ || keyRightAlt_;
    bool shoot = keyShoot_, melee = keyMelee_;
    for (auto& [id, p] : pads_) {
        up |= p.up || p.stickY < -kStickDeadZone;
        down |= p.down || p.stickY > kStickDeadZone;
        left |= p.left || p.stickX < -kStickDeadZone;
        right |= p.right || p.stickX > kStickDeadZone;
        shoot |= p.shoot || p.rightTrigger > kTriggerPressed;
        melee |= p.melee || p.leftTrigger > kTriggerPressed;
    }
    // Opposite keys cancel out.
    Vec2 dir{static_cast<float>(right) - static_cast<float>(left),
             static_cast<float>(down) - static_cast<float>(up)};
    bool steer = dir.x != 0 || dir.y != 0;
    std::optional<Vec2> joystickAt;
    if (steer)
        if (VirtualFingerTarget* t = ui.FindTarget(VirtualRole::Joystick))
            if (auto r = ui.ScreenRectOf(t->object())) {
                // About the pivot, since the joystick measures the finger's direction from its
                // position; about the centre when that would put the finger off the control.
                Vec2 step = dir.Normalized() * (kJoystickReach * std::min(r->w, r->h));
                joystickAt = r->center() + step;
                if (auto* rt = t->object().GetComponent<RectTransform>()) {
                    Vec2 at = Vec2{r->x + rt->pivot.x * r->w, r->y + (1 - rt->pivot.y) * r->h} + step;
                    if (r->Contains(at)) joystickAt = at;
                }
            }
    HoldVirtual(joystickFinger_, steer, joystickAt);

    std::optional<Vec2> shootAt, meleeAt;
    if (shoot)
        if (auto r = centreOf(VirtualRole::Shoot)) shootAt = r->center();
    if (melee)
        if (auto r = centreOf(VirtualRole::Melee)) meleeAt = r->center();
    HoldVirtual(shootFinger_, shoot, shootAt);
    HoldVirtual(meleeFinger_, melee, meleeAt);

    // A press of "Pause" is a finger that lands in one frame and lifts in the next.
    if (pauseFinger_ >= 0) {
        FingerUp(pauseFinger_);
        pauseFinger_ = -1;
    } else if (pausePresses_ > 0) {
        std::optional<Rect> r = centreOf(VirtualRole::Pause);
        if (!r)
            if (SceneObject* named = world_.Find("Pause")) r = ui.ScreenRectOf(*named);
        if (r) pauseFinger_ = FingerDown(r->center(), TouchSource::Virtual);
        pausePresses_ = 0;  // several presses within one frame are one press
    }
}

void Input::RunScript() {
    uint64_t frame = world_.time().frameCount;
    for (auto& it : script_.items_) {
        if (it.done || frame < it.from) continue;
        if (it.finger < 0)
            it.finger = FingerDown(script_.PositionAt(it, frame), TouchSource::Scripted);
        else
            FingerMove(it.finger, script_.PositionAt(it, frame));
        if (frame >= it.to) {
            FingerUp(it.finger);
            it.done = true;
        }
    }
}

void Input::Update() {
    // Fingers whose lifting was shown last frame are gone now.
    std::erase_if(fingers_, [](const Finger& f) { return f.endShown; });
    RunScript();
    UpdateVirtualFingers();
    scrolls_.swap(pendingScrolls_);
    pendingScrolls_.clear();

    touches_.clear();
    for (auto& f : fingers_) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.position;
        t.source = f.source;
        if (!f.reported) {
            t.phase = TouchPhase::Began;
            f.reported = true;
        } else if (f.up) {
            t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
            f.endShown = true;
            t.deltaPosition = f.position - f.lastReported;
        } else {
            t.deltaPosition = f.position - f.lastReported;
            t.phase = t.deltaPosition == Vec2{} ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        f.lastReported = f.position;
        touches_.push_back(t);
    }
}

void Input::RunPhase(FramePhase phase) {
    if (phase == FramePhase::Input) Update();
}

}  // namespace dm
