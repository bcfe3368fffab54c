#pragma once
// Whether the front end is entered for the first time in this run or on the way back from a
// mission. Stands in "Home", survives scene loads, and removes any later copy of itself.

#include "platform/scene/Object.h"

namespace dm {

class UIState : public Behaviour {
    DM_KIND(UIState)
public:
    enum class UI_STATE { HOME = 0, GAMEPLAY = 1 };

    // The registered instance; none before "Home" has created it.
    static UIState* Instance();

    UI_STATE currenState = UI_STATE::HOME;

    void Awake() override;

private:
    static inline Ref<UIState> _instance;
};

}  // namespace dm
