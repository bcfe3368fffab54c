/*
 * Spawns zombies by time and obstacles by distance travelled. Start turns the weighted lists into
 * flat draw lists suited to the mission, which must happen before Update draws from them. Waves
 * and obstacles share the same helpers for position and template, and all randomness comes from
 * the world's generator, reseeded before each wave or obstacle.
 */
#include "enemies/EnemySpawnController.h"

#include <cstdint>
#include <string>

#include "core/MissionManager.h"
#include "core/Scripts.h"
#include "platform/render/Camera.h"
#include "platform/scene/World.h"
#include "player/Tommy.h"
#include "world/SmartPool.h"

namespace dm {

namespace {

using Type = MissionData::MISSION_TYPE;

// Repeats each template by its weight so that a uniform draw is weighted: weights 3 and 1 give
// four entries and chances of 3/4 and 1/4.
void AppendWeighted(std::vector<Ref<SceneObject>>& out, const std::vector<ElementSpawnProbability>& in) {
    for (const ElementSpawnProbability& e : in)
        for (int i = 0; i < e.probability; ++i)
            out.push_back(e.templateZombie);
}

void Append(std::vector<Ref<SceneObject>>& out, const Ref<SceneObject>& tpl, int times) {
    // An unset template would only thin the waves out with empty draws.
    if (!tpl) return;
    for (int i = 0; i < times; ++i)
        out.push_back(tpl);
}

bool HeroActive() {
    const Tommy* hero = Scripts::_tommy.get();
    return hero && hero->object().activeInHierarchy();
}

}  // namespace

void EnemySpawnController::OnEnable() {
    timeWaitSpawn = world().random().Range(limitTimeSpawn.x, limitTimeSpawn.y);
}

void EnemySpawnController::Start() {
    const MissionData& m = MissionManager::missionData;
    const bool destroyTarget = m.currentMissionType == Type::DESTROY_TARGET;

    validateListZombies.clear();
    validateListObstacles.clear();
    AppendWeighted(validateListZombies, listZombies);
    AppendWeighted(validateListObstacles, listObstacles);
    if (destroyTarget) {
        // Every mission that counts something gets one more obstacle entry; only the box, tower and
        // coin missions fill it, for the others it is an empty draw that spaces obstacles out.
        if (m.targetName == TargetKeys::GAS_BOXES)
            validateListObstacles.push_back(gasBox);
        else if (m.targetName == TargetKeys::RED_BOXES)
            validateListObstacles.push_back(redBox);
        else if (m.targetName == TargetKeys::GREEN_COINS)
            validateListObstacles.push_back(machine);
        else
            validateListObstacles.emplace_back();
    }
    // The thresholds are inclusive and add up: mission 5 gains two big zombie entries, and mission
    // 7 gains two of each kind.
    if (m.missionIndex >= kBigZombieFromMission) Append(validateListZombies, bigZombie, kLaterMissionEntries);
    if (m.missionIndex >= kGunZombieFromMission) Append(validateListZombies, gunZombie, kLaterMissionEntries);
    if (m.currentMissionType == Type::DEFENSE)
        if (SceneObject* f = longFence.get()) f->SetActive(true);
    // Counting from the starting position means the first obstacle also waits for the full
    // distance.
    lastSpawn = object().position().x;
    // The boss is placed once, here, and never enters the draw list, so waves can't bring a second
    // one through this field.
    if (destroyTarget && m.targetName == TargetKeys::BOSS) {
        const Vec2 c = Centre();
        const float x = world().random().Range(c.x + limitHorizontal.x, c.x + limitHorizontal.y);
        const float y = DrawY();
        if (SceneObject* boss = bossZombie.get()) SmartPool::Spawn(boss, Vec3{x, y, 0}, Quat::Identity());
        if (SceneObject* f = rightFence.get()) f->SetActive(true);
    }
}

void EnemySpawnController::Update() {
    const double now = world().time().time;
    // While the hero is inactive the wait is not restarted, so an overdue wave comes on the first
    // update after the hero is active again.
    if (now > timeStartSpawn + static_cast<double>(timeWaitSpawn) && HeroActive()) {
        SpawnWave();
        timeWaitSpawn = world().random().Range(limitTimeSpawn.x, limitTimeSpawn.y);
        timeStartSpawn = now;
    }
    if (object().position().x - lastSpawn > distanceSpawnItems) SpawnObstacle();
}

void EnemySpawnController::SpawnWave() {
    ReseedFromWallClock();
    const bool defence = MissionManager::missionData.currentMissionType == Type::DEFENSE;
    const int d = defence ? kDefenceExtra : 0;
    // The upper bound is exclusive: with the defaults 1 and 5, n is 1 to 4, and in defence
    // missions 3 to 6.
    const int n = world().random().Range(MinSpawn + d, MaxSpawn + d);
    Random& rng = world().random();
    const Vec2 c = Centre();
    for (int i = 0; i < n; ++i) {
        // Outside defence missions each round makes two draws, one inside the box and one beyond
        // the right edge, so n = 4 gives up to 8 zombies. Defence waves come only from the right.
        if (!defence) {
            const float x = rng.Range(c.x + limitHorizontal.x, c.x + limitHorizontal.y);
            const float y = DrawY();
            if (SceneObject* t = Draw(validateListZombies))
                SmartPool::Spawn(t, Vec3{x, y, 0}, Quat::Identity());
        }
        const float y = DrawY();
        const float x = RightEdge() + kWaveBeyondEdge;
        if (SceneObject* t = Draw(validateListZombies)) SmartPool::Spawn(t, Vec3{x, y, 0}, Quat::Identity());
    }
}

void EnemySpawnController::SpawnObstacle() {
    ReseedFromWallClock();
    // Set before the draw, so an empty draw uses up the distance as well. Placed at x = 10.2 with
    // a spacing of 10, the next one is due past 20.2.
    lastSpawn = object().position().x;
    const float y = DrawY();
    const float x = RightEdge() + kObstacleBeyondEdge;
    if (SceneObject* t = Draw(validateListObstacles)) SmartPool::Spawn(t, Vec3{x, y, 0}, Quat::Identity());
}

SceneObject* EnemySpawnController::Draw(const std::vector<Ref<SceneObject>>& list) {
    if (list.empty()) return nullptr;
    const int i = world().random().Range(0, static_cast<int>(list.size()));
    return list[static_cast<size_t>(i)].get();
}

// Falls back to the spawner's own position when no centre is set.
Vec2 EnemySpawnController::Centre() const {
    const SceneObject* c = centerSpawn.get();
    const Vec3 p = c ? c->position() : object().position();
    return {p.x, p.y};
}

float EnemySpawnController::RightEdge() const {
    const Camera* cam = Camera::main(world());
    // Half the view's width is added to the spawn centre, not to the camera's position: centre 20
    // and half width 9 give 29, so waves appear at 35 and obstacles at 30. Without a camera the
    // edge is the centre itself.
    return Centre().x + (cam ? cam->orthographicHalfWidth() : 0.0f);
}

float EnemySpawnController::DrawY() {
    const float cy = Centre().y;
    return world().random().Range(cy + limitVertical.x, cy + limitVertical.y);
}

void EnemySpawnController::ReseedFromWallClock() {
    // The low 32 bits of the tick count, whatever their sign as a 32-bit number.
    const auto ticks = static_cast<uint64_t>(world().clock().NowTicks());
    // This is the world's shared generator, so reseeding also changes what any other user draws
    // from it next, including the next wave's waiting time.
    world().random().Seed(static_cast<uint32_t>(ticks & 0xFFFFFFFFu));
}

}  // namespace dm
