#pragma once
// The animator's hashes of the parameter names shared with the animation data, made once on
// first use. Equal names give equal hashes, so setting by hash and by name reach one parameter.

#include "platform/scene/Object.h"

namespace dm {

class HashIDs : public Component {
    DM_KIND(HashIDs)
public:
    static HashIDs* Instance();

    int UIHomeTrigger = 0;
    int UISelectCharacterTrigger = 0;
    int UIBackTrigger = 0;
    int UISelectMapTrigger = 0;
    int UIGamePlayTrigger = 0;
    int UIPauseTriger = 0;
    int UIGameOverTrigger = 0;
    int UIVictoryTrigger = 0;
    int UIWeaponUpgrade = 0;
    int UIWeaponFinalUpgrade = 0;
    int UIShopBool = 0;
    int JumpBool = 0;
    int RunBool = 0;
    int AttackTrigger = 0;
    int GetHurtTrigger = 0;
    int DeadTrigger = 0;
    int DetectTrigger = 0;
    int ThrowTrigger = 0;
    int ChangeWeaponTrigger = 0;
    int IntegerDirectShot = 0;
    int IntegerTypeWeapon = 0;

    void InitalHashIDs();

private:
    static inline Ref<HashIDs> instance;
};

}  // namespace dm
