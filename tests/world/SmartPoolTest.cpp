/*
 * Pins down how SmartPool makes, hands out, takes back and drops instances of a template. The
 * fixture registers one template carrying a Probe, whose enable and disable hooks record what the
 * instance looked like at that moment, so the order of steps inside a spawn can be checked
 * afterwards. Tests then spawn and despawn through the static SmartPool calls and look into the
 * Pool itself: its free list, its holder object and its next number. Later tests change scenes or
 * destroy pools, where frame steps matter because destruction is delayed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SingletonManager.h"
#include "platform/scene/World.h"
#include "world/SmartPool.h"

namespace dm {
namespace {

// Records what an instance sees in its hooks.
class Probe : public Behaviour {
    DM_KIND(Probe)
public:
    int enables = 0;
    int disables = 0;
    Vec3 positionAtEnable;
    std::string nameAtEnable;
    bool markedAtEnable = false;
    // Makes the hook despawn its own object again while the first despawn is still switching it
    // off.
    bool despawnSelfOnDisable = false;
    int given = 0;  // what a spawner's set-up writes
    // Copy of the set-up's value taken in OnEnable, so a set-up that ran too late would leave the
    // earlier value here.
    int givenAtEnable = 0;

    void OnEnable() override {
        ++enables;
        givenAtEnable = given;
        positionAtEnable = object().position();
        nameAtEnable = object().name;
        markedAtEnable = object().GetComponent<PoolIdentify>() != nullptr;
    }
    void OnDisable() override {
        ++disables;
        if (despawnSelfOnDisable) SmartPool::Despawn(&object());
    }
};

class SmartPoolTest : public ::testing::Test {
protected:
    SmartPoolTest() {
        bullet = w.CreateTemplate("Bullet");
        bullet->AddComponent<Probe>();
        // An empty scene whose builder just reports success, so a test can change scenes without
        // adding objects.
        w.RegisterScene("GamePlay", [](World&) { return true; });
    }
    SceneObject* Spawn(Vec3 at = {}) { return SmartPool::Spawn(bullet, at, Quat::Identity()); }
    // Looks the pool up afresh on each call, because DestroyPool and scene changes replace it.
    // Gives null when the template has no pool.
    Pool* pool() const { return SmartPool::Instance()->FindPool(bullet); }

    World w;
    SceneObject* bullet;
};

// A template knows its world: a scratch world that happens to be current gets no pool of it.
TEST_F(SmartPoolTest, WorksInTheTemplatesWorldWhicheverWorldIsCurrent) {
    World scratch;
    SceneObject* b = Spawn();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(&b->world(), &w);
    EXPECT_NE(w.FindObjectOfType<SmartPool>(true), nullptr);
    EXPECT_EQ(scratch.FindObjectOfType<SmartPool>(true), nullptr);
}

TEST_F(SmartPoolTest, FirstSpawnMakesPoolHolderAndOneInstance) {
    Quat turn = Quat::Euler(0, 180, 0);
    SceneObject* b = SmartPool::Spawn(bullet, {2, 3, 0}, turn);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name, "Bullet_00");
    EXPECT_TRUE(b->activeInHierarchy());
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(b->position(), (Vec3{2, 3, 0}));
    EXPECT_NEAR(b->eulerAngles().y, 180, 1e-3);

    // The enable hook ran last, with the instance named, marked and in place.
    auto* probe = b->GetComponent<Probe>();
    EXPECT_EQ(probe->enables, 1);
    EXPECT_EQ(probe->positionAtEnable, (Vec3{2, 3, 0}));
    EXPECT_EQ(probe->nameAtEnable, "Bullet_00");
    EXPECT_TRUE(probe->markedAtEnable);

    Pool* p = pool();
    ASSERT_NE(p, nullptr);
    // Number 0 went to this instance, so the next copy would get 1.
    EXPECT_EQ(p->nextId, 1);
    EXPECT_EQ(p->holder->name, "Bullet_pool");
    // The list holds free instances, and the sole one made is out in the world.
    EXPECT_TRUE(p->inactive.empty());
    // The mark refers to its pool weakly, so it does not keep a destroyed pool alive.
    EXPECT_EQ(b->GetComponent<PoolIdentify>()->pool.lock().get(), p);

    SceneObject& service = SmartPool::Instance()->object();
    EXPECT_EQ(service.name, "SmartPool");
    EXPECT_EQ(service.parent(), &SingletonManager::Instance()->object());
}

TEST_F(SmartPoolTest, DespawnedInstanceIsReusedInPlace) {
    SceneObject* b = Spawn({1, 0, 0});
    SmartPool::Despawn(b);
    auto* probe = b->GetComponent<Probe>();
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(probe->disables, 1);
    EXPECT_EQ(b->parent(), pool()->holder.get());
    // Moving under the holder leaves the world position as it was; the next spawn sets a new one.
    EXPECT_EQ(b->position(), (Vec3{1, 0, 0}));

    EXPECT_EQ(Spawn({5, 6, 0}), b);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(b->position(), (Vec3{5, 6, 0}));
    EXPECT_EQ(probe->positionAtEnable, (Vec3{5, 6, 0}));
    EXPECT_EQ(probe->enables, 2);
    // Still 1, as reuse takes no new number and makes no copy.
    EXPECT_EQ(pool()->nextId, 1);
}

TEST_F(SmartPoolTest, ReuseIsLastInFirstOut) {
    SceneObject* a = Spawn();
    SceneObject* b = Spawn();
    SmartPool::Despawn(a);
    SmartPool::Despawn(b);
    EXPECT_EQ(Spawn(), b);
    EXPECT_EQ(Spawn(), a);
}

TEST_F(SmartPoolTest, InstanceNamesCarryTwoDigitsAtLeast) {
    // Nothing is despawned in the loop, so the numbers run from 0 to 100 without reuse. The last
    // one shows that two digits are a minimum and longer numbers are not cut.
    std::vector<SceneObject*> made;
    for (int i = 0; i < 101; ++i)
        made.push_back(Spawn());
    const std::pair<int, const char*> cases[] = {
        {0, "Bullet_00"}, {9, "Bullet_09"}, {10, "Bullet_10"}, {99, "Bullet_99"}, {100, "Bullet_100"}};
    for (auto& [index, name] : cases)
        EXPECT_EQ(made[static_cast<size_t>(index)]->name, name);
}

TEST_F(SmartPoolTest, DespawnOfUnpooledObjectOnlyDeactivates) {
    // Leaves one free bullet in a pool first, so the checks below would notice if the door were
    // added to it.
    SceneObject* b = Spawn();
    SmartPool::Despawn(b);
    SceneObject* door = w.CreateObject("Door");
    SmartPool::Despawn(door);
    EXPECT_FALSE(door->activeSelf());
    EXPECT_EQ(door->parent(), nullptr);
    EXPECT_EQ(SmartPool::Instance()->pools.size(), 1u);
    EXPECT_EQ(pool()->inactive.size(), 1u);
    EXPECT_EQ(Spawn(), b);
}

TEST_F(SmartPoolTest, DestroyedFreeInstanceIsSkipped) {
    // Destruction waits for the end of the frame; a doomed instance is never handed out.
    for (bool frameEnded : {false, true}) {
        SCOPED_TRACE(frameEnded ? "destroyed" : "destruction pending");
        // Starts each round with a new pool numbered from 0. In the first round there is no pool
        // yet, and the call must cope with that.
        SmartPool::DestroyPool(bullet);
        w.StepFixed();
        SceneObject* a = Spawn();
        SceneObject* b = Spawn();
        SmartPool::Despawn(a);
        SmartPool::Despawn(b);
        // b was put back last, so it is next in line and the spawn has to pass over it to reach a.
        w.Destroy(b);
        if (frameEnded) w.StepFixed();
        EXPECT_EQ(Spawn(), a);
        // The list is now empty, so a new copy is made. It gets 2, since the number of the
        // destroyed b is not given out again.
        SceneObject* c = Spawn();
        EXPECT_EQ(c->name, "Bullet_02");
        EXPECT_TRUE(pool()->inactive.empty());
    }
}

TEST_F(SmartPoolTest, SceneChangeDropsDeadPoolsAndCleansUp) {
    ASSERT_TRUE(w.LoadSceneNow("GamePlay"));
    SmartPool* sp = SmartPool::Instance();
    // One instance stays out and a second one goes back, so the scene change takes away both an
    // active and a free one.
    Spawn();
    SmartPool::Despawn(Spawn());
    int unloads = w.unloadUnusedAssetsCalls();
    int collects = w.collectMemoryCalls();

    ASSERT_TRUE(w.LoadSceneNow("GamePlay"));
    EXPECT_EQ(SmartPool::Instance(), sp);
    EXPECT_TRUE(sp->pools.empty());
    EXPECT_EQ(w.unloadUnusedAssetsCalls(), unloads + 1);
    EXPECT_EQ(w.collectMemoryCalls(), collects + 1);

    SceneObject* fresh = Spawn();
    EXPECT_EQ(fresh->name, "Bullet_00");
    EXPECT_EQ(pool()->nextId, 1);
}

TEST_F(SmartPoolTest, SpawnWhileTheNewSceneBuildsGetsAFreshPool) {
    // Gives the old scene a pool, so the builder below meets an entry whose holder has died.
    Spawn();
    SceneObject* fromBuild = nullptr;
    w.RegisterScene("Level", [&](World&) {
        // The old holder is gone but the clean-up has not run yet.
        fromBuild = Spawn();
        return true;
    });
    ASSERT_TRUE(w.LoadSceneNow("Level"));
    ASSERT_NE(fromBuild, nullptr);
    EXPECT_EQ(fromBuild->name, "Bullet_00");
    // The pool made during the build must outlive the clean-up that follows it, or this instance
    // would have nowhere to return to.
    SmartPool::Despawn(fromBuild);
    EXPECT_EQ(fromBuild->parent(), pool()->holder.get());
    EXPECT_EQ(Spawn(), fromBuild);
}

TEST_F(SmartPoolTest, PreloadLeavesFreeInstancesInOrder) {
    SmartPool::Preload(bullet, 4);
    Pool* p = pool();
    ASSERT_EQ(p->inactive.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(p->inactive[i]->name, "Bullet_0" + std::to_string(i));
    EXPECT_EQ(p->holder->childCount(), 4);
    // Spawning takes from the end of the list, so the last one preloaded leaves first.
    EXPECT_EQ(Spawn()->name, "Bullet_03");
}

TEST_F(SmartPoolTest, SecondDespawnOfAFreeInstanceDoesNothing) {
    enum class Way { Again, FromItsDisableHook, ReturnPoolAfterTampering };
    for (Way way : {Way::Again, Way::FromItsDisableHook, Way::ReturnPoolAfterTampering}) {
        SCOPED_TRACE(static_cast<int>(way));
        SmartPool::DestroyPool(bullet);
        w.StepFixed();
        SceneObject* a = Spawn();
        auto* probe = a->GetComponent<Probe>();
        probe->despawnSelfOnDisable = way == Way::FromItsDisableHook;
        SmartPool::Despawn(a);
        if (way == Way::Again) SmartPool::Despawn(a);
        if (way == Way::ReturnPoolAfterTampering) {
            a->SetActive(true);  // other code wakes it in the holder
            // The instance is active but already on the free list. It has to be switched off again
            // without being listed twice.
            SmartPool::ReturnPool(bullet);
            EXPECT_FALSE(a->activeSelf());
        }
        EXPECT_EQ(pool()->inactive.size(), 1u);
        probe->despawnSelfOnDisable = false;
        EXPECT_EQ(Spawn(), a);
        // A double entry would show here: a would be handed out a second time while still in use.
        EXPECT_NE(Spawn(), a);
    }
}

TEST_F(SmartPoolTest, DestroyPoolLeavesActiveInstancesUnpooled) {
    SceneObject* active = Spawn();
    SceneObject* freeOne = Spawn();
    SmartPool::Despawn(freeOne);
    // A Ref turns false once its object is destroyed, so it can be tested after the frame step,
    // where a raw pointer would dangle.
    Ref<SceneObject> holder = pool()->holder;
    Ref<SceneObject> freeRef = freeOne;
    int unloads = w.unloadUnusedAssetsCalls();

    SmartPool::DestroyPool(bullet);
    EXPECT_EQ(pool(), nullptr);
    EXPECT_EQ(w.unloadUnusedAssetsCalls(), unloads + 1);
    w.StepFixed();
    EXPECT_FALSE(holder);
    EXPECT_FALSE(freeRef);
    ASSERT_TRUE(active->activeSelf());

    // Its pool is gone, so this acts as for an unpooled object: it is switched off and not moved
    // under a holder.
    SmartPool::Despawn(active);
    EXPECT_FALSE(active->activeSelf());
    EXPECT_EQ(active->parent(), nullptr);
    EXPECT_EQ(pool(), nullptr);
    SceneObject* next = Spawn();
    EXPECT_NE(next, active);
    // The new pool counts from 0 again, so the name matches the one active was given. The pointer
    // check above is what tells them apart.
    EXPECT_EQ(next->name, "Bullet_00");
}

TEST_F(SmartPoolTest, ReturnPoolAllPutsEveryActiveInstanceBack) {
    // A second template makes a second pool, so returning the instances of just one pool would
    // fail.
    SceneObject* coin = w.CreateTemplate("Coin");
    SceneObject* b1 = Spawn();
    SceneObject* b2 = Spawn();
    SceneObject* c1 = SmartPool::Spawn(coin, {}, Quat::Identity());
    SmartPool::ReturnPoolAll();
    for (SceneObject* o : {b1, b2, c1})
        EXPECT_FALSE(o->activeSelf()) << o->name;
    EXPECT_EQ(pool()->inactive.size(), 2u);
    EXPECT_EQ(SmartPool::Instance()->FindPool(coin)->inactive.size(), 1u);
    EXPECT_EQ(c1->parent()->name, "Coin_pool");
}

TEST_F(SmartPoolTest, SpawnWithoutTemplateGivesNone) {
    EXPECT_EQ(SmartPool::Spawn(nullptr, {}, Quat::Identity()), nullptr);
    // Init and Preload must also accept a null template, and none of the three calls may leave a
    // pool entry behind.
    SmartPool::Init(nullptr, 3);
    SmartPool::Preload(nullptr, 3);
    EXPECT_TRUE(SmartPool::Instance()->pools.empty());
}

TEST_F(SmartPoolTest, ASetUpRunsBeforeTheInstanceIsSwitchedOnNewOrReused) {
    // Builds a set-up callback that writes n into the Probe; OnEnable then copies it to
    // givenAtEnable.
    auto give = [](int n) { return [n](SceneObject& o) { o.GetComponent<Probe>()->given = n; }; };
    SceneObject* a = SmartPool::Spawn(bullet, {1, 0, 0}, Quat::Identity(), give(7));
    EXPECT_EQ(a->GetComponent<Probe>()->givenAtEnable, 7) << "a new copy";
    SmartPool::Despawn(a);
    // The reused instance still carries 7 from its first spawn, so reading 9 in the hook means the
    // set-up ran again before switching on.
    EXPECT_EQ(SmartPool::Spawn(bullet, {2, 0, 0}, Quat::Identity(), give(9)), a);
    EXPECT_EQ(a->GetComponent<Probe>()->givenAtEnable, 9) << "a reused one, not the last spawn's value";
    EXPECT_EQ(a->GetComponent<Probe>()->positionAtEnable, (Vec3{2, 0, 0}));
}

}  // namespace
}  // namespace dm
