/*
 * Checks the object tree of a World: transforms through parents, lookup by component, name, tag
 * and kind, references that outlive their target, and copies made from templates. Tests share no
 * world; one that needs it builds its own. Most checks read the result straight after a call, but
 * Destroy takes effect at the end of a frame, so tests of destruction call StepFixed first. The
 * behaviours here have no hooks: they exist to be found and to hold references that a copy has to
 * redirect.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/scene/World.h"

using namespace dm;

namespace {

class Marker : public Behaviour {
    DM_KIND(Marker)
public:
    int value = 0;
    Ref<SceneObject> target;
    Ref<Marker> peer;
};

class Other : public Behaviour {
    DM_KIND(Other)
};

// Compares each axis within 0.0001, since rotations leave small rounding errors that an exact
// comparison would reject.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Transform, HierarchyComposesPositionRotationAndScale) {
    World w;
    SceneObject* parent = w.CreateObject("parent");
    parent->localPosition = {10, 0, 0};
    parent->localScale = {2, 2, 1};
    parent->SetLocalEulerAngles({0, 0, 90});
    SceneObject* child = w.CreateObject("child", parent);
    child->localPosition = {1, 0, 0};
    // Scale comes first, then rotation, then position: (1, 0, 0) is doubled to (2, 0, 0), turned
    // by 90 degrees to (0, 2, 0) and moved to (10, 2, 0).
    ExpectNear(child->position(), {10, 2, 0});
    child->SetPosition({10, -4, 0});
    // The way back undoes the steps in reverse: (10, -4, 0) less the parent's position is (0, -4,
    // 0), turned by -90 degrees (-4, 0, 0), halved (-2, 0, 0).
    ExpectNear(child->localPosition, {-2, 0, 0});
    ExpectNear(child->InverseTransformPoint(child->TransformPoint({3, 4, 0})), {3, 4, 0});
    ExpectNear(child->lossyScale(), {2, 2, 1});
}

TEST(Transform, HalfTurnAboutYMirrorsX) {
    World w;
    SceneObject* hero = w.CreateObject("hero");
    hero->SetEulerAngles({0, 180, 0});
    SceneObject* gun = w.CreateObject("gun", hero);
    gun->localPosition = {1, 0.5f, 0};
    ExpectNear(gun->position(), {-1, 0.5f, 0});
    ExpectNear(hero->right(), {-1, 0, 0});
    // A half turn about y is the same rotation as half turns about both x and z, so this also
    // fixes which of the two readings comes back.
    ExpectNear(hero->eulerAngles(), {0, 180, 0});
}

TEST(Transform, EulerAnglesRoundTrip) {
    for (Vec3 e : {Vec3{0, 0, 0}, Vec3{0, 180, 0}, Vec3{0, 0, 45}, Vec3{0, 180, 30}, Vec3{10, 20, 30}}) {
        Quat q = Quat::Euler(e);
        // Compares rotations and not angles, because different triples of angles can describe the
        // same rotation.
        EXPECT_TRUE(Quat::Euler(q.EulerAngles()).ApproxEquals(q)) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(Transform, ReparentingKeepsTheWorldPosition) {
    World w;
    SceneObject* a = w.CreateObject("a");
    a->localPosition = {5, 5, 0};
    SceneObject* b = w.CreateObject("b");
    b->localPosition = {1, 2, 0};
    b->SetParent(a);
    ExpectNear(b->position(), {1, 2, 0});
    // The local position absorbs the change of parent: (1, 2, 0) less (5, 5, 0) is (-4, -3, 0).
    ExpectNear(b->localPosition, {-4, -3, 0});
    b->SetParent(nullptr);
    ExpectNear(b->position(), {1, 2, 0});
    // An object that returns to the root goes to the end of the list.
    EXPECT_EQ(w.roots().back(), b);
    a->SetParent(b);
    b->SetParent(a);  // would be a cycle: refused
    EXPECT_EQ(b->parent(), nullptr);
}

TEST(Lookup, ComponentsOnObjectChildrenAndParents) {
    World w;
    SceneObject* root = w.CreateObject("root");
    SceneObject* mid = w.CreateObject("mid", root);
    SceneObject* leaf = w.CreateObject("leaf", mid);
    Marker* onLeaf = leaf->AddComponent<Marker>();
    Marker* onRoot = root->AddComponent<Marker>();
    EXPECT_EQ(root->GetComponent<Marker>(), onRoot);
    EXPECT_EQ(root->GetComponent<Other>(), nullptr);
    // The search goes down more than one level, as the marker sits on a child of mid.
    EXPECT_EQ(mid->GetComponentInChildren<Marker>(), onLeaf);
    // Both directions begin with the object itself, so the leaf finds its own marker before the
    // one on the root.
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(), onLeaf);
    EXPECT_EQ(mid->GetComponentInParent<Marker>(), onRoot);
    EXPECT_EQ(root->FindChild("mid/leaf"), leaf);
    EXPECT_EQ(root->FindChild("mid/none"), nullptr);

    mid->SetActive(false);
    // The leaf's own flag is still on, but its parent's is off; the search goes by activity in the
    // hierarchy unless it is told to include inactive objects.
    EXPECT_EQ(mid->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(mid->GetComponentInChildren<Marker>(true), onLeaf);
    std::vector<Marker*> all;
    root->GetComponentsInChildren(all);
    EXPECT_EQ(all, std::vector<Marker*>{onRoot});
    all.clear();
    root->GetComponentsInChildren(all, true);
    EXPECT_EQ(all.size(), 2u);
}

TEST(Lookup, FindByNameTagAndKindSeesActiveSceneObjectsOnly) {
    World w;
    SceneObject* a = w.CreateObject("hero");
    a->tag = "Player";
    a->AddComponent<Marker>();
    SceneObject* hidden = w.CreateObject("ghost");
    hidden->tag = "Player";
    hidden->SetActive(false);
    // A template with the same name and the same component as the real hero: the lookups below
    // must pass over it.
    w.CreateTemplate("hero")->AddComponent<Marker>();
    EXPECT_EQ(w.Find("hero"), a);
    EXPECT_EQ(w.Find("ghost"), nullptr);
    EXPECT_EQ(w.FindWithTag("Player"), a);
    std::vector<SceneObject*> players;
    w.FindObjectsWithTag("Player", players);
    EXPECT_EQ(players, std::vector<SceneObject*>{a});
    std::vector<Marker*> markers;
    w.FindObjectsOfType(markers);
    EXPECT_EQ(markers.size(), 1u);
    EXPECT_EQ(w.FindObjectOfType<Marker>(), a->GetComponent<Marker>());
}

// Finding by tag reads an index of tagged objects; each change below must keep it right.
TEST(Lookup, FindingByTagFollowsChangesOfTagActivationAndLife) {
    World w;
    SceneObject* t = w.CreateTemplate("Zombie");
    t->tag = "Enemy";
    SceneObject* a = w.Instantiate(*t);
    SceneObject* b = w.CreateObject("b");
    b->tag = "Enemy";
    SceneObject* holder = w.CreateObject("holder");
    SceneObject* inside = w.CreateObject("inside", holder);
    inside->tag = "Enemy";
    using List = std::vector<SceneObject*>;
    // Each query also checks that the single lookup agrees with the head of the list, or gives
    // null when the list is empty.
    auto enemies = [&] {
        List out;
        w.FindObjectsWithTag("Enemy", out);
        EXPECT_EQ(w.FindWithTag("Enemy"), out.empty() ? nullptr : out.front());
        return out;
    };
    EXPECT_EQ(enemies(), (List{a, b, inside})) << "in order of tagging, and not the template";

    struct Step {
        const char* what;
        std::function<void()> change;
        List expected;
    };
    // The steps build on one another, so their order matters. Tagging again moves an object to the
    // end, as it does a in the second step; deactivation only hides it, so b and inside return to
    // their old places before a.
    const Step steps[] = {
        {"retagged", [&] { a->tag = "Player"; }, {b, inside}},
        {"tagged back", [&] { a->tag = "Enemy"; }, {b, inside, a}},
        {"deactivated", [&] { b->SetActive(false); }, {inside, a}},
        {"its parent deactivated", [&] { holder->SetActive(false); }, {a}},
        {"activated again", [&] { b->SetActive(true), holder->SetActive(true); }, {b, inside, a}},
        {"destroyed", [&] { w.Destroy(b), w.StepFixed(); }, {inside, a}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(enemies(), step.expected);
    }
    // Only a carried this tag among the objects, and only until it was tagged back, so no old
    // entry may remain.
    EXPECT_EQ(w.FindWithTag("Player"), nullptr);
    EXPECT_EQ(w.FindWithTag("Nobody"), nullptr);
    // The holder never had its tag set, so this shows that objects start out as Untagged and can
    // be found by that name.
    EXPECT_EQ(w.FindWithTag("Untagged"), holder);
}

// A tree moved into a template becomes template, all of it; moved out, all of it is in the scene.
TEST(Templates, ATreeMovedInOrOutOfATemplateGoesWhole) {
    World w;
    SceneObject* t = w.CreateTemplate("Zombie");
    SceneObject* holder = w.CreateObject("holder");
    SceneObject* inside = w.CreateObject("inside", holder);
    inside->tag = "Enemy";
    Other* ticking = inside->AddComponent<Other>();

    holder->SetParent(t);
    EXPECT_TRUE(inside->isTemplate());
    EXPECT_FALSE(inside->activeInHierarchy());
    EXPECT_FALSE(ticking->isActiveAndEnabled()) << "a template runs nothing";
    EXPECT_EQ(w.FindWithTag("Enemy"), nullptr);

    SceneObject* copy = w.Instantiate(*t);
    // The copy's inner object is in the scene while its original is still part of the template, so
    // exactly one match is right.
    EXPECT_EQ(w.FindWithTag("Enemy"), copy->FindChild("holder/inside"));

    holder->SetParent(w.CreateObject("street"));
    EXPECT_FALSE(inside->isTemplate());
    EXPECT_TRUE(ticking->isActiveAndEnabled());
    std::vector<SceneObject*> found;
    w.FindObjectsWithTag("Enemy", found);
    // Coming out of a template counts as a new entry: inside now stands behind the copy, although
    // it was tagged first. Deactivation, by contrast, keeps an object's place.
    EXPECT_EQ(found, (std::vector<SceneObject*>{copy->FindChild("holder/inside"), inside}));
}

TEST(Refs, ReadAsNoneOnceTheTargetIsDestroyed) {
    World w;
    SceneObject* o = w.CreateObject("o");
    Marker* m = o->AddComponent<Marker>();
    Ref<SceneObject> objRef = o;
    Ref<Marker> compRef = m;
    w.Destroy(o);
    EXPECT_EQ(objRef.get(), o) << "alive until the end of the frame";
    w.StepFixed();
    EXPECT_FALSE(objRef);
    EXPECT_FALSE(compRef);
    // The slot is reused with a new generation; the old reference still reads none.
    SceneObject* fresh = w.CreateObject("fresh");
    // Proves that the slot really was reused; otherwise the next check would say nothing about the
    // generation.
    EXPECT_EQ(fresh->handle().index, objRef.handle().index);
    EXPECT_FALSE(objRef);
}

TEST(Refs, DestroyingAComponentLeavesItsObject) {
    World w;
    SceneObject* o = w.CreateObject("o");
    Ref<Marker> m = o->AddComponent<Marker>();
    // Destroy also takes a single component, which likewise goes at the end of the frame.
    w.Destroy(m.get());
    w.StepFixed();
    EXPECT_FALSE(m);
    EXPECT_EQ(o->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(w.Find("o"), o);
}

TEST(Templates, ClonesPointTheirInnerReferencesIntoTheCopy) {
    World w;
    SceneObject* outside = w.CreateObject("outside");
    SceneObject* t = w.CreateTemplate("Zombie");
    SceneObject* head = w.CreateObject("Head", t);
    Marker* body = t->AddComponent<Marker>();
    Marker* headMarker = head->AddComponent<Marker>();
    body->value = 7;
    // The three references cover an object in the tree, a component in the tree and an object
    // outside it. The first two must be redirected to their counterparts in the copy, the last
    // must stay.
    body->target = head;
    body->peer = headMarker;
    headMarker->target = outside;
    EXPECT_FALSE(t->activeInHierarchy());

    SceneObject* copy = w.Instantiate(*t, {3, 4, 0}, Quat::Identity());
    Marker* cm = copy->GetComponent<Marker>();
    SceneObject* copyHead = copy->FindChild("Head");
    ASSERT_NE(copyHead, nullptr);
    EXPECT_EQ(cm->value, 7);
    EXPECT_EQ(cm->target.get(), copyHead);
    EXPECT_EQ(cm->peer.get(), copyHead->GetComponent<Marker>());
    EXPECT_EQ(copyHead->GetComponent<Marker>()->target.get(), outside) << "references out of the tree stay";
    EXPECT_EQ(body->target.get(), head) << "the template is untouched";
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(copy->position(), (Vec3{3, 4, 0}));
    EXPECT_EQ(w.FindTemplate("Zombie"), t);
    // The copy keeps the template's name unchanged, and the two lookups do not mix: one sees
    // templates, the other objects in the scene.
    EXPECT_EQ(w.Find("Zombie"), copy);
}

// Copies its references by assignment, as a hand-written copy might.
class Linker : public Behaviour {
    DM_KIND(Linker)
public:
    Linker() = default;
    // The references are first built empty and then assigned, so redirection has to work in
    // assignment as well as in copy construction.
    Linker(const Linker& o) : Behaviour(o) {
        target = o.target;
        // Assigns from a plain pointer, where the line above assigns from another reference; both
        // forms have to be redirected.
        peer = o.peer.get();
        outside = o.outside;
    }
    Ref<SceneObject> target;
    Ref<Marker> peer;
    Ref<SceneObject> outside;
};

TEST(Templates, ReferencesAssignedWhileCopyingPointIntoTheCopyToo) {
    World w;
    SceneObject* outside = w.CreateObject("outside");
    SceneObject* t = w.CreateTemplate("Zombie");
    SceneObject* head = w.CreateObject("Head", t);
    Linker* l = t->AddComponent<Linker>();
    l->target = head;
    l->peer = head->AddComponent<Marker>();
    l->outside = outside;

    SceneObject* copy = w.Instantiate(*t);
    Linker* cl = copy->GetComponent<Linker>();
    SceneObject* copyHead = copy->FindChild("Head");
    EXPECT_EQ(cl->target.get(), copyHead);
    EXPECT_EQ(cl->peer.get(), copyHead->GetComponent<Marker>());
    EXPECT_EQ(cl->outside.get(), outside);
    // Outside a copy an assignment is a plain assignment.
    cl->target = l->target;
    EXPECT_EQ(cl->target.get(), head);
}

}  // namespace
