/*
 * Makes the weapons known to the content system: first the reader that turns a settings file into
 * a shared WeaponConfig, then the component kinds for guns, bullets and blades.
 */
#include "weapons/WeaponKinds.h"

#include "platform/content/ContentRegistry.h"
#include "weapons/BulletController.h"
#include "weapons/FrameBulletController.h"
#include "weapons/GunWeaponController.h"
#include "weapons/MeeleeWeaponPlayer.h"
#include "weapons/MeleeWeapon.h"
#include "weapons/MeleeWeaponController.h"
#include "weapons/WeaponConfig.h"

namespace dm {

namespace {

// content/weapons/NAME.json holds a weapon's numbers; the file's name is the weapon's.
void RegisterWeaponSettings() {
    AssetKind<WeaponConfig>("weapon settings", "weapons",
                            [](const Json& j, ReadContext& cx) -> std::shared_ptr<WeaponConfig> {
                                // Reading gives a function that fills a config later, so a record
                                // that cannot be read returns null before an asset is made.
                                auto apply = ReadRecord<DefaultConfig>(j, cx, "");
                                if (!apply) return nullptr;
                                auto config = std::make_shared<WeaponConfig>();
                                // The name is taken from the asset, not from the JSON, and copied
                                // into the config's own string.
                                config->name = std::string(cx.assetName());
                                (*apply)(config->config, nullptr);
                                return config;
                            });
}

}  // namespace

void RegisterWeaponKinds() {
    RegisterWeaponSettings();
    RegisterKinds<GunWeaponController, BulletController, FrameBulletController, MeleeWeapon,
                  MeleeWeaponController, MeeleeWeaponPlayer>();
}

}  // namespace dm
