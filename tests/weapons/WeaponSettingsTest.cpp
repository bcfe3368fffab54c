/*
 * Loads guns from JSON held in the test and checks how settings files, templates and overrides
 * combine, and what is reported when a settings file is wrong. Content writes the given files out,
 * points a loader at them and installs it in the world. World::GetTemplate then reads a template
 * together with the weapon settings it names. The loader stays in the fixture because its error
 * list is read after that.
 */
#include <gtest/gtest.h>

#include "platform/content/ContentLoader.h"
#include "platform/content/ContentTestKinds.h"
#include "platform/scene/World.h"
#include "weapons/GunWeaponController.h"

namespace dm {
namespace {

class WeaponSettingsTest : public ::testing::Test {
protected:
    ContentLoader& Content(std::map<std::string, std::string> files) {
        // Adds the common settings. As emplace keeps an existing entry, a test could pass its own
        // settings.json.
        files.emplace("settings.json", dmtest::kTestSettings);
        loader = std::make_unique<ContentLoader>(dmtest::WriteContent(files));
        // The errors are kept for comparison and not logged, since one test provokes them on
        // purpose.
        loader->SetLogErrors(false);
        EXPECT_TRUE(loader->LoadSettings());
        loader->Install(world);
        return *loader;
    }
    World world;
    std::unique_ptr<ContentLoader> loader;
};

// Gives four of the six known fields. Leaving out the two critical ones is no error.
constexpr const char* kAk =
    R"({"typeControl": "Hold", "typeWeapon": "TwoHand", "damage": 12, "fireRate": 0.12})";

// Values come in layers: the settings file fills defaultConfig, then an override changes the
// fields it names. Strong goes from 12 to 30 in damage and keeps 0.12 as its rate. Plain still has
// 12 although both share one dataConfig, so an override touches the gun's own copy and not the
// shared asset.
TEST_F(WeaponSettingsTest, AGunStartsFromItsSettingsAndItsFileMayAdjustThem) {
    Content({{"weapons/ak.json", kAk},
             {"templates/Ak.json", R"({"components": [{"kind": "GunWeaponController", "dataConfig": "ak",
                 "nameWp": "AK", "gunIndex": 3, "bulletMax": 120}]})"},
             {"templates/Hero.json", R"({"children": [
                 {"template": "Ak", "name": "Plain"},
                 {"template": "Ak", "name": "Strong",
                  "overrides": {"": {"GunWeaponController": {"defaultConfig": {"damage": 30}}}}}]})"}});
    SceneObject* t = world.GetTemplate("Hero");
    // Shows the first load error when the template is missing, with a guard for an empty list.
    ASSERT_NE(t, nullptr) << (loader->errors().empty() ? "" : loader->errors()[0]);
    SceneObject* hero = world.Instantiate(*t);
    auto* plain = hero->FindChild("Plain")->GetComponent<GunWeaponController>();
    auto* strong = hero->FindChild("Strong")->GetComponent<GunWeaponController>();
    ASSERT_TRUE(plain->dataConfig);
    EXPECT_EQ(plain->dataConfig->name, "ak") << "the file's name; pick-ups match on it";
    EXPECT_EQ(plain->defaultConfig.typeControl, TypeControlAttack::Hold);
    EXPECT_EQ(plain->defaultConfig.typeWeapon, TypeWeapon::TwoHand);
    EXPECT_EQ(plain->defaultConfig.damage, 12);
    EXPECT_FLOAT_EQ(plain->defaultConfig.fireRate, 0.12f);
    EXPECT_EQ(plain->nameWp, WeaponController::NameWeapon::AK);
    EXPECT_EQ(plain->gunIndex, 3);
    // Equals the template's bulletMax, so the ammunition was filled after the file's values were
    // applied.
    EXPECT_EQ(plain->currentBullet, 120) << "loaded when created";
    EXPECT_EQ(strong->defaultConfig.damage, 30);
    EXPECT_FLOAT_EQ(strong->defaultConfig.fireRate, 0.12f) << "the rest stays the asset's";
    EXPECT_EQ(strong->dataConfig, plain->dataConfig) << "one shared asset";
}

// A wrong field does not stop the reading: three mistakes in one file give three errors. They come
// in the order damage, range, typeControl, which is not the order in the file. The template's own
// error follows last, as it fails because its settings did.
TEST_F(WeaponSettingsTest, AMistakeInASettingsFileNamesTheFileAndTheField) {
    Content(
        {{"weapons/ak.json", R"({"typeControl": "Burst", "damage": "lots", "range": 3})"},
         {"templates/Ak.json", R"({"components": [{"kind": "GunWeaponController", "dataConfig": "ak"}]})"}});
    // This request is what loads the weapon file. Content has already passed its own check on
    // LoadSettings with the bad file in place.
    EXPECT_EQ(world.GetTemplate("Ak"), nullptr);
    const std::vector<std::string> expected{
        "content/weapons/ak.json: /damage: expected an integer, got \"lots\"",
        "content/weapons/ak.json: /range: unknown field \"range\" (expected one of typeControl, typeWeapon, "
        "damage, "
        "crticleDamage, fireRate, criticalRate)",
        "content/weapons/ak.json: /typeControl: unknown TypeControlAttack member \"Burst\" (expected one of "
        "Click, "
        "Hold)",
        "content/templates/Ak.json: /components/0/dataConfig: weapon settings \"ak\" failed to load"};
    // Compares the whole list, so an extra message, a changed wording or another order fails the
    // test.
    EXPECT_EQ(loader->errors(), expected);
}

}  // namespace
}  // namespace dm
