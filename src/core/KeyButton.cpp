/*
 * Turns key presses into clicks on screen buttons. ConnectKeys installs a filter on the input
 * service that maps key codes to a UiKey and hands it to Press, which searches the world's
 * KeyButton objects anew on each call, so no list of buttons has to be kept up to date. The filter
 * passes on the result of Press: true when a button was clicked, false when none answered.
 */
#include "core/KeyButton.h"

#include <vector>

#include "platform/input/Input.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

namespace dm {

namespace {
// Walks up the parents, so a hit on a button's own label counts as the button; a null hit gives
// false.
bool IsWithin(const SceneObject* o, const SceneObject& root) {
    for (; o; o = o->parent())
        if (o == &root) return true;
    return false;
}
}  // namespace

void KeyButton::ConnectKeys(World& world) {
    // Keys by their HID numbers; these two have no name in the key codes.
    constexpr auto kKeypadEnter = static_cast<KeyCode>(88);
    constexpr auto kPhoneBack = static_cast<KeyCode>(270);
    // The filter holds the world by reference and must not run after that world is gone.
    world.Service<Input>().SetKeyFilter([&world](KeyCode pressed) {
        if (pressed == KeyCode::Escape || pressed == kPhoneBack) return Press(world, UiKey::Back);
        if (pressed == KeyCode::Return || pressed == kKeypadEnter) return Press(world, UiKey::Default);
        return false;
    });
}

bool KeyButton::Press(World& world, UiKey key) {
    UiSystem& ui = world.Service<UiSystem>();
    ui.Layout();  // panels may have opened since the frame was drawn
    std::vector<KeyButton*> all;
    world.FindObjectsOfType(all);
    Button* best = nullptr;
    int bestOrder = 0;
    for (KeyButton* k : all) {
        if (k->key != key || !k->isActiveAndEnabled()) continue;
        auto* button = k->object().GetComponent<Button>();
        if (!button || !button->isActiveAndEnabled() || !button->interactable) continue;
        auto rect = ui.ScreenRectOf(k->object());
        if (!rect || rect->empty()) continue;
        if (!IsWithin(ui.Raycast(rect->center()), k->object())) continue;  // covered
        const Canvas* canvas = Canvas::RootOf(k->object());
        const int order = canvas ? canvas->sortingOrder : 0;
        // On equal orders the later one found wins: with 0, 5, 5 the third is clicked.
        if (!best || order >= bestOrder) {
            best = button;
            bestOrder = order;
        }
    }
    if (!best) return false;
    best->onClick.Invoke();
    return true;
}

}  // namespace dm
