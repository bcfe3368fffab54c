#pragma once
// The built-in player's judgement, apart from how it sees the street and how it touches the
// controls: given what is on the street, which way to push the joystick, whether to hold the shoot
// button, to strike, or to use an item.

#include <vector>

#include "platform/base/Math.h"

namespace dm::autoplay {

enum class Goal {
    Kill,     // a number of zombies, or the boss
    Destroy,  // target objects; the street must be walked for them to come
    Collect,  // green coins left by towers
    Survive,  // until the clock runs out
    Walk,     // to a distance
    Defend,   // the fence, until the clock runs out
};

// Something on the street: its feet, and the heights at which a bullet hits it.
struct Body {
    Vec2 at;
    float hitLow = 0, hitHigh = 1.5f;  // heights above its feet
    float halfWidth = 0.3f;
    bool shooter = false;  // carries a gun
    bool rising = false;   // still climbing out of the street
};

struct View {
    Goal goal = Goal::Kill;
    Vec2 hero;
    bool facingRight = true;
    float health = 1;          // share of full health
    float muzzle = 0.8f;       // the height above the hero's feet at which bullets fly
    float bulletReach = 0.5f;  // a bullet hits what lies within this much above or below its line
    bool melee = false;        // the weapon in hand is the blade
    bool outOfAmmo = false;
    float gunRange = 12;
    float viewLeft = -9, viewRight = 9;          // the camera's view
    float streetLow = -3.2f, streetHigh = 0.2f;  // where feet can stand
    float fenceX = 0;                            // the defence fence, in a defence mission
    std::vector<Body> enemies;
    std::vector<Body> targets;    // objects the mission counts
    std::vector<Body> obstacles;  // the other boxes, in the way or not
    std::vector<Vec2> pickups;
    // Enemy bullets: where they are and which way they fly across (+1 or -1).
    struct Shot {
        Vec2 at;
        float direction = 1;
    };
    std::vector<Shot> shots;
    std::vector<int> items;  // the items carried, as the HUD steps through them
    int selectedItem = -1;   // what the HUD's item button would use
};

enum class ItemAction { None, Use, Next, Previous };

struct Intent {
    int stickX = 0, stickY = 0;  // -1, 0 or 1 on each axis
    bool shoot = false;          // hold the shoot button
    bool strike = false;         // press the melee button
    ItemAction item = ItemAction::None;
};

// What the player keeps in mind from one frame to the next.
struct Memory {
    bool magnetUsed = false;
    int lastStickX = 0, lastStickY = 0;
};

// The item wanted now, by its index (0 half ammo, 1 full ammo, 2 magnet, 3 health, 4 bomb), or -1.
int WantedItem(const View& v, const Memory& m);
Intent Decide(const View& v, Memory& m);

}  // namespace dm::autoplay
