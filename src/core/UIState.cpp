#include "core/UIState.h"

#include "platform/scene/SingleInstance.h"
#include "platform/scene/World.h"

namespace dm {

UIState* UIState::Instance() {
    UIState* s = _instance.get();
    return s && &s->world() == World::Current() ? s : nullptr;
}

void UIState::Awake() {
    // "Home" entered again: the first instance keeps its state.
    if (!KeepFirstInstance(*this, _instance)) return;
    currenState = UI_STATE::HOME;
}

}  // namespace dm
