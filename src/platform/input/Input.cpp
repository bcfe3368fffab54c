/*
 * Turns device events, scripted items and key bindings into one list of touches per frame. Device
 * calls change finger records and key or pad state at once; Update, run in the input phase, drops
 * fingers whose end was shown, runs the script, moves the virtual fingers and then builds the list
 * from the records. Mouse, touch screen, script and bindings share FingerDown, FingerMove and
 * FingerUp, and name a finger by its id. Calls that change input open a Heard guard, so the
 * listener hears the outermost one alone. FocusPause stops the world's clock while the window is
 * out of focus.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

namespace dm {

namespace {
// How far from the joystick's centre a virtual finger is held, in parts of the smaller side.
constexpr float kJoystickReach = 0.35f;

// An event with the fields its kind uses; the rest keep their defaults.
InputEvent Event(InputEvent::Kind kind, uint16_t code = 0, bool down = false) {
    InputEvent e;
    e.kind = kind;
    e.code = code;
    e.down = down;
    return e;
}
InputEvent Placed(InputEvent::Kind kind, int64_t device, int64_t finger, Vec2 at = {}) {
    InputEvent e = Event(kind);
    e.device = device;
    e.finger = finger;
    e.at = at;
    return e;
}
InputEvent KeyEvent(KeyCode key, bool down, bool repeat) {
    InputEvent e = Event(InputEvent::Kind::Key, static_cast<uint16_t>(key), down);
    e.repeat = repeat;
    return e;
}
InputEvent Scrolled(Vec2 position, Vec2 delta) {
    InputEvent e = Event(InputEvent::Kind::Scroll);
    e.at = position;
    e.at2 = delta;
    return e;
}
}  // namespace

// ---- scripted input ---------------------------------------------------------------------------

void ScriptedInput::Tap(uint64_t frame, float x, float y) {
    // Lifting one frame later gives the finger a frame as Began and the next as Ended.
    items_.push_back({frame, frame + 1, {{x, y}}});
}

// An empty path is dropped, because PositionAt needs at least one point. An end before the start
// is raised to the start, so the finger then lands and lifts in the same script step.
void ScriptedInput::Hold(uint64_t fromFrame, uint64_t toFrame, std::vector<Vec2> path) {
    if (path.empty()) return;
    items_.push_back({fromFrame, std::max(fromFrame, toFrame), std::move(path)});
}

// True for an empty script. An item counts only after its last frame has passed, not during it.
bool ScriptedInput::finished(uint64_t frame) const {
    return std::all_of(items_.begin(), items_.end(), [&](const Item& i) { return i.done && frame > i.to; });
}

// Spreads the frames evenly over the segments, whatever their lengths. With three points from
// frame 10 to 20, frame 13 gives t = 0.3 and f = 0.6, which is 60% along the first segment; frame
// 15 gives f = 1, the middle point.
Vec2 ScriptedInput::PositionAt(const Item& it, uint64_t frame) const {
    // These two returns also keep the code below from dividing by zero when both frames are equal,
    // and from subtracting below zero in unsigned frame numbers.
    if (it.path.size() == 1 || frame <= it.from) return it.path.front();
    if (frame >= it.to) return it.path.back();
    float t = static_cast<float>(frame - it.from) / static_cast<float>(it.to - it.from);
    float segs = static_cast<float>(it.path.size() - 1);
    float f = t * segs;
    // Rounding could bring f up to the last point, so the index is held to the last segment and
    // path[i + 1] stays inside the path.
    size_t i = std::min(static_cast<size_t>(f), it.path.size() - 2);
    float u = f - static_cast<float>(i);
    return it.path[i] + (it.path[i + 1] - it.path[i]) * u;
}

// ---- focus ------------------------------------------------------------------------------------

void FocusPause::OnFocusChanged(bool focused) {
    Time& t = world_.time();
    if (!focused) {
        // A second loss of focus must not save the stopped clock's 0 as the scale to return to.
        // The setting is read only here, so switching it off during a pause still lets the pause
        // end.
        if (!enabled || paused_) return;
        paused_ = true;
        savedScale_ = t.timeScale;
        t.timeScale = 0;
        if (mute_) mute_(true);
    } else {
        // Without a pause of our own there is nothing to undo, and the mute is left alone.
        if (!paused_) return;
        paused_ = false;
        // Only undo our own stop: a time scale the game set meanwhile stands.
        if (t.timeScale == 0) t.timeScale = savedScale_;
        if (mute_) mute_(false);
    }
}

// ---- input ------------------------------------------------------------------------------------

Input::Input(World& w) : world_(w) {
    // The world calls RunPhase through this hook. The destructor takes it out again, so the world
    // must outlive this object.
    world_.AddHook(this);
}

Input::~Input() {
    world_.RemoveHook(this);
}

// The reference points into the touch list and is good until the next Update rebuilds it; the
// fallback is one static touch shared by all bad indices.
const Touch& Input::GetTouch(int index) const {
    static const Touch none{};
    return index >= 0 && index < touchCount() ? touches_[static_cast<size_t>(index)] : none;
}

void Input::SetWindowGeometry(const WindowGeometry& g) {
    // Repeats return before the listener is told, which keeps them out of a recording. The first
    // call goes through even if it equals the defaults, since it must set geometryFromApp_.
    if (geometryFromApp_ && g == geometry_) return;  // the app sets it every frame
    InputEvent e = Event(K::Geometry);
    e.geometry = g;
    Heard heard(*this, e);
    geometryFromApp_ = true;
    geometry_ = g;
}

int Input::screenWidth() const {
    return world_.Service<UiSystem>().screenWidth();
}
int Input::screenHeight() const {
    return world_.Service<UiSystem>().screenHeight();
}

// Takes off the viewport's corner, then scales. With a viewport at x = 160, 960 wide, and a screen
// 1920 wide, window x = 640 becomes (640 - 160) * 2 = 960. Points in the letterbox bars come out
// negative or beyond the screen; they are not clamped. An empty viewport scales by 1 rather than
// dividing by zero.
Vec2 Input::WindowToScreen(Vec2 p) const {
    const Rect& v = geometry_.viewport;
    float sx = v.w > 0 ? static_cast<float>(geometry_.screenWidth) / v.w : 1;
    float sy = v.h > 0 ? static_cast<float>(geometry_.screenHeight) / v.h : 1;
    return {(p.x - v.x) * sx, (p.y - v.y) * sy};
}

// The pointer is into a vector: adding or removing a finger can make it stale, so use it at once.
Input::Finger* Input::FindFinger(int id) {
    for (auto& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

// The smallest id not in use: with 0 and 2 taken it gives 1. A lifted finger keeps its id until
// its record is removed, so a new one cannot be mistaken for it.
int Input::NextFingerId() const {
    for (int id = 0;; ++id)
        if (std::none_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; }))
            return id;
}

int Input::FingerDown(Vec2 position, TouchSource source) {
    InputEvent e = Event(K::FingerDown, static_cast<uint16_t>(source));
    // The guard is built after the event is filled in, because its constructor passes the event
    // on.
    e.at = position;
    Heard heard(*this, e);
    int id = NextFingerId();
    fingers_.push_back({id, position, position, source});
    return id;
}

void Input::FingerMove(int finger, Vec2 position) {
    Heard heard(*this, Placed(K::FingerMove, 0, finger, position));
    // A finger that is unknown or already lifted is ignored, so its last position stands.
    if (Finger* f = FindFinger(finger); f && !f->up) f->position = position;
}

void Input::FingerUp(int finger, bool canceled) {
    InputEvent e = Event(K::FingerUp, 0, canceled);
    e.finger = finger;
    Heard heard(*this, e);
    // The first lift decides between Ended and Canceled; later ones change nothing.
    if (Finger* f = FindFinger(finger); f && !f->up) {
        f->up = true;
        f->canceled = canceled;
    }
}

void Input::Scroll(Vec2 position, Vec2 delta) {
    Heard heard(*this, Scrolled(position, delta));
    // Kept aside until Update, so the scroll list stays the same throughout a frame.
    pendingScrolls_.push_back({position, delta});
}

// The records stay in the list, marked as canceled, so that the game still sees each finger end.
// What is cleared is the link from devices and controls to them, and a later move or release of
// the device then finds no finger.
void Input::ReleaseAll() {
    Heard heard(*this, Event(K::ReleaseAll));
    for (auto& f : fingers_)
        if (!f.up) {
            f.up = true;
            f.canceled = true;
        }
    screenFingers_.clear();
    mouseFinger_ = -1;
    keys_.reset();
    filteredKeys_.reset();  // their releases may never come
    for (auto& [id, pad] : pads_)
        pad = Pad{};
    // With the old state forgotten, the next key press counts as a new press again.
    std::fill(bindingPressed_.begin(), bindingPressed_.end(), false);
    for (Control& c : controls_) {
        c.finger = -1;
        c.presses = 0;
        c.pressedSinceFrame = 0;
    }
}

// ---- the key map ------------------------------------------------------------------------------

void Input::SetControls(std::vector<ControlBinding> bindings) {
    Heard quiet(*this);
    // Must come before the controls are cleared: they hold the ids, and without them the fingers
    // would stay down.
    for (Control& c : controls_)
        if (c.finger >= 0) FingerUp(c.finger);
    bindings_ = std::move(bindings);
    controls_.clear();
    bindingControl_.clear();
    // Bindings with the same role and action become one control with one finger, so four Steer
    // bindings for one stick add up instead of landing four fingers. The first fallback name that
    // is not empty wins.
    for (const ControlBinding& b : bindings_) {
        auto same = [&](const Control& c) { return c.role == b.role && c.action == b.action; };
        auto it = std::find_if(controls_.begin(), controls_.end(), same);
        if (it == controls_.end()) {
            controls_.push_back({b.role, b.action, b.fallbackObject});
            it = controls_.end() - 1;
        } else if (it->fallbackObject.empty()) {
            it->fallbackObject = b.fallbackObject;
        }
        // Stored as an index, since controls_ may move its elements while it grows.
        bindingControl_.push_back(static_cast<size_t>(it - controls_.begin()));
    }
    bindingPressed_.assign(bindings_.size(), false);
    // Keys that are still held count as pressed in the new map. No source is given, so a Hold
    // control gets no extra one-frame press from this.
    RefreshBindings();
}

// Tests the current state, not a change. A button or axis counts if it is pressed on any connected
// pad. Codes are checked against the array sizes first, as a key map may hold any number.
bool Input::Pressed(const ControlInput& in) const {
    switch (in.device) {
        case ControlInput::Device::Key:
            return in.code < kKeyCodeCount && keys_[in.code];
        case ControlInput::Device::PadButton:
            return in.code < kPadButtonCount && std::any_of(pads_.begin(), pads_.end(), [&](auto& p) {
                       return p.second.buttons[in.code];
                   });
        case ControlInput::Device::PadAxis:
            if (in.code >= kPadAxisCount) return false;
            return std::any_of(pads_.begin(), pads_.end(), [&](auto& p) {
                float v = p.second.axes[in.code];
                // The comparison is strict: a threshold of 0.5 needs more than 0.5, and one of
                // -0.5 is met by -0.7 but not by -0.5.
                return in.threshold < 0 ? v < in.threshold : v > in.threshold;
            });
    }
    return false;
}

// Finds presses by comparing with the state before. A binding with two inputs is pressed once:
// pushing the second while the first is held is no new press. Releases are just stored;
// UpdateVirtualFingers acts on them.
void Input::RefreshBindings(uint8_t source) {
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const auto& inputs = bindings_[i].inputs;
        bool now =
            std::any_of(inputs.begin(), inputs.end(), [&](const ControlInput& in) { return Pressed(in); });
        Control& c = controls_[bindingControl_[i]];
        if (now && !bindingPressed_[i]) {
            if (c.action == ControlAction::Tap) ++c.presses;
            // Remembers the kind of device, so that removing a pad can take back its own presses
            // and leave a key's.
            if (c.action == ControlAction::Hold) c.pressedSinceFrame |= source;
        }
        bindingPressed_[i] = now;
    }
}

// ---- events of the window back end ------------------------------------------------------------

void Input::OnKey(KeyCode key, bool down, bool repeat) {
    // The listener hears repeats and filtered keys too, so a replay passes them through the same
    // checks.
    Heard heard(*this, KeyEvent(key, down, repeat));
    auto code = static_cast<size_t>(key);
    if (repeat || code >= kKeyCodeCount) return;  // a held key's repeats are not presses
    if (down && keyFilter_ && keyFilter_(key)) {
        // Noted so that the release is withheld as well; the key map never saw the press. The
        // release is matched by this note and the filter is not asked again.
        filteredKeys_[code] = true;
        return;
    }
    if (!down && filteredKeys_[code]) {
        filteredKeys_[code] = false;
        return;
    }
    keys_[code] = down;
    RefreshBindings(kByKey);
}

void Input::OnPadButton(int pad, PadButton button, bool down) {
    InputEvent e = Event(K::PadButton, static_cast<uint16_t>(button), down);
    e.device = pad;
    Heard heard(*this, e);
    auto code = static_cast<size_t>(button);
    if (code >= kPadButtonCount) return;
    // The first event of a pad creates its record, with all buttons up and axes at 0.
    pads_[pad].buttons[code] = down;
    RefreshBindings(kByPad);
}

void Input::OnPadAxis(int pad, PadAxis axis, float value) {
    // Cleaned before the event is built, so a recording holds the value that was used. A reading
    // of 1.5 becomes 1; NaN and infinity become 0.
    value = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    InputEvent e = Event(K::PadAxis, static_cast<uint16_t>(axis));
    e.device = pad;
    e.at.x = value;
    Heard heard(*this, e);
    auto code = static_cast<size_t>(axis);
    if (code >= kPadAxisCount) return;
    pads_[pad].axes[code] = value;
    RefreshBindings(kByPad);
}

void Input::OnPadRemoved(int pad) {
    Heard heard(*this, Placed(K::PadRemoved, pad, 0));
    pads_.erase(pad);
    // What the controller pressed goes with it, even a press not yet seen by a frame; a key's stays.
    for (Control& c : controls_)
        c.pressedSinceFrame &= static_cast<uint8_t>(~kByPad);
    // The pad is already erased, so its bindings now read as released, unless a key or another pad
    // still holds them.
    RefreshBindings();
}

void Input::OnMouseMove(Vec2 at) {
    Heard heard(*this, Placed(K::MouseMove, 0, 0, at));
    // Kept even with no button held, because the wheel scrolls at this position.
    mousePosition_ = WindowToScreen(at);
    if (mouseFinger_ >= 0) FingerMove(mouseFinger_, mousePosition_);
}

void Input::OnMouseButton(bool down, Vec2 at) {
    InputEvent e = Event(K::MouseButton, 0, down);
    e.at = at;
    Heard heard(*this, e);
    mousePosition_ = WindowToScreen(at);
    // A second press while the finger is down lands no second finger, and a release without one
    // does nothing.
    if (down && mouseFinger_ < 0) {
        mouseFinger_ = FingerDown(mousePosition_, TouchSource::Mouse);
    } else if (!down && mouseFinger_ >= 0) {
        // Moves to the release point first, so the finger ends where the button was let go even if
        // no move event came before.
        FingerMove(mouseFinger_, mousePosition_);
        FingerUp(mouseFinger_);
        mouseFinger_ = -1;
    }
}

void Input::OnMouseWheel(Vec2 notches) {
    Heard heard(*this, Placed(K::MouseWheel, 0, 0, notches));
    Scroll(mousePosition_, notches);
}

void Input::OnTouchDown(int64_t device, int64_t finger, Vec2 at) {
    Heard heard(*this, Placed(K::TouchDown, device, finger, at));
    auto key = std::make_pair(device, finger);
    // The same finger landing again: its lifting was lost.
    if (auto it = screenFingers_.find(key); it != screenFingers_.end()) FingerUp(it->second);
    // The touch is given as a part of the window, so it is scaled to window units first: 0.5 of a
    // 1280 wide window is 640. WindowToScreen then takes off the letterbox.
    Vec2 p = WindowToScreen({at.x * static_cast<float>(geometry_.windowWidth),
                             at.y * static_cast<float>(geometry_.windowHeight)});
    screenFingers_[key] = FingerDown(p, TouchSource::Screen);
}

void Input::OnTouchMove(int64_t device, int64_t finger, Vec2 at) {
    Heard heard(*this, Placed(K::TouchMove, device, finger, at));
    auto it = screenFingers_.find({device, finger});
    // Moves of a finger that ReleaseAll has let go are dropped until it lands again.
    if (it == screenFingers_.end()) return;
    FingerMove(it->second, WindowToScreen({at.x * static_cast<float>(geometry_.windowWidth),
                                           at.y * static_cast<float>(geometry_.windowHeight)}));
}

void Input::OnTouchUp(int64_t device, int64_t finger, Vec2 at) {
    Heard heard(*this, Placed(K::TouchUp, device, finger, at));
    auto it = screenFingers_.find({device, finger});
    if (it == screenFingers_.end()) return;
    // Applies the final position before the lift. This nested call is not told to the listener,
    // and it leaves the map unchanged, so the iterator stays valid.
    OnTouchMove(device, finger, at);
    FingerUp(it->second);
    screenFingers_.erase(it);
}

// Getting focus back restarts the clock but brings no finger or key back; they need a new press.
void Input::OnFocus(bool focused) {
    Heard heard(*this, Event(K::Focus, 0, focused));
    if (!focused) {
        // A held finger or key would go on shooting while nobody looks.
        ReleaseAll();
        world_.Service<FocusPause>().OnFocusChanged(false);
    } else {
        world_.Service<FocusPause>().OnFocusChanged(true);
    }
}

void Input::OnWindowResized(int width, int height) {
    Heard heard(*this, Placed(K::WindowResized, width, height));
    // Once the app has given its geometry, a bare size must not replace it, since that would lose
    // the letterboxing and pixel scale.
    if (geometryFromApp_) return;
    // A minimised window may report 0, and a size of at least 1 keeps the scale defined.
    int w = std::max(1, width), h = std::max(1, height);
    geometry_ = {w, h, {0, 0, static_cast<float>(w), static_cast<float>(h)}, w, h};
}

// ---- virtual fingers --------------------------------------------------------------------------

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

// The marked control comes first, and the fallback name is tried only if none is found. A marked
// control without a screen rect gives no target rather than the fallback.
std::optional<Input::Target> Input::TargetOf(const Control& c) const {
    UiSystem& ui = world_.Service<UiSystem>();
    const SceneObject* o = nullptr;
    if (VirtualFingerTarget* t = ui.FindTarget(c.role))
        o = &t->object();
    else if (!c.fallbackObject.empty())
        o = world_.Find(c.fallbackObject);
    if (!o) return std::nullopt;
    auto r = ui.ScreenRectOf(*o);
    if (!r) return std::nullopt;
    return Target{*r, o->GetComponent<RectTransform>()};
}

void Input::UpdateVirtualFingers() {
    for (size_t ci = 0; ci < controls_.size(); ++ci) {
        Control& c = controls_[ci];
        bool held = false;
        Vec2 dir;
        // Gathers the pressed bindings of this control. Right (1, 0) and up (0, -1) give (1, -1);
        // left and right together give 0.
        for (size_t i = 0; i < bindings_.size(); ++i)
            if (bindingControl_[i] == ci && bindingPressed_[i]) {
                held = true;
                dir += bindings_[i].direction;
            }
        switch (c.action) {
            case ControlAction::Steer: {
                // Opposite keys cancel out.
                bool steer = held && (dir.x != 0 || dir.y != 0);
                std::optional<Vec2> at;
                if (steer)
                    if (auto t = TargetOf(c)) {
                        // About the pivot, since a joystick measures the finger's direction from its
                        // position; about the centre when that would put the finger off the control.
                        const Rect& r = t->rect;
                        // The step has the same length in each direction. On a 200 by 300 control
                        // it is 0.35 * 200 = 70, so right and up together move about 49.5 on each
                        // axis.
                        Vec2 step = dir.Normalized() * (kJoystickReach * std::min(r.w, r.h));
                        at = r.center() + step;
                        if (const RectTransform* rt = t->rectTransform) {
                            // The pivot's y runs upwards and the screen's downwards, hence 1 -
                            // pivot.y.
                            Vec2 p = Vec2{r.x + rt->pivot.x * r.w, r.y + (1 - rt->pivot.y) * r.h} + step;
                            if (r.Contains(p)) at = p;
                        }
                    }
                HoldVirtual(c.finger, steer, at);
                break;
            }
            case ControlAction::Hold: {
                // A key pressed and let go between two frames is no longer held here, but its bit
                // still gives the finger one frame. The bit is then cleared, so the next frame
                // lifts it.
                held = held || c.pressedSinceFrame != 0;
                c.pressedSinceFrame = 0;
                std::optional<Vec2> at;
                if (held)
                    if (auto t = TargetOf(c)) at = t->rect.center();
                HoldVirtual(c.finger, held, at);
                break;
            }
            case ControlAction::Tap:
                // A press is a finger that lands in one frame and lifts in the next.
                if (c.finger >= 0) {
                    FingerUp(c.finger);
                    c.finger = -1;
                } else if (c.presses > 0) {
                    // A press with no target on screen is dropped, not kept for when the control
                    // appears.
                    if (auto t = TargetOf(c)) c.finger = FingerDown(t->rect.center(), TouchSource::Virtual);
                    c.presses = 0;  // several presses within one frame are one press
                }
                break;
        }
    }
}

void Input::RunScript() {
    uint64_t frame = world_.time().frameCount;
    for (auto& it : script_.items_) {
        // Compares with >= rather than equality, so an item whose first frame was missed still
        // starts, at its place on the path for the current frame.
        if (it.done || frame < it.from) continue;
        if (it.finger < 0)
            it.finger = FingerDown(script_.PositionAt(it, frame), TouchSource::Scripted);
        else
            FingerMove(it.finger, script_.PositionAt(it, frame));
        // If the landing is also the last frame, the finger lifts at once; Update still shows it
        // as Began now and Ended in the next frame.
        if (frame >= it.to) {
            FingerUp(it.finger);
            it.done = true;
        }
    }
}

// The order matters: finished fingers go first, which frees their ids, and the script and virtual
// fingers move before the list is built, so what they do shows in this same frame.
void Input::Update() {
    Heard quiet(*this);
    // Fingers whose lifting was shown last frame are gone now.
    std::erase_if(fingers_, [](const Finger& f) { return f.endShown; });
    RunScript();
    UpdateVirtualFingers();
    // The frame takes the waiting scrolls, and last frame's list is emptied to collect the next
    // ones.
    scrolls_.swap(pendingScrolls_);
    pendingScrolls_.clear();

    touches_.clear();
    for (auto& f : fingers_) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.position;
        t.source = f.source;
        // Tested before the lift, so a finger that landed and lifted between frames is not lost:
        // Began in frame 5, Ended in frame 6, removed in frame 7. Began carries a zero delta, as
        // there is no earlier position to compare with.
        if (!f.reported) {
            t.phase = TouchPhase::Began;
            f.reported = true;
        } else if (f.up) {
            t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
            // Marked only once the end is in the list; the erase in the next Update depends on it.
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

// Hands the event to the method that would have reported it, so a listener hears it again and the
// same checks apply. Fields are unpacked as the events were built: a resize has its width in
// device and height in finger.
void Input::Apply(const InputEvent& e) {
    switch (e.kind) {
        case K::Key:
            return OnKey(static_cast<KeyCode>(e.code), e.down, e.repeat);
        case K::PadButton:
            return OnPadButton(static_cast<int>(e.device), static_cast<PadButton>(e.code), e.down);
        case K::PadAxis:
            return OnPadAxis(static_cast<int>(e.device), static_cast<PadAxis>(e.code), e.at.x);
        case K::PadRemoved:
            return OnPadRemoved(static_cast<int>(e.device));
        case K::MouseMove:
            return OnMouseMove(e.at);
        case K::MouseButton:
            return OnMouseButton(e.down, e.at);
        case K::MouseWheel:
            return OnMouseWheel(e.at);
        case K::TouchDown:
            return OnTouchDown(e.device, e.finger, e.at);
        case K::TouchMove:
            return OnTouchMove(e.device, e.finger, e.at);
        case K::TouchUp:
            return OnTouchUp(e.device, e.finger, e.at);
        case K::Focus:
            return OnFocus(e.down);
        case K::WindowResized:
            return OnWindowResized(static_cast<int>(e.device), static_cast<int>(e.finger));
        case K::Geometry:
            return SetWindowGeometry(e.geometry);
        case K::FingerDown:
            // The new id is not returned. Later events name the finger by id, so they have to be
            // fed in their recorded order for the ids to match.
            FingerDown(e.at, static_cast<TouchSource>(e.code));
            return;
        case K::FingerMove:
            return FingerMove(static_cast<int>(e.finger), e.at);
        case K::FingerUp:
            return FingerUp(static_cast<int>(e.finger), e.down);
        case K::Scroll:
            return Scroll(e.at, e.at2);
        case K::ReleaseAll:
            return ReleaseAll();
    }
}

void Input::RunPhase(FramePhase phase) {
    // Other phases are ignored, so the touch list stays fixed for the rest of the frame.
    if (phase == FramePhase::Input) Update();
}

}  // namespace dm
