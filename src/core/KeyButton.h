#pragma once
// Keys of a desktop for the buttons on screen: Escape presses the Back button of the topmost panel
// or advert (its close, cancel or resume button), Enter presses its Default button. A button counts
// only while nothing covers it, so the panel in front answers and the ones behind it do not.

#include "platform/content/EnumNames.h"
#include "platform/scene/Object.h"

namespace dm {

class World;

enum class UiKey { Back = 0, Default = 1 };
inline EnumNames<UiKey> NamesOf(UiKey) {
    return {"UiKey", {{"Back", UiKey::Back}, {"Default", UiKey::Default}}};
}

class KeyButton : public Behaviour {
    DM_KIND(KeyButton)
public:
    UiKey key = UiKey::Back;

    // Clicks the uncovered button of that key on the highest canvas; false when there is none.
    static bool Press(World& world, UiKey key);
    // Makes Escape (and a phone's back key) and Enter press them, ahead of the key map: without such
    // a button on screen the keys go on as before (Escape taps the pause button of a mission).
    static void ConnectKeys(World& world);

    static void Describe(auto& kind) { kind.Field("key", &KeyButton::key); }
};

}  // namespace dm
