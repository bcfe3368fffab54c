/*
 * The tests put fingers on small UI scenes and check which pointer events the controls receive,
 * then check the click bindings on their own. A finger call on Input takes effect at the next
 * Step, where the event system finds what lies under each finger and sends enter, exit, down, up
 * and click. Controls note these in a log shared by the scene, and TakeLog hands it over and
 * empties it, so each comparison covers what came since the last one. Positions given to fingers
 * are screen pixels with y downwards, while controls are placed with y upwards.
 */
#include <gtest/gtest.h>

#include "platform/ui/UiFixture.h"

using namespace dm;
using namespace dm::test;

namespace {

Vec2 CentreOf(UiScene& s, SceneObject* o) {
    return s.ui().ScreenRectOf(*o)->center();
}

// Two side-by-side controls, A at screen x 100..300, B at 300..500 (y 420..620).
struct TwoControls : UiScene {
    // The two share the edge x = 300, so a finger can slide from one to the other with no gap
    // between.
    SceneObject* a = Control("A", 100, 100, 200, 200);
    SceneObject* b = Control("B", 300, 100, 200, 200);
};

TEST(EventSystemTest, AFingerEntersSlidesOffAndLifts) {
    TwoControls s;
    Input& in = s.input();
    int f = in.FingerDown({150, 500});
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"enter A", "down A"}));
    in.FingerMove(f, {200, 450});
    s.Step();
    EXPECT_EQ(s.TakeLog(), Events{}) << "moving inside a control says nothing";
    in.FingerMove(f, {350, 450});
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"exit A", "enter B"}));
    in.FingerMove(f, {700, 450});
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"exit B"}));
    in.FingerMove(f, {450, 450});
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"enter B"})) << "sliding onto a control enters it";
    in.FingerUp(f);
    s.Step();
    // The up goes to A, where the finger landed, although it lifts over B; B only hears it leave.
    EXPECT_EQ(s.TakeLog(), (Events{"up A", "exit B"})) << "no click: it landed on A";
    s.Step();
    EXPECT_EQ(s.TakeLog(), Events{});
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(EventSystemTest, SeveralFingersAreTrackedEachByItsId) {
    TwoControls s;
    Input& in = s.input();
    int f1 = in.FingerDown(CentreOf(s, s.a));
    int f2 = in.FingerDown(CentreOf(s, s.b));
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"enter A", "down A", "enter B", "down B"}));
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).fingerId, f1);
    EXPECT_EQ(in.GetTouch(1).fingerId, f2);

    in.FingerUp(f1);
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"up A", "click A", "exit A"})) << "lifting one finger leaves the other";

    // A second finger on a control that is already held: one enter, and one exit when the last leaves.
    int f3 = in.FingerDown(CentreOf(s, s.b) + Vec2{10, 0});
    s.Step();
    // No enter here, since f2 already holds B.
    EXPECT_EQ(s.TakeLog(), (Events{"down B"}));
    in.FingerUp(f2);
    s.Step();
    // f2 both landed and lifted on B, so it clicks, but the exit waits because f3 is still there.
    EXPECT_EQ(s.TakeLog(), (Events{"up B", "click B"}));
    in.FingerUp(f3);
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"up B", "click B", "exit B"}));
}

TEST(EventSystemTest, AClickNeedsTheFingerToLiftOnTheControlItLandedOn) {
    struct Case {
        const char* name;
        std::vector<Vec2> path;  // landing, moves, lifting point
        bool clicked;
    };
    const std::vector<Case> cases = {
        {"tap", {{200, 500}}, true},
        {"slide inside", {{150, 500}, {250, 450}}, true},
        {"slide off and lift elsewhere", {{200, 500}, {800, 500}}, false},
        {"slide off and back", {{200, 500}, {800, 500}, {200, 520}}, true},
        {"slide onto another control", {{200, 500}, {400, 500}}, false},
    };
    for (const Case& c : cases) {
        TwoControls s;
        Input& in = s.input();
        int f = in.FingerDown(c.path.front());
        s.Step();
        // A Step after each point lets every move be seen; moves made within one frame could hide
        // that the finger ever left A.
        for (size_t i = 1; i < c.path.size(); ++i) {
            in.FingerMove(f, c.path[i]);
            s.Step();
        }
        in.FingerUp(f);
        s.Step();
        Events log = s.TakeLog();
        // Only a click on A counts, so in the last case a click wrongly sent to B would not show
        // here.
        bool clicked = std::find(log.begin(), log.end(), "click A") != log.end();
        EXPECT_EQ(clicked, c.clicked) << c.name;
    }
}

