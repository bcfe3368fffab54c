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
constexpr float kStandOff = 4.5f;    // across, while shooting
constexpr float kBladeReach = 0.9f;  // across, to strike
constexpr float kBladeRowOffset = 0.55f;
constexpr float kMuzzleReach = 1.1f;
constexpr float kBladeHit = 1.4f;      // the blade's arc reaches a zombie this far across
constexpr float kTooClose = 0.6f;      // nearer across than this, neither blade nor bullet reaches
constexpr float kDefendOffset = 2.2f;  // stand this far right of the fence
constexpr float kDefendReach = 4;      // and go out no further than this from it
constexpr float kPickupReach = 3.5f;
constexpr float kClearAhead = 6;  // walking on waits for what is nearer than this
// The look-ahead: the hero's speeds, the zombies' chase speeds (small and big ones), how far ahead.
constexpr float kSpeedX = 2.5f, kSpeedY = 2.0f, kChase = 1.8f, kBigChase = 1.0f, kHorizon = 0.35f,
                kStep = 0.1f;
constexpr float kWallRoom = 0.5f;     // the view's walls stop the hero this far inside its edges
constexpr float kStickiness = 0.25f;  // how much better another way must be to change
constexpr float kHeroLow = 0.05f, kHeroHigh = 1.55f;  // what of the hero a bullet hits, above its feet
constexpr float kBigHeight = 1.8f;                    // anything taller than this reaches further
// The hero's feet, which boxes stop.
constexpr float kFeetHalfWidth = 0.25f, kFeetHeight = 0.2f;

enum Item { kHalfAmmo = 0, kFullAmmo = 1, kMagnet = 2, kHealth = 3, kBomb = 4 };

bool Big(const Body& b) {
    return b.hitHigh > kBigHeight;
}

// How far across to keep from a big one: its blade reaches further the bigger it is.
float KeepOff(const Body& b) {
    return 1.6f + 0.5f * (b.hitHigh - 1.5f);
}

bool Carries(const View& v, int item) {
    return std::find(v.items.begin(), v.items.end(), item) != v.items.end();
}

// The bullet's height lies inside what a bullet hits on b.
bool InLine(const View& v, const Body& b) {
    const float bullet = v.hero.y + v.muzzle;
    const float reach = v.bulletReach - 0.1f;
    return bullet + reach > b.at.y + b.hitLow && bullet - reach < b.at.y + b.hitHigh;
}

const Body* Nearest(const View& v, const std::vector<Body>& bodies, float maxDistance) {
    const Body* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const Body& b : bodies) {
        const float dx = std::fabs(b.at.x - v.hero.x), dy = std::fabs(b.at.y - v.hero.y);
        if (dx > maxDistance) continue;
        // Height matters more: a zombie in the hero's row is closer to its claws.
        // Those with guns first: they hurt from afar.
        const float score = (dx + 3 * dy) * (b.shooter ? 0.5f : 1.0f);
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
    // The blade's arc reaches well above and below the hero's row; stand off the zombie's row.
    if (blade) {
        const float above = b.at.y + kBladeRowOffset, below = b.at.y - kBladeRowOffset;
        float pick = std::fabs(above - v.hero.y) < std::fabs(below - v.hero.y) ? above : below;
        if (pick > v.streetHigh || pick < v.streetLow) pick = pick > v.streetHigh ? below : above;
        return std::clamp(pick, v.streetLow, v.streetHigh);
    }
    const float mid = b.at.y + (b.hitLow + b.hitHigh) * 0.5f - v.muzzle;
    // The hit band as rows of the hero's feet, with a margin; out of the row where it strikes.
    const float reach = v.bulletReach - 0.15f;
    const float low = b.at.y + b.hitLow - v.muzzle - reach, high = b.at.y + b.hitHigh - v.muzzle + reach;
    const float side = Big(b) ? kClawY + 0.5f * (b.hitHigh - 1.5f) + 0.1f : kSideStep;
    float above = b.at.y + side, below = b.at.y - side;
    above = std::clamp(above, low, high);
    below = std::clamp(below, low, high);
    float pick = std::fabs(above - v.hero.y) < std::fabs(below - v.hero.y) ? above : below;
    if (pick > v.streetHigh || pick < v.streetLow) pick = pick > v.streetHigh ? below : above;
    if (pick > v.streetHigh || pick < v.streetLow) pick = mid;
    return std::clamp(pick, v.streetLow, v.streetHigh);
}

// One way of holding the stick, judged a moment ahead.
struct Plan {
    const View& v;
    const Body* aim;
    bool blade;
    const Vec2* pickup;
    const Body* target;

