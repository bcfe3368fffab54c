/*
 * Runs once a frame, in the Render phase, and turns what the scene shows into touches that later
 * input handling sees. On the Home scene it moves through shop, map and briefing; in GamePlay it
 * clears adverts and panels, or fights by building a View, passing it to Decide and putting the
 * returned Intent on the controls. Menu taps go through Tap, which queues the lift and starts a
 * pause that Busy reports, while the fight's fingers are kept in their own fields until a later
 * call lifts them. Progress lives in members, so a sequence such as a purchase is spread over many
 * frames, and the screen is read afresh before the next tap.
 */
#include "app/AutoPlayer.h"

#include <algorithm>
#include <string>

#include <cmath>
#include <cstdlib>

#include "core/GameControls.h"
#include "core/GameOver.h"
#include "core/GamePanel.h"
#include "core/Helicopter.h"
#include "core/MissionManager.h"
#include "core/PrefKeys.h"
#include "core/Scripts.h"
#include "core/TagManagers.h"
#include "economy/ShopItem.h"
#include "enemies/CoinItem.h"
#include "enemies/LittleZombieController.h"
#include "enemies/ObstacleController.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/Ui.h"
#include "player/CharacterWeaponController.h"
#include "player/HealthController.h"
#include "player/Tommy.h"
#include "weapons/BulletController.h"
#include "weapons/GunWeaponController.h"

