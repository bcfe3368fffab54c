#pragma once
// Turns the touch list into pointer events on UI controls, once per frame in FramePhase::Input
// (after Input has built the list, before any Update).
//
// For each finger, tracked by its id:
//   - landing on a control, or sliding onto it, enters it; sliding off or lifting exits it. Enter and
//     exit go to every object from the hit graphic up through its parents (each handler on its own
//     object). An object under two fingers is entered once, by the first, and exited once, when the
//     last one leaves, so holding a control always reads enter ... exit.
//   - down goes to the nearest down handler at or above the hit; up goes to the same one on lifting.
//   - a click goes to the nearest click handler when the finger lifts over the same one it landed on,
//     unless a drag began: moving more than dragThreshold starts a drag on the nearest drag handler
//     (a scroll view) and, when that is another object, cancels the press.
//   - the wheel scrolls the nearest scroll handler under the mouse.
// Hits are topmost first, skip graphics whose raycastTarget is off, inactive or disabled ones, and
// anything outside a scroll view's viewport. Handlers on behaviours that are not active and enabled
// get no enter, down, click, drag or scroll; but every handler that heard an enter hears the exit,
// and up and end-drag follow a down and a begin-drag, even when the control was hidden meanwhile
// (a joystick hidden under a finger still stops the hero).

#include <unordered_map>
#include <vector>

#include "platform/input/Input.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

namespace dm {

class EventSystem final : public WorldService, public FrameHook {
public:
    explicit EventSystem(World& w);
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // Movement that turns a press into a drag, in reference pixels (scaled with the screen height
    // against 720, so that it is the same distance for the finger on every screen).
    float dragThreshold = 10;

    // The object that a finger is over now, or null.
    SceneObject* HoveredBy(int fingerId) const;
    bool IsPointerOverUi(int fingerId) const { return HoveredBy(fingerId) != nullptr; }

    void Process();
    void RunPhase(FramePhase phase) override;

private:
    struct Pointer {
        PointerEventData data;
        std::vector<Handle> hovered;  // hit object first, then its parents
        Handle press, click, drag;
        bool eligibleForClick = false;
        bool seen = false;
    };
    void Begin(Pointer& p, const Touch& t);
    void Move(Pointer& p, const Touch& t);
    void End(Pointer& p, const Touch& t, bool canceled);
    void UpdateHover(Pointer& p, SceneObject* hit);
    void ExitAll(Pointer& p);
    void Enter(SceneObject& o, const PointerEventData& e);
    void Exit(Handle o, const PointerEventData& e);
    float Threshold() const;

    World& world_;
    UiSystem& ui_;
    Input& input_;
    std::unordered_map<int, Pointer> pointers_;
    std::vector<Touch> touches_;  // this frame's, copied: kept to reuse its memory
    struct Entered {
        int fingers = 0;
        std::vector<Handle> handlers;  // those that heard the enter, and so will hear the exit
    };
    std::unordered_map<uint64_t, Entered> entered_;  // by object handle
};

}  // namespace dm
