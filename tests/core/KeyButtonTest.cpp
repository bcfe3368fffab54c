/*
 * Checks which on-screen button a Back or Default key press reaches when panels overlap. Each
 * panel has its own canvas, and its buttons append an id to a shared list when clicked, so the
 * list gives the order and target of the presses. KeyButton::Press answers true when a button took
 * the key and false when the key is left for others.
 */
#include "core/KeyButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

namespace dm {
namespace {

// Two panels, one over the other, each with a close (Back) and an OK (Default) button.
class KeyButtonTest : public ::testing::Test {
protected:
    // A fixed screen size gives the layout and the overlap tests known numbers to work with.
    KeyButtonTest() { world.Service<UiSystem>().SetScreenSize(1280, 720); }
    SceneObject* Panel(const std::string& name, int sortingOrder, Vec2 at) {
        World::Batch batch(world);
        SceneObject* root = world.CreateObject(name);
        root->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        SceneObject* panel = world.CreateObject("Panel", root);
        auto* rt = panel->AddComponent<RectTransform>();
        rt->anchoredPosition = at;
        rt->sizeDelta = {600, 400};
        panel->AddComponent<Image>();  // takes the touches over what is below
        for (auto [label, key] : {std::pair{"Close", UiKey::Back}, std::pair{"OK", UiKey::Default}}) {
            SceneObject* b = world.CreateObject(label, panel);
            auto* brt = b->AddComponent<RectTransform>();
            // Both buttons lie inside the 600 by 400 panel: the outer edge is at 200 + 60 = 260 of
            // 300, the lower one at 150 + 30 = 180 of 200. A panel at the same spot therefore
            // covers them completely.
            brt->anchoredPosition = {key == UiKey::Back ? 200.0f : -200.0f, -150};
            brt->sizeDelta = {120, 60};
            b->AddComponent<Image>();
            b->AddComponent<Button>()->onClick.Add(
                [this, id = name + "/" + label] { pressed.push_back(id); });
            b->AddComponent<KeyButton>()->key = key;
        }
        return root;
    }
    World world;
    std::vector<std::string> pressed;
};

// Both panels sit at the same position, so the sorting order alone decides who gets the key.
// Hiding the upper one hands the keys back to the lower one.
TEST_F(KeyButtonTest, TheUncoveredButtonOfTheTopmostPanelIsPressed) {
    EXPECT_FALSE(KeyButton::Press(world, UiKey::Back)) << "nothing on screen: the key goes on";
    SceneObject* lower = Panel("Lower", 0, {0, 0});
    EXPECT_TRUE(KeyButton::Press(world, UiKey::Back));
    SceneObject* upper = Panel("Upper", 10, {0, 0});
    EXPECT_TRUE(KeyButton::Press(world, UiKey::Back));
    EXPECT_TRUE(KeyButton::Press(world, UiKey::Default));
    upper->SetActive(false);
    EXPECT_TRUE(KeyButton::Press(world, UiKey::Default));
    // A button that can't be clicked must not swallow the key either: Press returns false and
    // nothing is added to the list.
    lower->FindChild("Panel/OK")->GetComponent<Button>()->interactable = false;
    EXPECT_FALSE(KeyButton::Press(world, UiKey::Default));
    // Four entries for the four presses that returned true; the refused ones left no trace.
    EXPECT_EQ(pressed, (std::vector<std::string>{"Lower/Close", "Upper/Close", "Upper/OK", "Lower/OK"}));

    // A panel in front that hides the lower one's buttons without keys of its own.
    pressed.clear();
    {
        World::Batch batch(world);
        SceneObject* cover = world.CreateObject("Cover");
        cover->AddComponent<Canvas>()->sortingOrder = 20;
        SceneObject* shade = world.CreateObject("Shade", cover);
        shade->AddComponent<RectTransform>()->Stretch();
        shade->AddComponent<Image>();
    }
    // Lower/Close is still active and clickable, so the full-screen shade above it is the sole
    // reason for the refusal. The key must not act on what the player can't reach by touch.
    EXPECT_FALSE(KeyButton::Press(world, UiKey::Back));
    EXPECT_TRUE(pressed.empty());
}

}  // namespace
}  // namespace dm
