/*
 * Turns each SDL event into at most one call on the engine's Input. HandleEvent sorts events by
 * type, drops the ones it does not want and casts SDL's key, button and axis numbers straight to
 * the engine's enums, which the compile-time checks allow. The only state kept here is the map of
 * open controllers, filled and emptied by device events and closed in the destructor.
 */
#include "platform/sdl/SdlInput.h"

#include <algorithm>
#include <string>

#include "platform/base/Log.h"
#include "platform/input/Input.h"

namespace dm {

// The engine numbers keys as SDL's scancodes do (USB HID usages), and controller buttons and axes in
// SDL's order.
static_assert(static_cast<int>(KeyCode::A) == SDL_SCANCODE_A &&
              static_cast<int>(KeyCode::Up) == SDL_SCANCODE_UP &&
              static_cast<int>(KeyCode::Escape) == SDL_SCANCODE_ESCAPE &&
              static_cast<int>(KeyCode::F12) == SDL_SCANCODE_F12 && kKeyCodeCount == SDL_NUM_SCANCODES);
static_assert(static_cast<int>(PadButton::Start) == SDL_CONTROLLER_BUTTON_START &&
              static_cast<int>(PadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT &&
              SDL_CONTROLLER_BUTTON_MAX <= kPadButtonCount);
// The axis count must match exactly, while the buttons only have to fit.
static_assert(static_cast<int>(PadAxis::RightTrigger) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT &&
              SDL_CONTROLLER_AXIS_MAX == kPadAxisCount);

// Runs while SDL's controller subsystem is still up: SdlWindowBackend drops its input before it
// shuts that subsystem down.
SdlInput::~SdlInput() {
    for (auto& [id, pad] : pads_)
        SDL_GameControllerClose(pad);
}

void SdlInput::ApplyHints() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

void SdlInput::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            input_.OnKey(static_cast<KeyCode>(e.key.keysym.scancode), e.type == SDL_KEYDOWN,
                         e.key.repeat != 0);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // A second guard beside the hints: without it one mouse press could count as both a
            // mouse and a finger.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // SDL gives finger positions as fractions of the window, but mouse positions in window
            // units: the middle of an 800 by 600 window is (0.5, 0.5) here and (400, 300) below.
            Vec2 at{e.tfinger.x, e.tfinger.y};
            if (e.type == SDL_FINGERDOWN)
                input_.OnTouchDown(e.tfinger.touchId, e.tfinger.fingerId, at);
            else if (e.type == SDL_FINGERMOTION)
                input_.OnTouchMove(e.tfinger.touchId, e.tfinger.fingerId, at);
            else
                input_.OnTouchUp(e.tfinger.touchId, e.tfinger.fingerId, at);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            input_.OnMouseMove({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            input_.OnMouseButton(e.type == SDL_MOUSEBUTTONDOWN,
                                 {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // A flipped wheel reports reversed values, so a preciseY of -1.5 is passed on as 1.5.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            input_.OnMouseWheel(Vec2{e.wheel.preciseX, e.wheel.preciseY} * flip);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // When a device is added, "which" is a device index; in the other controller events it
            // is the instance id. The map is therefore keyed by the id read back from the opened
            // controller.
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) {
                Log::Warning(std::string("game controller could not be opened: ") + SDL_GetError());
                break;
            }
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            // A new id gets a null slot, so a handle is closed only when a different one takes its
            // place.
            SDL_GameController*& slot = pads_[id];
            if (slot && slot != c) SDL_GameControllerClose(slot);
            slot = c;
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
            }
            // Sent even if the pad was never opened and so is not in the map.
            input_.OnPadRemoved(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            input_.OnPadButton(e.cbutton.which, static_cast<PadButton>(e.cbutton.button),
                               e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            // The raw range is lopsided: -32768 / 32767 falls just below -1, so the clamp is
            // needed.
            input_.OnPadAxis(e.caxis.which, static_cast<PadAxis>(e.caxis.axis),
                             std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f));
            break;
        case SDL_WINDOWEVENT:
            // SIZE_CHANGED comes for resizes by the user and by the program alike, so RESIZED
            // needs no case.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                input_.OnFocus(false);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                input_.OnFocus(true);
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                input_.OnWindowResized(e.window.data1, e.window.data2);
            break;
        default:
            break;
    }
}

}  // namespace dm
