#include "core/UIState.h"

#include "platform/World.h"

namespace dm {

UIState* UIState::Instance() {
    UIState* s = _instance.get();
    return s && &s->world() == World::Current() ? s : nullptr;
}

void UIState::Awake() {
    UIState* first = _instance.get();
    if (first && first != this && &first->world() == &world()) {
        // "Home" entered again: the first instance keeps its state.
        world().Destroy(&object());
        return;
    }
    _instance = this;
    world().DontDestroyOnLoad(&object());
    currenState = UI_STATE::HOME;
}

}  // namespace dm