namespace dm {

namespace {

// A person needs a moment between two taps on the menus.
constexpr uint64_t kMenuPause = 12;  // frames

}  // namespace

AutoPlayer::AutoPlayer(World& w) : world_(w), input_(w.Service<Input>()) {
    w.AddHook(this);
}

// The world holds a bare pointer to this hook, so it has to be taken off before the object goes.
AutoPlayer::~AutoPlayer() {
    world_.RemoveHook(this);
}

// The first path segment is matched against the active roots and the rest is looked up below the
// match: "Canvas/MapMenu/Briefing" takes the root "Canvas", then the child path
// "MapMenu/Briefing". Gives null unless the object is active along with its ancestors, so callers
// use it as the test for being on screen.
SceneObject* AutoPlayer::Shown(const std::string& path) const {
    // Every screen the player looks at hangs from a root of the scene.
    const size_t slash = path.find('/');
    const std::string_view first = std::string_view(path).substr(0, slash);
    SceneObject* root = nullptr;
    for (SceneObject* r : world_.roots())
        if (r->activeSelf() && r->name == first) {
            root = r;
            break;
        }
    // A path without a slash, such as "AdScreen", names the root itself.
    SceneObject* o = root && slash != std::string::npos ? root->FindChild(path.substr(slash + 1)) : root;
    return o && o->activeInHierarchy() ? o : nullptr;
}

// True means only that a finger went down, not that the control responded; callers look at the
// screen again later to learn that. A null or unplaced control gives false and starts no pause.
bool AutoPlayer::Tap(SceneObject* control) {
    if (!control) return false;
    const std::optional<Rect> at = world_.Service<UiSystem>().ScreenRectOf(*control);
    if (!at) return false;
    const int f = input_.FingerDown(at->center());
    // The lift waits for the next frame so that the press exists long enough to be noticed. A tap
    // in frame 100 is lifted in frame 101, and Busy() stays true through frame 111.
    presses_.push_back({f, world_.time().frameCount + 1});
    nextActionFrame_ = world_.time().frameCount + kMenuPause;
    return true;
}

bool AutoPlayer::Busy() const {
    return world_.time().frameCount < nextActionFrame_;
}

// The advert covers everything until its close button is tapped.
bool AutoPlayer::AdvertShown() {
    SceneObject* ad = Shown("AdScreen");
    if (!ad) return false;
    // Still true while waiting, and also when no usable close button is found, so callers hold off
    // for as long as the advert is up.
    if (Busy()) return true;
    std::vector<Button*> buttons;
    ad->GetComponentsInChildren(buttons);
    for (Button* b : buttons)
        if (b->object().name.find("Close") != std::string::npos && b->interactable) {
            Tap(&b->object());
            break;
        }
    return true;
}

void AutoPlayer::RunPhase(FramePhase phase) {
    // Decided on what the frame shows, acted on by the next frame's touches.
    if (phase != FramePhase::Render) return;
    const uint64_t now = world_.time().frameCount;
    // Lifting comes before the choice of scene, so a tap that caused a scene change is still
    // released in the next scene. The predicate has a side effect, which works because erase_if
    // applies it once to each element.
    std::erase_if(presses_, [&](const Press& p) {
        if (p.liftAt > now) return false;
        input_.FingerUp(p.finger);
        return true;
    });
    if (world_.activeScene() == "GamePlay")
        InMission();
    else if (world_.activeScene() == "Home")
        InHome();
}

void AutoPlayer::InHome() {
    // Clearing this makes InMission treat the next mission as new even when it has the same number
    // as the last one.
    current_ = 0;
    if (finished_ || AdvertShown() || Busy()) return;
    // With a given list, an empty queue ends the run. A campaign also has an empty queue, so it
    // ends further down, when the map has no marker left.
    if (queue_.empty() && !playingAll_) {
        finished_ = true;
        return;
    }
    // A campaign spends its coins before each mission.
    if (playingAll_ && (Shown("Canvas/MapMenu") || Shown("Canvas/ShopPanel")) && !shopped_) {
        if (Shop()) return;
        // Shop() also returns false when a tap fails, so the shopping counts as done only once the
        // panel is really closed.
        if (!Shown("Canvas/ShopPanel")) shopped_ = true;
    }
    // Without a list, the next mission the map offers.
    int next = 0;
    if (!queue_.empty()) {
        // The mission is only read here; InMission takes it off the queue once it has begun, so a
        // start that does not come off is tried again.
        next = queue_.front();
    } else {
        // Stops at the first marker shown, so the lowest mission number on offer wins.
        for (int n = 1; n <= PrefKeys::MissionCount && !next; ++n)
            if (Shown("Canvas/MapMenu/Map/Mission" + std::to_string(n))) next = n;
        if (!next) {
            if (Shown("Canvas/MapMenu")) finished_ = true;  // everything is done
            return;
        }
    }
    // The briefing names the mission it is for.
    const SceneObject* label = Shown("Canvas/MapMenu/Briefing/MissionLabel");
    // The briefing may still be showing another mission. Play is tapped only if the label reads,
    // for example, "Mission 3" when next is 3; otherwise the marker is tapped first.
    const Text* briefing = label ? label->GetComponent<Text>() : nullptr;
    if (SceneObject* play = Shown("Canvas/MapMenu/Briefing/PlayButton");
        play && briefing && briefing->text == "Mission " + std::to_string(next)) {
        Tap(play);
        return;
    }
    if (!Tap("Canvas/MapMenu/Map/Mission" + std::to_string(next)) && Shown("Canvas/MapMenu")) {
        // Its marker is not on the map (locked, or done already): it cannot be played from here.
        queue_.erase(queue_.begin());
    }
}

void AutoPlayer::InMission() {
    const int mission = MissionManager::missionData.missionIndex;
    // Runs once at the start of a mission and clears what belonged to the one before, including
    // the shop progress, so that a campaign shops again on its return to the map.
    if (current_ != mission) {
        current_ = mission;
        startedAt_ = world_.time().time;
        recorded_ = false;
        shopped_ = false;
        shopStage_ = 0;
        memory_ = {};
        gun_.clear();
        hud_ = world_.FindObjectOfType<GamePanel>();
        const SceneObject* cam = world_.Find("Main Camera");
        const SceneObject* top = cam ? cam->FindChild("StreetTop") : nullptr;
        const SceneObject* bottom = cam ? cam->FindChild("StreetBottom") : nullptr;
        // Either edge may be missing; Look then keeps the default street bounds of View.
        streetTop_ = top ? top->GetComponent<Collider2D>() : nullptr;
        streetBottom_ = bottom ? bottom->GetComponent<Collider2D>() : nullptr;
        // Also covers a run that begins inside the mission. If another mission than the front one
        // is running, the queue is left as it is.
        if (!queue_.empty() && queue_.front() == mission) queue_.erase(queue_.begin());
    }
    if (AdvertShown()) {
        // The fight's fingers stay down between frames, so they must be lifted before the screen
        // is given over to a panel.
        ReleaseControls();
        return;
    }
    if (SceneObject* result = Shown("Canvas/GameOverPanel")) {
        ReleaseControls();
        // The panel stays up for many frames while Quit waits for its turn; the flag keeps the
        // mission to a single Outcome.
        if (!recorded_) {
            recorded_ = true;
            Outcome o;
            o.mission = mission;
            o.completed = MissionManager::missionData.completed;
            o.seconds = world_.time().time - startedAt_;
            o.kills = MissionManager::_zombieKill;
            o.gun = gun_;
            // The hero or its health may be gone by now, in which case health stays 0.
            if (const Tommy* hero = Scripts::_tommy.get())
                if (const HealthController* hp = hero->healthController.get()) o.health = hp->CurrentHealth();
            if (const auto* paid = result->GetComponent<GameOver>()) {
                o.coins = paid->coinGotten;
                o.cash = paid->cashGotten;
            }
            outcomes_.push_back(o);
        }
        if (!Busy()) Tap("Canvas/GameOverPanel/Window/Quit");
        return;
    }
    if (Shown("Canvas/PausePanel")) {
        if (!Busy()) Tap("Canvas/PausePanel/Window/Resume");
        return;
    }
    Fight();
}

// ---- the shop ---------------------------------------------------------------------------------------

namespace {

// What a campaign buys, in this order of preference: the better guns as soon as they are
// affordable (each one replacing the last in the hand), then for the longer missions a few health
// packs and full magazines to carry.
struct Goods {
    // Names of objects under the shop panel. The tab is tapped when the row is not visible, and
    // the row must carry a ShopItem.
    const char* tab;
    const char* row;
    const char* replaces;  // the gun to put down once this one is taken up
    int keep;              // items: how many to have
};
// The order matters: Shop stops at the first gun already owned and looks at a cheaper entry only
// when the one before cannot be afforded. The replaces names also form a chain, AK to MP5 to
// Pistol, which Shop follows when putting guns down.
constexpr Goods kGuns[] = {{"GunsTab", "AK", "MP5", 0}, {"GunsTab", "MP5", "Pistol", 0}};
constexpr Goods kItems[] = {{"ItemsTab", "Health", nullptr, 2}, {"ItemsTab", "Full ammo", nullptr, 2}};

// The result points into the Text's own string, so compare it at once rather than keep it.
const char* Label(SceneObject* button) {
    SceneObject* t = button ? button->FindChild("Text") : nullptr;
    const Text* text = t ? t->GetComponent<Text>() : nullptr;
    return text ? text->text.c_str() : "";
}

}  // namespace

// Depth first, with the root itself included; an inactive object hides its whole subtree, and the
// first match wins.
SceneObject* AutoPlayer::ShownUnder(SceneObject* root, const std::string& name) const {
    if (!root || !root->activeInHierarchy()) return nullptr;
    if (root->name == name) return root;
    for (SceneObject* c : root->children())
        if (SceneObject* o = ShownUnder(c, name)) return o;
    return nullptr;
}

// Reads leading digits only, so "12/50" gives 12; a missing label or text that does not start with
// a number gives 0.
int AutoPlayer::ReadNumber(SceneObject* label) const {
    const Text* t = label ? label->GetComponent<Text>() : nullptr;
    return t ? std::atoi(t->text.c_str()) : 0;
}

// Makes at most one tap per call and returns whether it did. InHome calls again after the pause,
// and the state is worked out anew from the buttons shown, with only shopStage_ remembered.
bool AutoPlayer::Shop() {
    SceneObject* shop = Shown("Canvas/ShopPanel");
    // While stages remain, a closed shop is opened. At stage 2 the result is false, which tells
    // InHome that the visit is over.
    if (!shop) return shopStage_ < 2 && Tap("Canvas/TopMenu/ShopButton");
    // A purchase waiting for its confirmation.
    if (SceneObject* confirm = ShownUnder(shop, "Confirm")) return Tap(ShownUnder(confirm, "BuyButton"));
    const int coins = ReadNumber(Shown("Canvas/TopMenu/Coins/Value"));
    // Insisting on the ShopItem lets the code below use its price without a null check, and passes
    // over an object that merely shares the name.
    auto rowOf = [&](const Goods& g) -> SceneObject* {
        SceneObject* row = ShownUnder(shop, g.row);
        return row && row->GetComponent<ShopItem>() ? row : nullptr;
    };
    // Guns: buy, take up, put the old one down; the tab must be open to see the rows.
    if (shopStage_ == 0) {
        for (const Goods& g : kGuns) {
            SceneObject* row = rowOf(g);
            // The row belongs to a tab that is not open: open it now and find the row on a later
            // call.
            if (!row) return Tap(ShownUnder(shop, g.tab));
            const auto* item = row->GetComponent<ShopItem>();
            SceneObject* buy = ShownUnder(row, "Buy");
            SceneObject* equip = ShownUnder(row, "Equip");
            // A visible Buy button is the sign that the gun is not owned yet.
            if (buy) {
                if (coins >= item->unitValue) return Tap(buy);
                continue;  // not yet: the next one down the list
            }
            // The label names what a tap would do, so "equip" means that the gun is not taken up
            // yet.
            if (equip && std::string_view(Label(equip)) == "equip") return Tap(equip);
            // Taken up: the guns it replaces go down, so that it is the one in hand.
            for (const char* old = g.replaces; old;) {
                // With the AK taken up, old is "MP5", then "Pistol" through the MP5's own entry,
                // then null, as no entry is named Pistol. Each gun still taken up costs one tap
                // and one call; one that is not owned shows no Equip button and is passed over.
                SceneObject* oldRow = ShownUnder(shop, old);
                SceneObject* oldEquip = oldRow ? ShownUnder(oldRow, "Equip") : nullptr;
                if (oldEquip && std::string_view(Label(oldEquip)) != "equip") return Tap(oldEquip);
                const Goods* next = nullptr;
                for (const Goods& h : kGuns)
                    if (std::string_view(h.row) == old) next = &h;
                old = next ? next->replaces : nullptr;
            }
            break;  // the best gun owned is in hand
        }
        // Items only once a better gun is in hand.
        SceneObject* mp5 = ShownUnder(shop, "MP5");
        shopStage_ = mp5 && !ShownUnder(mp5, "Buy") ? 1 : 2;
    }
    if (shopStage_ == 1) {
        for (const Goods& g : kItems) {
            SceneObject* row = rowOf(g);
            if (!row) return Tap(ShownUnder(shop, g.tab));
            const auto* item = row->GetComponent<ShopItem>();
            const int owned = ReadNumber(item->valueText ? &item->valueText->object() : nullptr);
            SceneObject* equip = ShownUnder(row, "Equip");
            // Buying goes before equipping. With one health pack and keep at 2, another is bought
            // if the coins allow; if they do not, the one owned is still equipped.
            if (owned < g.keep && coins >= item->unitValue) return Tap(ShownUnder(row, "Buy"));
            if (owned > 0 && equip && std::string_view(Label(equip)) == "equip") return Tap(equip);
        }
        // Set before Close is tapped, or the next call would find the shop shut and open it again.
        shopStage_ = 2;
    }
    return Tap(ShownUnder(shop, "Close"));
}

// ---- the fight ------------------------------------------------------------------------------------

namespace {

using autoplay::Body;
using autoplay::Goal;
using Type = MissionData::MISSION_TYPE;

// Only DESTROY_TARGET goes on to the target's name; a target that is neither coins nor boxes is
// taken as something to kill.
Goal GoalOf(const MissionData& m) {
    switch (m.currentMissionType) {
        case Type::KEEP_TIME:
            return Goal::Survive;
        case Type::RUN_DISTANCE:
            return Goal::Walk;
        case Type::DEFENSE:
            return Goal::Defend;
        case Type::DESTROY_TARGET:
            break;
    }
    if (m.targetName == TargetKeys::GREEN_COINS) return Goal::Collect;
    if (m.targetName == TargetKeys::GAS_BOXES || m.targetName == TargetKeys::RED_BOXES) return Goal::Destroy;
    return Goal::Kill;
}

// What a bullet hits on a body: the height of its box above its feet.
Body BodyOf(const SceneObject& o, const Collider2D* box) {
    Body b;
    b.at = {o.position().x, o.position().y};
    if (box) {
        const ColliderGeometry2D g = box->ComputeGeometry();
        b.hitLow = g.min.y - b.at.y;
        b.hitHigh = g.max.y - b.at.y;
        b.halfWidth = (g.max.x - g.min.x) * 0.5f;
    }
    return b;
}

// Machines count in a coin mission too, since the coins come from destroying them; gas boxes count
// only when they are the target themselves.
bool Counts(const MissionData& m, ObstacleController::ObstacleType t) {
    using O = ObstacleController::ObstacleType;
    return (t == O::GAS_BOX && m.targetName == TargetKeys::GAS_BOXES) ||
           (t == O::MACHINE &&
            (m.targetName == TargetKeys::RED_BOXES || m.targetName == TargetKeys::GREEN_COINS));
}

}  // namespace

// Builds the view from scratch each time. Whatever cannot be found keeps the default given in
// View, so Decide has usable numbers even without a camera or street edges.
autoplay::View AutoPlayer::Look(const Tommy& hero) const {
    autoplay::View v;
    const MissionData& m = MissionManager::missionData;
    v.goal = GoalOf(m);
    const SceneObject& h = hero.object();
    v.hero = {h.position().x, h.position().y};
    // The hero's art faces left unturned; half a turn about y faces it right.
    v.facingRight = h.TransformDirection(Vec3{1, 0, 0}).x < 0;
    // The casts keep the fraction, 30 of 100 being 0.3 rather than 0, and the test avoids a
    // division by zero.
    if (const HealthController* hp = hero.healthController.get())
        v.health = hp->MaxHealth > 0
                       ? static_cast<float>(hp->CurrentHealth()) / static_cast<float>(hp->MaxHealth)
                       : 0;
    if (const CharacterWeaponController* inventory = hero.weaponCharacters.get()) {
        const WeaponController* now = inventory->currentWeapon.get();
        v.melee = now && now->gunIndex < 0;
        // Slot 1 is read whatever is in hand, so the gun's ammunition is known even while the
        // blade is out. No gun at all counts as out of ammunition.
        const WeaponController* gun =
            inventory->weaponsUnlocked.size() > 1 ? inventory->weaponsUnlocked[1].get() : nullptr;
        v.outOfAmmo = !gun || gun->currentBullet <= 0;
        if (const auto* g = dynamic_cast<const GunWeaponController*>(gun))
            if (const SceneObject* muzzle = g->spawnPoint.get()) {
                // Where the muzzle sits while the gun is shown; the gun's place in the hand when hidden.
                const Vec3 local = h.InverseTransformPoint(muzzle->position());
                v.muzzle = local.y;
            }
    }
    if (const Camera* cam = Camera::main(world_)) {
        const float x = cam->object().position().x, half = cam->orthographicHalfWidth();
        v.viewLeft = x - half;
        v.viewRight = x + half;
    }
    // The street's edges, as the camera carries them.
    // The hero stands on its feet box, which the far edge stops.
    if (const Collider2D* top = streetTop_.get()) v.streetHigh = top->ComputeGeometry().min.y - 0.25f;
    if (const Collider2D* bottom = streetBottom_.get()) v.streetLow = bottom->ComputeGeometry().max.y + 0.05f;

    // Half a unit of margin on both sides keeps things that straddle the edge: a view from 11 to
    // 29 takes in roots from 10.5 to 29.5.
    auto seen = [&](const SceneObject& o) {
        const float x = o.position().x;
        return x > v.viewLeft - 0.5f && x < v.viewRight + 0.5f;
    };
    // What moves on the street is spawned at the root of the scene: one pass over the roots, each
    // component known by its kind's name.
    const LayerMaskBits heroLayer = Layers::GetMask({Helicopter::kPlayerLayer});
    for (const SceneObject* root : world_.roots()) {
        if (!root->activeSelf() || !seen(*root)) continue;
        for (const auto& c : root->components()) {
            const std::string_view kind = c->KindName();
            if (kind == LittleZombieController::kKindName) {
                const auto* z = static_cast<const LittleZombieController*>(c.get());
                // A dead zombie can still be in the scene, and must not draw fire. One still
                // climbing out is kept, but marked, so that Decide can tell it apart.
                if (z->currentState == StateEnemy::DEAD) continue;
                Body b = BodyOf(*root, z->healthCollider.get());
                b.rising = z->currentState == StateEnemy::CREEP_UP;
                b.shooter = z->currentZombieType == LittleZombieController::NameZombie::GUN_ATTACK;
                v.enemies.push_back(b);
            } else if (kind == ObstacleController::kKindName) {
                const auto* o = static_cast<const ObstacleController*>(c.get());
                const HealthController* hp = o->healthController.get();
                // A box without health, or with none left, is neither a target nor an obstacle.
                if (!hp || hp->CurrentHealth() <= 0) continue;
                const Body b = BodyOf(*root, root->GetComponent<Collider2D>());
                (Counts(m, o->_obstacleType) ? v.targets : v.obstacles).push_back(b);
            } else if (kind == BulletController::kKindName) {
                const auto* bullet = static_cast<const BulletController*>(c.get());
                // Only bullets that can hit the player's layer are a threat; this leaves out the
                // hero's own.
                if ((bullet->layerInteract & heroLayer) == 0) continue;
                const Vec3 p = root->position();
                // Bullets fly along their own negative x axis.
                const float across = root->TransformDirection(Vec3{-1, 0, 0}).x;
                v.shots.push_back({{p.x, p.y}, across >= 0 ? 1.0f : -1.0f});
            } else if (kind == CoinItem::kKindName) {
                v.pickups.push_back({root->position().x, root->position().y});
            }
        }
    }
    // The defence fence stands where the mission put it.
    fences_.clear();
    world_.FindObjectsWithTag(TagManagers::DefenceFenceTag, fences_);
    float fenceSum = 0;
    int fenceCount = 0;
    for (const SceneObject* f : fences_) {
        fenceSum += f->position().x;
        ++fenceCount;
    }
    // The mean of the fence parts: parts at x 4 and 6 give 5. With none, the default stays and the
    // division is skipped.
    if (fenceCount) v.fenceX = fenceSum / static_cast<float>(fenceCount);
    if (const GamePanel* hud = hud_.get()) {
        v.items = hud->_itemList;
        v.selectedItem = hud->currenItem;
    }
    return v;
}

SceneObject* AutoPlayer::Control(ControlRole role) const {
    const VirtualFingerTarget* t = world_.Service<UiSystem>().FindTarget(role);
    return t ? &t->object() : nullptr;
}

// Decide may change memory_, so it is called once per frame here, and its answer is then carried
// out control by control.
void AutoPlayer::Fight() {
    Tommy* hero = Scripts::_tommy.get();
    const HealthController* hp = hero ? hero->healthController.get() : nullptr;
    // A fallen or hidden hero must not leave the stick or a button held down.
    if (!hero || !hero->object().activeInHierarchy() || !hp || hp->CurrentHealth() <= 0) {
        ReleaseControls();
        return;
    }
    const autoplay::View view = Look(*hero);
    // Noted the first time a gun is seen in slot 1 and then kept for the mission's Outcome, even
    // if the slot changes later.
    if (const CharacterWeaponController* inv = hero->weaponCharacters.get(); inv && gun_.empty())
        if (inv->weaponsUnlocked.size() > 1 && inv->weaponsUnlocked[1])
            gun_ = inv->weaponsUnlocked[1]->object().name;
    const autoplay::Intent intent = autoplay::Decide(view, memory_);
    Steer(intent.stickX, intent.stickY);
    const CharacterWeaponController* inventory = hero->weaponCharacters.get();
    const WeaponController* weapon = inventory ? inventory->currentWeapon.get() : nullptr;
    const bool hold = inventory && inventory->currentTypeControl == TypeControlAttack::Hold;
    Shoot(intent.shoot, hold, weapon ? weapon->defaultConfig.fireRate : 0.25f);
    // The blade's own rate applies only while it is in hand; otherwise the wait is just the small
    // margin in Strike.
    if (intent.strike) Strike(weapon && weapon->gunIndex < 0 ? weapon->defaultConfig.fireRate : 0.0f);
    UseItems(intent.item);
}

void AutoPlayer::Steer(int x, int y) {
    SceneObject* stick = Control(GameControls::Joystick);
    const std::optional<Rect> r = stick ? world_.Service<UiSystem>().ScreenRectOf(*stick) : std::nullopt;
    // No direction, or no pad on screen, lets go of the stick. Otherwise one finger is kept and
    // moved, so a change of direction needs no new press.
    if (!r || (x == 0 && y == 0)) {
        if (stickFinger_ >= 0) input_.FingerUp(stickFinger_);
        stickFinger_ = -1;
        return;
    }
    // A thumb a little off the centre, inside the pad; screen y grows downwards.
    const float reach = 0.3f * std::min(r->w, r->h);
    const Vec2 at = r->center() + Vec2{static_cast<float>(x) * reach, static_cast<float>(-y) * reach};
    if (stickFinger_ < 0)
        stickFinger_ = input_.FingerDown(at);
    else
        input_.FingerMove(stickFinger_, at);
}

// A hold weapon keeps its finger down for as long as shooting is wanted. A click weapon gets a
// press on one call and a lift on the next, then waits for the fire rate.
void AutoPlayer::Shoot(bool want, bool hold, float fireRate) {
    const double now = world_.time().time;
    if (shootFinger_ >= 0 && (!want || !hold)) {
        // A click weapon fires once per press: lift, and press again once the gun is ready.
        input_.FingerUp(shootFinger_);
        shootFinger_ = -1;
        return;
    }
    if (!want || shootFinger_ >= 0) return;
    // With a rate of 0.25, a press at 10.00 allows the next one just after 10.27; the margin keeps
    // a press from landing before the gun is ready.
    if (!hold && now - lastShot_ <= static_cast<double>(fireRate) + 0.02) return;
    SceneObject* button = Control(GameControls::Shoot);
    const std::optional<Rect> r = button ? world_.Service<UiSystem>().ScreenRectOf(*button) : std::nullopt;
    // lastShot_ is untouched when the button is hidden, so the press is tried again on the next
    // frame without a wait.
    if (!r) return;
    shootFinger_ = input_.FingerDown(r->center());
    lastShot_ = now;
}

void AutoPlayer::Strike(float bladeRate) {
    const double now = world_.time().time;
    // A call that finds the finger down only lifts it; a new press needs a further call.
    if (meleeFinger_ >= 0) {
        input_.FingerUp(meleeFinger_);
        meleeFinger_ = -1;
        return;
    }
    if (now - lastStrike_ <= static_cast<double>(bladeRate) + 0.02) return;
    SceneObject* button = Control(GameControls::Melee);
    const std::optional<Rect> r = button ? world_.Service<UiSystem>().ScreenRectOf(*button) : std::nullopt;
    if (!r) return;
    meleeFinger_ = input_.FingerDown(r->center());
    lastStrike_ = now;
}

void AutoPlayer::UseItems(autoplay::ItemAction action) {
    // Item taps share the menu pause. Two steps with Next and then Use, begun in frame 100, fall
    // in frames 100, 112 and 124.
    if (action == autoplay::ItemAction::None || Busy()) return;
    const char* path = action == autoplay::ItemAction::Use    ? "Canvas/GamePanel/Item/Use"
                       : action == autoplay::ItemAction::Next ? "Canvas/GamePanel/Item/Next"
                                                              : "Canvas/GamePanel/Item/Previous";
    Tap(path);
}

// Covers the three held fingers only; those put down by Tap are lifted by RunPhase. The -1 left
// behind means no finger, so calling this again does nothing.
void AutoPlayer::ReleaseControls() {
    for (int* f : {&stickFinger_, &shootFinger_, &meleeFinger_})
        if (*f >= 0) {
            input_.FingerUp(*f);
            *f = -1;
        }
}

}  // namespace dm
