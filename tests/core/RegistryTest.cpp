/*
 * Checks the objects reached through static calls: UIState, SingletonManager and HashIDs, and the
 * AnimatorParams helper that writes animator integers. Each test puts its own World on the stack
 * and makes the static calls while it is alive, so an Instance() found belongs to that world.
 * Scenes are small lambdas registered by name, and loading them in turn shows which objects
 * outlive a scene change and which are dropped with it. The animator tests compare access by hash
 * or enum with access by name, and count the parameters to catch one added by mistake.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/AnimatorParams.h"
#include "core/HashIDs.h"
#include "core/Scripts.h"
#include "core/SingletonManager.h"
#include "core/UIState.h"
#include "platform/animation/Animator.h"
#include "platform/scene/World.h"
#include "world/SmartPool.h"

namespace dm {
namespace {

// Searches the world instead of asking Instance(), so a second UIState that Instance() does not
// return would still be counted.
int CountUIStates(const World& w) {
    std::vector<UIState*> all;
    w.FindObjectsOfType(all, true);
    return static_cast<int>(all.size());
}

// The Home builder creates a UIState on each load, and Home is loaded three times here, so a count
// of 1 at the end means the two later ones gave way to the first.
TEST(UIStateTest, OneInstanceSurvivesReturnsToHome) {
    World w;
    w.RegisterScene("Home", [](World& world) {
        world.CreateObject("UIState")->AddComponent<UIState>();
        return true;
    });
    // The gameplay bootstrap marks the way back.
    w.RegisterScene("GamePlay", [](World&) {
        // Instance() is used without a null check, so GamePlay can be loaded only after Home has
        // been loaded once.
        UIState::Instance()->currenState = UIState::UI_STATE::GAMEPLAY;
        return true;
    });

    ASSERT_TRUE(w.LoadSceneNow("Home"));
    UIState* first = UIState::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->currenState, UIState::UI_STATE::HOME);

    ASSERT_TRUE(w.LoadSceneNow("GamePlay"));
    ASSERT_TRUE(w.LoadSceneNow("Home"));
    // The world steps before the next load and again before the count, so the duplicates are
    // judged after a frame has run and not in the middle of a load.
    w.StepFixed();
    ASSERT_TRUE(w.LoadSceneNow("GamePlay"));
    ASSERT_TRUE(w.LoadSceneNow("Home"));
    w.StepFixed();

    EXPECT_EQ(CountUIStates(w), 1);
    EXPECT_EQ(UIState::Instance(), first);
    // A fresh UIState reads HOME, as the first load showed. GAMEPLAY here proves that the old
    // object kept its value through the return and was not reset.
    EXPECT_EQ(first->currenState, UIState::UI_STATE::GAMEPLAY);
}

// UIState::Instance() does not create its object on demand. SingletonManager and HashIDs differ:
// their Instance() gives an object even in an empty world.
TEST(UIStateTest, NoneBeforeHome) {
    World w;
    EXPECT_EQ(UIState::Instance(), nullptr);
}

TEST(SingletonManagerTest, AddComponentMakesOneNamedChildThatSurvivesScenes) {
    World w;
    w.RegisterScene("Home", [](World&) { return true; });
    SmartPool* a = SingletonManager::AddComponent<SmartPool>();
    SmartPool* b = SingletonManager::AddComponent<SmartPool>();
    ASSERT_NE(a, nullptr);
    // Asking for the same type again returns the existing component, so callers may use
    // AddComponent as a lookup.
    EXPECT_EQ(a, b);

    SceneObject& host = SingletonManager::Instance()->object();
    EXPECT_EQ(host.name, "SingletonManager");
    EXPECT_EQ(host.parent(), nullptr);
    ASSERT_EQ(host.childCount(), 1);
    EXPECT_EQ(host.GetChild(0)->name, "SmartPool");
    // The component sits on a child named after its type, not on the host itself.
    EXPECT_EQ(&a->object(), host.GetChild(0));

    ASSERT_TRUE(w.LoadSceneNow("Home"));
    // The Home builder makes nothing, so the pool found after the load is the one carried over.
    EXPECT_EQ(SingletonManager::AddComponent<SmartPool>(), a);
    EXPECT_EQ(SingletonManager::Instance(), host.GetComponent<SingletonManager>());
}

TEST(SingletonManagerTest, HostPlacedInTheSceneIsAdopted) {
    World w;
    SceneObject* holder = w.CreateObject("Services");
    // The host starts below another object on purpose: it has to be detached from that parent to
    // outlive the scene without keeping the parent alive too.
    SceneObject* placed = w.CreateObject("SingletonManager", holder);
    auto* placedHost = placed->AddComponent<SingletonManager>();

    EXPECT_EQ(SingletonManager::Instance(), placedHost);
    // Only the host itself is kept across scene loads, not what it stood under.
    EXPECT_EQ(placed->parent(), nullptr);
    w.RegisterScene("Home", [](World&) { return true; });
    ASSERT_TRUE(w.LoadSceneNow("Home"));
    EXPECT_EQ(SingletonManager::Instance(), placedHost);
    // The old parent went with the scene, while the host it once held is still the instance.
    EXPECT_EQ(w.Find("Services"), nullptr);
}

// The host is recognised by its component, not by its name. A plain object with the same name is
// neither adopted nor given children, and a separate host is made.
TEST(SingletonManagerTest, ObjectOnlyNamedLikeTheHostIsLeftAlone) {
    World w;
    SceneObject* impostor = w.CreateObject("SingletonManager");
    SingletonManager* host = SingletonManager::Instance();
    ASSERT_NE(host, nullptr);
    EXPECT_NE(&host->object(), impostor);
    EXPECT_EQ(impostor->GetComponent<SingletonManager>(), nullptr);
    EXPECT_NE(SingletonManager::AddComponent<SmartPool>(), nullptr);
    EXPECT_EQ(impostor->childCount(), 0);
}

TEST(HashIDsTest, FieldsAreTheAnimatorsHashesOfTheirNames) {
    World w;
    HashIDs* h = HashIDs::Instance();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(HashIDs::Instance(), h);
    EXPECT_EQ(h->object().name, "HashIDs");

    // Pointers to members pair each field with the parameter name it must hash, so one loop can
    // check them all. A new field in HashIDs needs a row here to be covered.
    const std::pair<int HashIDs::*, const char*> table[] = {
        {&HashIDs::UIHomeTrigger, "home"},
        {&HashIDs::UISelectCharacterTrigger, "selectCharacter"},
        {&HashIDs::UIBackTrigger, "back"},
        {&HashIDs::UISelectMapTrigger, "selectMap"},
        {&HashIDs::UIGamePlayTrigger, "gameplay"},
        {&HashIDs::UIPauseTriger, "pause"},
        {&HashIDs::UIGameOverTrigger, "gameover"},
        {&HashIDs::UIVictoryTrigger, "victory"},
        {&HashIDs::UIWeaponUpgrade, "Upgrade"},
        {&HashIDs::UIWeaponFinalUpgrade, "FinalUpgrade"},
        {&HashIDs::UIShopBool, "shop"},
        {&HashIDs::JumpBool, "IsJump"},
        {&HashIDs::RunBool, "IsRun"},
        {&HashIDs::AttackTrigger, "Attack"},
        {&HashIDs::GetHurtTrigger, "GetHurt"},
        {&HashIDs::DeadTrigger, "Dead"},
        {&HashIDs::DetectTrigger, "Detect"},
        {&HashIDs::ThrowTrigger, "Throw"},
        {&HashIDs::ChangeWeaponTrigger, "Change"},
        {&HashIDs::IntegerDirectShot, "DirectShot"},
        {&HashIDs::IntegerTypeWeapon, "TypeWeapon"},
    };
    for (auto& [field, name] : table)
        EXPECT_EQ(h->*field, Animator::StringToHash(name)) << name;

    // Set by hash, read by name: one parameter.
    auto* anim = w.CreateObject("hero")->AddComponent<Animator>();
    // No parameter was declared first, so this write by hash creates it. The read by name must
    // find that same entry, which the size of 1 confirms.
    anim->SetBool(h->RunBool, true);
    EXPECT_TRUE(anim->GetBool("IsRun"));
    EXPECT_EQ(anim->parameters().size(), 1u);
}

TEST(AnimatorParamsTest, SetsOnlyTheNamedInteger) {
    World w;
    auto* anim = w.CreateObject("hero")->AddComponent<Animator>();
    // The starting values 5, 0 and 1 differ, so a write that lands on the wrong parameter shows up
    // below.
    anim->AddParameter("Random", AnimatorParamType::Int, 5);
    anim->AddParameter("SelectWeapon", AnimatorParamType::Int, 0);
    anim->AddParameter("IsRun", AnimatorParamType::Bool, 1);

    AnimatorParams::SetTriggetStateTransition(*anim, AnimatorParams::AnimaParam::SelectWeapon, 3);
    EXPECT_EQ(anim->GetInteger("SelectWeapon"), 3);
    EXPECT_EQ(anim->GetInteger("Random"), 5);
    EXPECT_TRUE(anim->GetBool("IsRun"));
    // Still three parameters: the enum value led to the declared name and did not add a fourth
    // entry.
    EXPECT_EQ(anim->parameters().size(), 3u);

    AnimatorParams::SetTriggetStateTransition(*anim, AnimatorParams::AnimaParam::Random, 2);
    EXPECT_EQ(anim->GetInteger("Random"), 2);
    EXPECT_EQ(anim->GetInteger("SelectWeapon"), 3);
}

}  // namespace
}  // namespace dm
