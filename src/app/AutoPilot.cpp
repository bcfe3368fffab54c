#include "app/AutoPilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dm::autoplay {

namespace {

// A zombie claws within 1 unit across and 0.2 up or down; keep clear of that with some room.
constexpr float kClawX = 1.6f;
constexpr float kClawY = 0.4f;
// Stand this far off the line of a zombie's feet, where bullets still hit it and claws do not.
constexpr float kSideStep = 0.45f;
constexpr float kStandOff = 4.5f;      // across, while shooting
constexpr float kBladeReach = 0.9f;    // across, to strike
constexpr float kDefendOffset = 2.2f;  // stand this far right of the fence
constexpr float kPickupReach = 3.5f;
constexpr float kDeadBand = 0.08f;

enum Item { kHalfAmmo = 0, kFullAmmo = 1, kMagnet = 2, kHealth = 3, kBomb = 4 };

int Sign(float v, float deadBand) {
    return v > deadBand ? 1 : (v < -deadBand ? -1 : 0);
}

bool Carries(const View& v, int item) {
    return std::find(v.items.begin(), v.items.end(), item) != v.items.end();
}

// The bullet's height lies inside what a bullet hits on b.
bool InLine(const View& v, const Body& b) {
    const float bullet = v.hero.y + v.muzzle;
    return bullet > b.at.y + b.hitLow + 0.05f && bullet < b.at.y + b.hitHigh - 0.05f;
}

bool Claws(const View& v, const Body& b) {
    return std::fabs(b.at.x - v.hero.x) < kClawX && std::fabs(b.at.y - v.hero.y) < kClawY;
}

const Body* Nearest(const View& v, const std::vector<Body>& bodies, float maxDistance) {
    const Body* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const Body& b : bodies) {
        const float dx = std::fabs(b.at.x - v.hero.x), dy = std::fabs(b.at.y - v.hero.y);
        if (dx > maxDistance) continue;
        // Height matters more: a zombie in the hero's row is closer to its claws.
        const float score = dx + 3 * dy;
        if (score < bestScore) {
            bestScore = score;
            best = &b;
        }
    }
    return best;
}

// The row to stand in to hit b while keeping off its claws: a little above or below its feet,
// whichever is nearer and inside the street.
float RowFor(const View& v, const Body& b, bool blade) {
    if (blade) return b.at.y;
    const float mid = b.at.y + (b.hitLow + b.hitHigh) * 0.5f - v.muzzle;
    // The hit band as rows of the hero's feet, with a margin.
    const float low = b.at.y + b.hitLow - v.muzzle + 0.1f, high = b.at.y + b.hitHigh - v.muzzle - 0.1f;
    float above = b.at.y + kSideStep, below = b.at.y - kSideStep;
    above = std::clamp(above, low, high);
    below = std::clamp(below, low, high);
    float pick = std::fabs(above - v.hero.y) < std::fabs(below - v.hero.y) ? above : below;
    if (pick > v.streetHigh || pick < v.streetLow) pick = pick > v.streetHigh ? below : above;
    if (pick > v.streetHigh || pick < v.streetLow) pick = mid;
    return std::clamp(pick, v.streetLow, v.streetHigh);
}

}  // namespace

int WantedItem(const View& v, const Memory& m) {
    if (v.health < 0.35f && Carries(v, kHealth)) return kHealth;
    if (v.outOfAmmo) {
        if (Carries(v, kFullAmmo)) return kFullAmmo;
        if (Carries(v, kHalfAmmo)) return kHalfAmmo;
    }
    int close = 0;
    for (const Body& b : v.enemies)
        close += std::fabs(b.at.x - v.hero.x) < 5 && !b.rising ? 1 : 0;
    if (close >= 4 && Carries(v, kBomb)) return kBomb;
    if (!m.magnetUsed && v.goal != Goal::Defend && Carries(v, kMagnet)) return kMagnet;
    return -1;
}

