/*
 * Builds one component per world that holds the animator hashes as plain integers. Instance finds
 * or creates it, stores it in the static reference and fills its fields before returning it. Later
 * calls in the same world return that component without hashing again.
 */
#include "core/HashIDs.h"

#include "platform/animation/Animator.h"
#include "platform/scene/World.h"

namespace dm {

HashIDs* HashIDs::Instance() {
    World* w = World::Current();
    if (!w) return nullptr;
    HashIDs* h = instance.get();
    // The static reference is shared between worlds, so a component from another world is not
    // reused; a new one replaces it in the reference.
    if (h && &h->world() == w) return h;
    SceneObject* obj = w->CreateObject("HashIDs");
    h = obj->AddComponent<HashIDs>();
    instance = h;
    // Lives with the other lazily made singletons, so scene loads do not remake it.
    w->DontDestroyOnLoad(obj);
    h->InitalHashIDs();
    return h;
}

// The strings, not the field names, must match the animation data: JumpBool holds the hash of
// "IsJump". Until this runs every field is 0.
void HashIDs::InitalHashIDs() {
    UIHomeTrigger = Animator::StringToHash("home");
    UISelectCharacterTrigger = Animator::StringToHash("selectCharacter");
    UIBackTrigger = Animator::StringToHash("back");
    UISelectMapTrigger = Animator::StringToHash("selectMap");
    UIGamePlayTrigger = Animator::StringToHash("gameplay");
    UIPauseTriger = Animator::StringToHash("pause");
    UIGameOverTrigger = Animator::StringToHash("gameover");
    UIVictoryTrigger = Animator::StringToHash("victory");
    UIWeaponUpgrade = Animator::StringToHash("Upgrade");
    UIWeaponFinalUpgrade = Animator::StringToHash("FinalUpgrade");
    UIShopBool = Animator::StringToHash("shop");
    JumpBool = Animator::StringToHash("IsJump");
    RunBool = Animator::StringToHash("IsRun");
    AttackTrigger = Animator::StringToHash("Attack");
    GetHurtTrigger = Animator::StringToHash("GetHurt");
    DeadTrigger = Animator::StringToHash("Dead");
    DetectTrigger = Animator::StringToHash("Detect");
    ThrowTrigger = Animator::StringToHash("Throw");
    ChangeWeaponTrigger = Animator::StringToHash("Change");
    IntegerDirectShot = Animator::StringToHash("DirectShot");
    IntegerTypeWeapon = Animator::StringToHash("TypeWeapon");
}

}  // namespace dm
