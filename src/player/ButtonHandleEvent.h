#pragma once
// One action button of the gameplay screen (shoot or melee): reports a finger arriving on it and
// leaving it, so that holding it reads enter ... exit.

#include "platform/scene/Event.h"
#include "platform/scene/Object.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Ui.h"
#include "player/TouchPosition.h"

namespace dm {

class ButtonHandleEvent : public Behaviour, public IPointerEnterHandler, public IPointerExitHandler {
    DM_KIND(ButtonHandleEvent)
public:
    using OnButtonHandleEvent = Event<>;

    HandleButon typeHanle = HandleButon::SHOT;  // tells subscribers which button this is
    Runtime<OnButtonHandleEvent> OnHandleEventEnter;
    Runtime<OnButtonHandleEvent> OnHandleEventExit;

    static void Describe(auto& kind) { kind.Field("typeHanle", &ButtonHandleEvent::typeHanle); }

    void OnPointerEnter(const PointerEventData&) override {
        if (!OnHandleEventEnter.empty()) OnHandleEventEnter.Raise();
    }
    void OnPointerExit(const PointerEventData&) override {
        if (!OnHandleEventExit.empty()) OnHandleEventExit.Raise();
    }
};

}  // namespace dm