TEST(EventSystemTest, HitsGoToTheTopmostTargetThatTakesPointers) {
    UiScene s;
    s.Control("Below", 100, 100, 300, 300);
    SceneObject* above = s.Control("Above", 200, 200, 300, 300);  // a later sibling is drawn on top
    // As a child of Above, the label covers screen x 200..300 and y 470..520, so the tap at 250,
    // 495 hits its middle.
    SceneObject* label = s.Rect("Label", 0, 0, 100, 50, above, false);
    label->AddComponent<Text>()->text = "x";  // labels take hits and hand them to their parents
    auto tapAt = [&](Vec2 p) {
        int f = s.input().FingerDown(p);
        s.Step();
        s.input().FingerUp(f);
        s.Step();
        return s.TakeLog();
    };
    // Below covers x 100..400, y 320..620 and Above x 200..500, y 220..520. This point lies in
    // both but outside the label.
    Vec2 overlap{300, 400};
    EXPECT_EQ(tapAt(overlap), (Events{"enter Above", "down Above", "up Above", "click Above", "exit Above"}));
    EXPECT_EQ(tapAt({250, 495}),
              (Events{"enter Above", "down Above", "up Above", "click Above", "exit Above"}))
        << "a hit on the label reaches the control";

    // Without this flag the image no longer stops the hit, so it falls through to Below. Disabling
    // the probe further down is different: the image still takes the hit, and nobody hears it.
    above->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(tapAt(overlap), (Events{"enter Below", "down Below", "up Below", "click Below", "exit Below"}));
    above->GetComponent<Image>()->raycastTarget = true;
    above->SetActive(false);
    EXPECT_EQ(tapAt(overlap), (Events{"enter Below", "down Below", "up Below", "click Below", "exit Below"}));
    above->SetActive(true);
    above->GetComponent<PointerProbe>()->SetEnabled(false);
    EXPECT_EQ(tapAt(overlap), Events{}) << "a disabled handler still blocks what lies below its image";

    // A canvas with a higher sorting order is on top, even when made first.
    UiScene t;
    SceneObject* back = t.Control("Back", 0, 0, 400, 400);
    SceneObject* front = t.world.CreateObject("Front canvas");
    front->AddComponent<Canvas>()->sortingOrder = 5;
    t.Control("Front", 0, 0, 400, 400, front);
    t.canvas->GetComponent<Canvas>()->sortingOrder = 1;
    t.Step();
    // Both controls cover 100, 600. The sorting order decides, 5 against 1 here and 5 against 9
    // after the change.
    EXPECT_EQ(t.ui().Raycast({100, 600}), front->children()[0]);
    t.canvas->GetComponent<Canvas>()->sortingOrder = 9;
    t.Step();
    EXPECT_EQ(t.ui().Raycast({100, 600}), back);
}

TEST(EventSystemTest, AControlHiddenUnderAFingerHearsItLeave) {
    TwoControls s;
    int f = s.input().FingerDown(CentreOf(s, s.a));
    s.Step();
    // Throws away the enter and down, so the next check sees just what hiding causes.
    s.TakeLog();
    s.a->SetActive(false);
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"exit A"}));
    s.input().FingerUp(f);
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"up A"})) << "the press still ends, without a click";
}

TEST(EventSystemTest, ButtonsInvokeTheirBindingsOnClickWhenInteractable) {
    UiScene s;
    SceneObject* o = s.Rect("Play", 100, 100, 200, 100);
    auto* button = o->AddComponent<Button>();
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    Vec2 at = CentreOf(s, o);
    auto tap = [&] {
        int f = s.input().FingerDown(at);
        s.Step();
        // Checked while the finger is still down: the button shows as pressed if it is
        // interactable, and a disabled one never does.
        EXPECT_EQ(button->pressed(), button->interactable);
        s.input().FingerUp(f);
        s.Step();
    };
    tap();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->pressed());
    button->interactable = false;
    tap();
    EXPECT_EQ(clicks, 1);
}

TEST(ClickEventTest, BindingsRunInOrderAndCanBeRemovedByOwner) {
    ClickEvent e;
    std::vector<int> out;
    int owner = 0;
    e.Add([&] { out.push_back(1); });
    ClickEvent::Id two = e.Add([&] { out.push_back(2); }, &owner);
    e.Add([&] { out.push_back(3); }, &owner);
    e.Invoke();
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(e.Remove(two));
    EXPECT_FALSE(e.Remove(two));
    // The owner had two bindings, but the second was already removed by its id, so one is left to
    // count.
    EXPECT_EQ(e.RemoveOwnedBy(&owner), 1u);
    EXPECT_EQ(e.RemoveOwnedBy(nullptr), 0u) << "scene-data bindings have no owner and stay";
    out.clear();
    // A binding that removes itself and adds another while the event runs.
    ClickEvent::Id self = 0;
    // The id is known only once Add returns, so the binding captures self by reference and reads
    // it when it runs.
    self = e.Add([&] {
        out.push_back(4);
        // The lambda goes on to use its captures after removing itself, so the event must keep a
        // running binding alive until it returns.
        e.Remove(self);
        e.Add([&] { out.push_back(5); });
    });
    e.Invoke();
    // The binding added during this Invoke waits for the next one, unlike a scene-loaded handler;
    // that next run gives 1, 5 because 4 has removed itself.
    EXPECT_EQ(out, (std::vector<int>{1, 4}));
    out.clear();
    e.Invoke();
    EXPECT_EQ(out, (std::vector<int>{1, 5}));
}

}  // namespace