Intent Decide(const View& v, Memory& m) {
    Intent in;

    // Items first: a tap on the HUD costs nothing of the fight.
    if (const int want = WantedItem(v, m); want >= 0) {
        if (v.selectedItem == want) {
            in.item = ItemAction::Use;
            if (want == kMagnet) m.magnetUsed = true;
        } else {
            const auto at = [&](int item) {
                return std::find(v.items.begin(), v.items.end(), item) - v.items.begin();
            };
            in.item = at(want) > at(v.selectedItem) ? ItemAction::Next : ItemAction::Previous;
        }
    }

    // What to go for.
    const Body* enemy = Nearest(v, v.enemies, v.viewRight - v.viewLeft);
    const Body* target = nullptr;
    if (v.goal == Goal::Destroy || v.goal == Goal::Collect)
        target = Nearest(v, v.targets, v.viewRight - v.viewLeft);
    const bool enemyClose = enemy && std::fabs(enemy->at.x - v.hero.x) < 4;
    const Body* aim = enemyClose || !target ? enemy : target;
    const bool blade = v.melee;

    // A pickup nearby, when nothing presses.
    const Vec2* pickup = nullptr;
    if (v.goal != Goal::Defend && !(enemy && std::fabs(enemy->at.x - v.hero.x) < 2.5f)) {
        float best = v.goal == Goal::Collect ? 30.0f : kPickupReach;
        for (const Vec2& p : v.pickups) {
            const float d = std::fabs(p.x - v.hero.x) + std::fabs(p.y - v.hero.y);
            if (d < best) {
                best = d;
                pickup = &p;
            }
        }
    }

    float wantX = v.hero.x, wantY = v.hero.y;
    bool shoot = false;
    if (pickup) {
        wantX = pickup->x;
        wantY = std::clamp(pickup->y, v.streetLow, v.streetHigh);
    } else if (aim) {
        const float dx = aim->at.x - v.hero.x;
        const bool right = dx > 0;
        wantY = RowFor(v, *aim, blade);
        const float standOff = blade ? kBladeReach : kStandOff;
        // Hold the ground while it comes; close in only on what does not come (boxes, the far ones).
        if (std::fabs(dx) > (blade ? kBladeReach : v.gunRange * 0.8f))
            wantX = aim->at.x - (right ? standOff : -standOff);
        if (blade && std::fabs(dx) > kBladeReach) wantX = aim->at.x - (right ? kBladeReach : -kBladeReach);
        const bool facing = right == v.facingRight;
        if (!facing) wantX = v.hero.x + (right ? 0.5f : -0.5f);  // a touch of the stick turns the hero
        if (blade)
            in.strike =
                facing && std::fabs(dx) < kBladeReach + 0.3f && std::fabs(aim->at.y - v.hero.y) < 0.3f;
        else
            shoot = facing && InLine(v, *aim) && std::fabs(dx) < v.gunRange && !aim->rising;
    }

    // The mission's own way of moving when nothing else needs doing.
    switch (v.goal) {
        case Goal::Walk:
            if (!pickup && !(aim && std::fabs(aim->at.x - v.hero.x) < 5 && aim->at.x > v.hero.x))
                wantX = v.hero.x + 5;
            break;
        case Goal::Destroy:
        case Goal::Collect:
            if (!pickup && !target && !enemyClose) wantX = v.hero.x + 5;
            break;
        case Goal::Defend:
            wantX = v.fenceX + kDefendOffset;
            if (aim && aim->at.x < v.hero.x) wantX = v.hero.x - 0.5f;  // one got past: turn on it
            break;
        case Goal::Kill:
        case Goal::Survive:
            break;
    }

    // Claws come first: step out of the row of anything about to strike.
    for (const Body& b : v.enemies) {
        if (b.rising || !Claws(v, b)) continue;
        const float away = v.hero.y >= b.at.y ? 1.0f : -1.0f;
        float escape = b.at.y + away * (kClawY + 0.2f);
        if (escape > v.streetHigh || escape < v.streetLow) escape = b.at.y - away * (kClawY + 0.2f);
        wantY = std::clamp(escape, v.streetLow, v.streetHigh);
        if (std::fabs(b.at.x - v.hero.x) < 1.1f && (v.goal != Goal::Defend))
            wantX = v.hero.x + (b.at.x > v.hero.x ? -1.0f : 1.0f);
        break;
    }

    in.stickX = Sign(wantX - v.hero.x, 0.25f);
    in.stickY = Sign(wantY - v.hero.y, kDeadBand);
    // Moving across turns the hero; keep still across while the shot is lined up.
    if (shoot && in.stickX != 0 && (in.stickX > 0) != v.facingRight) in.stickX = 0;
    in.shoot = shoot;
    return in;
}

}  // namespace dm::autoplay