    // Where the hero is after this many seconds of this stick, stopped by boxes and the street's edges.
    Vec2 Move(int sx, int sy, float seconds) const {
        // The diagonals move at the vertical speed on both axes.
        const float vx = sy != 0 ? kSpeedY : kSpeedX;
        Vec2 to{v.hero.x + static_cast<float>(sx) * vx * seconds,
                v.hero.y + static_cast<float>(sy) * kSpeedY * seconds};
        to.x = std::clamp(to.x, v.viewLeft + kWallRoom, v.viewRight - kWallRoom);
        to.y = std::clamp(to.y, v.streetLow, v.streetHigh);
        for (const std::vector<Body>* list : {&v.obstacles, &v.targets})
            for (const Body& b : *list) {
                const bool across = std::fabs(to.x - b.at.x) < b.halfWidth + kFeetHalfWidth;
                const bool along = to.y > b.at.y + b.hitLow - kFeetHeight && to.y < b.at.y + b.hitHigh;
                if (across && along) return v.hero;  // blocked: the step does not happen
            }
        return to;
    }

    // Claws are weighed where the hero will be a moment ahead; where to stand, a step ahead (the
    // choice is made again every frame, so only the way matters there).
    float Cost(int sx, int sy) const {
        const Vec2 p = Move(sx, sy, kHorizon);
        const Vec2 q = Move(sx, sy, kStep);
        const bool facingRight = sx != 0 ? sx > 0 : v.facingRight;
        float cost = 0;
        // Claws: every enemy, where it will be, weighed by how far inside its reach the hero stands.
        for (const Body& e : v.enemies) {
            Vec2 at = e.at;
            if (!e.rising) {
                // They come for the hero, or in a defence mission for the fence.
                const float speed = Big(e) ? kBigChase : kChase;
                const Vec2 goal = v.goal == Goal::Defend ? Vec2{v.fenceX, e.at.y} : v.hero;
                const float dx = goal.x - at.x, dy = goal.y - at.y;
                const float len = std::max(std::sqrt(dx * dx + dy * dy), 0.01f);
                const float step = std::min(speed * kHorizon, len);
                at.x += dx / len * step;
                at.y += dy / len * step * 0.7f;
            }
            const float size = Big(e) ? e.hitHigh - 1.5f : 0.0f;
            const float rx = kClawX + 1.2f * size, ry = kClawY + 0.4f + 0.5f * size;
            const float nx = (p.x - at.x) / rx, ny = (p.y - at.y) / ry;
            const float d = std::sqrt(nx * nx + ny * ny);
            // At the fence they strike at the fence; only a hero in the way is hit. The one the blade
            // goes for is met on purpose.
            const float weight = (e.rising ? 2.0f : 8.0f) * (size > 0 ? 1.5f : 1.0f) *
                                 (v.goal == Goal::Defend ? 0.4f : 1.0f) * (blade && &e == aim ? 0.35f : 1.0f);
            // In a defence mission they face the fence and strike at it: behind them the hero is safe.
            const bool behind = v.goal == Goal::Defend && p.x > at.x + 0.2f;
            if (d < 1.5f && !behind) cost += weight * (1.5f - d) * (1.5f - d);
            // Right on top of one neither bullet nor blade can reach it: step off across.
            const float across = std::fabs(p.x - at.x);
            if (!e.rising && across < kTooClose && std::fabs(p.y - at.y) < 0.8f)
                cost += 6 * (kTooClose - across);
        }
        // Enemy bullets coming at the hero: stay out of their line.
        for (const View::Shot& shot : v.shots) {
            const float dx = p.x - shot.at.x;
            if ((dx > 0) != (shot.direction > 0) || std::fabs(dx) > 6) continue;
            const float line = shot.at.y - p.y;  // the shot's height above the hero's feet
            if (line > kHeroLow - v.bulletReach && line < kHeroHigh + v.bulletReach)
                cost += 4 * (1 - std::fabs(dx) / 6);
        }
        // The aim: stand in its row band, at a fair distance, facing it.
        if (aim && !pickup) {
            const float dx = aim->at.x - q.x;
            const float row = RowFor(v, *aim, blade);
            cost += 3 * std::fabs(q.y - row);
            const bool facing = (dx > 0) == facingRight;
            if (!facing) cost += 2.5f;
            const float want = blade ? kBladeReach : (Big(*aim) ? KeepOff(*aim) + 1.5f : kStandOff);
            const float far = std::fabs(dx);
            // Too near a big one costs; the small ones come anyway and are met by stepping aside.
            // Far within range costs a little.
            if (far < want && Big(*aim))
                cost += 1.5f * (want - far);
            else if (far < kMuzzleReach && !blade)
                cost += 1.0f * (kMuzzleReach - far);
            else if (far > (blade ? kBladeReach + 0.3f : v.gunRange * 0.8f))
                cost += 0.5f * (far - want);
        }
        if (pickup) cost += 2 * (std::fabs(pickup->x - q.x) + std::fabs(pickup->y - q.y));
        // The mission's way forward, while nothing is near.
        const bool clear =
            v.enemies.empty() || std::all_of(v.enemies.begin(), v.enemies.end(), [&](const Body& e) {
                return std::fabs(e.at.x - v.hero.x) > kClearAhead;
            });
        switch (v.goal) {
            case Goal::Walk:
                cost -= (clear ? 3.0f : 1.5f) * (q.x - v.hero.x);
                break;
            case Goal::Destroy:
            case Goal::Collect:
                if (!target && !pickup) cost -= (clear ? 3.0f : 1.5f) * (q.x - v.hero.x);
                break;
            case Goal::Defend:
                // Near the fence, and going for what is there.
                // The fence is held, not left: only what has come near it is gone out to.
                cost += (aim && aim->at.x < v.fenceX + kDefendReach ? 0.3f : 1.5f) *
                        std::fabs(q.x - (v.fenceX + kDefendOffset));
                break;
            case Goal::Kill:
            case Goal::Survive:
                // Room on both sides is worth keeping.
                cost += 0.3f * std::max(0.0f, 4 - std::min(q.x - v.viewLeft, v.viewRight - q.x));
                break;
        }
        return cost;
    }
};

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

    // What to go for: the nearest enemy, or the mission's target when no enemy is near.
    const float sight = v.viewRight - v.viewLeft;
    const Body* enemy = Nearest(v, v.enemies, sight);
    const Body* target = nullptr;
    if (v.goal == Goal::Destroy || v.goal == Goal::Collect) target = Nearest(v, v.targets, sight);
    if (!target && v.goal == Goal::Walk) {
        // Boxes in the hero's way ahead are shot down.
        for (const Body& b : v.obstacles)
            if (b.at.x > v.hero.x && b.at.x - v.hero.x < 4 && std::fabs(b.at.y - v.hero.y) < 0.6f)
                target = &b;
    }
    const bool enemyClose = enemy && std::fabs(enemy->at.x - v.hero.x) < 4;
    const Body* aim = enemyClose || !target ? enemy : target;
    // Bullets leave from the muzzle, a hand's length ahead: a small one nearer than that is cut.
    // The shoot button takes the gun back when there are rounds.
    const bool blade =
        (v.melee && v.outOfAmmo) || (aim && !Big(*aim) && std::fabs(aim->at.x - v.hero.x) < kMuzzleReach &&
                                     std::fabs(aim->at.y - v.hero.y) < 1.0f);
    if (v.outOfAmmo && !v.melee && WantedItem(v, m) < 0) in.strike = true;  // the first press takes the blade

    // A pickup nearby, when nothing presses.
    const Vec2* pickup = nullptr;
    if (v.goal != Goal::Defend && !(enemy && std::fabs(enemy->at.x - v.hero.x) < 3)) {
        float best = v.goal == Goal::Collect ? sight : kPickupReach;
        for (const Vec2& p : v.pickups) {
            const float d = std::fabs(p.x - v.hero.x) + std::fabs(p.y - v.hero.y);
            if (d < best) {
                best = d;
                pickup = &p;
            }
        }
    }

    // Whether to shoot or strike now.
    bool shoot = false;
    if (aim && !pickup) {
        const float dx = aim->at.x - v.hero.x;
        const bool facing = (dx > 0) == v.facingRight;
        if (blade && v.melee)
            in.strike = in.strike || (facing && std::fabs(dx) > 0.2f && std::fabs(dx) < kBladeHit &&
                                      std::fabs(aim->at.y - v.hero.y) < 1.0f);
        else if (blade)
            in.strike = true;  // the first press takes the blade
        else
            shoot = facing && InLine(v, *aim) && std::fabs(dx) < v.gunRange;
    }

    // Where to go: each of the nine ways to hold the stick is tried a moment ahead, against where the
    // enemies will have come by then, and the best is taken; the last choice is kept unless another
    // is clearly better, so that the hero does not dither.
    const Plan plan{v, aim, blade, pickup, target};
    int bestX = 0, bestY = 0;
    float best = std::numeric_limits<float>::max();
    for (int sx = -1; sx <= 1; ++sx)
        for (int sy = -1; sy <= 1; ++sy) {
            float cost = plan.Cost(sx, sy);
            if (sx == m.lastStickX && sy == m.lastStickY) cost -= kStickiness;
            if (cost < best) {
                best = cost;
                bestX = sx;
                bestY = sy;
            }
        }
    m.lastStickX = bestX;
    m.lastStickY = bestY;
    in.stickX = bestX;
    in.stickY = bestY;
    in.shoot = shoot;
    return in;
}

}  // namespace dm::autoplay
