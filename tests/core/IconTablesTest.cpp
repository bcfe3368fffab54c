/*
 * Checks the two icon tables, one looked up by mission target key and the other by index, and how
 * each stays a single instance across scenes. Lookups return the sprite pointer stored in the
 * table, so the tests compare addresses of local sprites, and a key or index without a picture
 * gives null. A table registers itself as the instance when its component is added, outlives scene
 * changes, and wins over copies made by later visits to "Home".
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/MisionSprite.h"
#include "core/ShopSprite.h"
#include "platform/render/Sprite.h"
#include "platform/scene/World.h"

namespace dm {
namespace {

// A key stands for a fixed position in missionSprite, so the order in which the pictures are
// filled in decides what is shown.
TEST(MisionSpriteTest, TargetKeysMatchExactly) {
    World w;
    Sprite icons[10];
    auto* table = w.CreateObject("MisionSprite")->AddComponent<MisionSprite>();
    for (Sprite& s : icons)
        table->missionSprite.push_back(&s);
    ASSERT_EQ(MisionSprite::Instance(), table);

    struct Case {
        const char* key;
        int index;  // -1: no picture
    };
    // Keys match as spelled in the table: "RED_BOXS" finds picture 7 while "RED_BOXES" finds none.
    // Case and a trailing space count too.
    const Case cases[] = {
        {"CASH", 0},       {"CLOCK", 1},       {"COINS", 2},        {"FLAG", 3},    {"GAS_BOXES", 4},
        {"GREEN_BOXS", 5}, {"GREEN_COINS", 6}, {"RED_BOXS", 7},     {"ZOMBIES", 8}, {"BOSS", 9},
        {"zombies", -1},   {"RED_BOXES", -1},  {"GREEN_BOXES", -1}, {"", -1},       {"ZOMBIES ", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(table->GetMissionIcon(c.key), c.index < 0 ? nullptr : &icons[c.index]);
    }
}

TEST(MisionSpriteTest, FewerPicturesThanKeysGiveNoPictureForTheRest) {
    World w;
    Sprite one;
    auto* table = w.CreateObject("MisionSprite")->AddComponent<MisionSprite>();
    // Three pictures cover positions 0 to 2. "COINS" is the last that fits, while "BOSS" at
    // position 9 must give null instead of reading past the end.
    table->missionSprite = {&one, &one, &one};
    EXPECT_EQ(table->GetMissionIcon("COINS"), &one);
    EXPECT_EQ(table->GetMissionIcon("BOSS"), nullptr);
}

TEST(ShopSpriteTest, IconsByIndex) {
    World w;
    // The arrays differ in length, so the last valid index differs by kind: 3 for heroes and 6 for
    // guns.
    Sprite hero[4], gun[7], item[5], cash, coin;
    auto* table = w.CreateObject("ShopSprite")->AddComponent<ShopSprite>();
    for (Sprite& s : hero)
        table->heroSprite.push_back(&s);
    for (Sprite& s : gun)
        table->gunSprite.push_back(&s);
    for (Sprite& s : item)
        table->itemSprite.push_back(&s);
    table->purchaseIcon = {&cash, &coin};
    ASSERT_EQ(ShopSprite::Instance(), table);

    // Both ends of the ranges are tried here, the last hero and gun and the first item.
    EXPECT_EQ(table->GetHeroIcon(3), &hero[3]);
    EXPECT_EQ(table->GetGunIcon(6), &gun[6]);
    EXPECT_EQ(table->GetItemIcon(0), &item[0]);
    EXPECT_EQ(table->GetPurchaseIcon(0), &cash);
    EXPECT_EQ(table->GetPurchaseIcon(1), &coin);
    // Outside the arrays: no picture rather than a read past the end.
    EXPECT_EQ(table->GetHeroIcon(4), nullptr);
    // A negative index must be refused as well; a check against the upper end alone might let it
    // through.
    EXPECT_EQ(table->GetGunIcon(-1), nullptr);
}

TEST(IconTablesTest, EnteringHomeAgainLeavesOneOfEach) {
    World w;
    Sprite first, later;
    const Sprite* icon = &first;
    // The builder holds icon by reference, so tables built after the pointer changes carry the
    // other sprite and can be told from the first ones.
    w.RegisterScene("Home", [&icon](World& world) {
        World::Batch batch(world);
        world.CreateObject("MisionSprite")->AddComponent<MisionSprite>()->missionSprite.assign(10, icon);
        world.CreateObject("ShopSprite")->AddComponent<ShopSprite>()->purchaseIcon = {icon, icon};
        return true;
    });
    w.RegisterScene("GamePlay", [](World&) { return true; });

    ASSERT_TRUE(w.LoadSceneNow("Home"));
    MisionSprite* mission = MisionSprite::Instance();
    ShopSprite* shop = ShopSprite::Instance();
    icon = &later;
    // Two rounds show that the clean-up works repeatedly and not just for the first duplicate.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(w.LoadSceneNow("GamePlay"));
        EXPECT_EQ(MisionSprite::Instance(), mission) << "the gameplay scene finds the tables";
        ASSERT_TRUE(w.LoadSceneNow("Home"));
        // Gives the duplicates of this visit the frame they need to be removed before the next
        // round and the final count.
        w.StepFixed();
    }
    std::vector<MisionSprite*> missions;
    std::vector<ShopSprite*> shops;
    w.FindObjectsOfType(missions, true);
    w.FindObjectsOfType(shops, true);
    EXPECT_EQ(missions.size(), 1u);
    EXPECT_EQ(shops.size(), 1u);
    EXPECT_EQ(MisionSprite::Instance(), mission);
    EXPECT_EQ(ShopSprite::Instance(), shop);
    // Getting the first sprite proves that the original table was kept with its data, not replaced
    // or overwritten by a copy.
    EXPECT_EQ(mission->GetMissionIcon("ZOMBIES"), &first);
}

// A new world has no tables, and Instance must answer null, even when earlier tests in the same
// process had tables of their own.
TEST(IconTablesTest, NoneBeforeHome) {
    World w;
    EXPECT_EQ(MisionSprite::Instance(), nullptr);
    EXPECT_EQ(ShopSprite::Instance(), nullptr);
}

}  // namespace
}  // namespace dm
