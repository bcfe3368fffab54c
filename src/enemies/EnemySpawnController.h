#pragma once
// Fills the street: at random intervals a wave of zombies drawn from a weighted list, partly into a
// box around the spawn centre and partly just beyond the right edge of the view; and each time the
// spawner has travelled a set distance with the view, one obstacle just beyond the right edge. At
// the start it fits the lists and the scene to the mission: its target objects, later missions'
// big and gun zombies, the defence fence, the boss.

#include <vector>

#include "enemies/ElementSpawnProbability.h"
#include "platform/base/Math.h"
#include "platform/scene/Object.h"

namespace dm {

class EnemySpawnController : public Behaviour {
    DM_KIND(EnemySpawnController)
public:
    static constexpr int kBigZombieFromMission = 5;
    static constexpr int kGunZombieFromMission = 7;
    static constexpr int kLaterMissionEntries = 2;  // draw-list entries each such zombie gets
    static constexpr int kDefenceExtra = 2;         // defence waves are this much larger
    static constexpr float kWaveBeyondEdge = 6;     // units beyond the right edge of the view
    static constexpr float kObstacleBeyondEdge = 1;

    Vec2 limitVertical{-2, 2};
    Vec2 limitHorizontal{-9, 9};
    Ref<SceneObject> centerSpawn;
    std::vector<ElementSpawnProbability> listZombies;
    float distanceSpawnItems = 10;
    std::vector<ElementSpawnProbability> listObstacles;
    Vec2 limitTimeSpawn{2, 7};
    int MaxSpawn = 5;  // exclusive
    int MinSpawn = 1;
    std::vector<Ref<SceneObject>> validateListZombies;  // one entry per unit of weight
    std::vector<Ref<SceneObject>> validateListObstacles;
    float timeWaitSpawn = 0;
    double timeStartSpawn = 0;  // game clock of the last wave
    Ref<SceneObject> bigZombie;
    Ref<SceneObject> gunZombie;
    Ref<SceneObject> bossZombie;
    Ref<SceneObject> redBox;
    Ref<SceneObject> gasBox;
    Ref<SceneObject> machine;
    Ref<SceneObject> longFence;   // switched on in defence missions
    Ref<SceneObject> rightFence;  // switched on in boss missions
    float lastSpawn = 0;          // the spawner's x when it last placed an obstacle

    static void Describe(auto& kind) {
        kind.Field("limitVertical", &EnemySpawnController::limitVertical)
            .Field("limitHorizontal", &EnemySpawnController::limitHorizontal)
            .Field("centerSpawn", &EnemySpawnController::centerSpawn)
            .Field("listZombies", &EnemySpawnController::listZombies)
            .Field("distanceSpawnItems", &EnemySpawnController::distanceSpawnItems)
            .Field("listObstacles", &EnemySpawnController::listObstacles)
            .Field("limitTimeSpawn", &EnemySpawnController::limitTimeSpawn)
            .Field("MaxSpawn", &EnemySpawnController::MaxSpawn)
            .Field("MinSpawn", &EnemySpawnController::MinSpawn)
            .Template("bigZombie", &EnemySpawnController::bigZombie)
            .Template("gunZombie", &EnemySpawnController::gunZombie)
            .Template("bossZombie", &EnemySpawnController::bossZombie)
            .Template("redBox", &EnemySpawnController::redBox)
            .Template("gasBox", &EnemySpawnController::gasBox)
            .Template("machine", &EnemySpawnController::machine)
            .Field("longFence", &EnemySpawnController::longFence)
            .Field("rightFence", &EnemySpawnController::rightFence);
    }

    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    void SpawnWave();
    void SpawnObstacle();
    // A template drawn from the list; none from an empty list (or its deliberate empty entry).
    SceneObject* Draw(const std::vector<Ref<SceneObject>>& list);
    Vec2 Centre() const;
    float RightEdge() const;  // the x of the view's right edge, as seen from the spawn centre
    float DrawY();
    void ReseedFromWallClock();
};

}  // namespace dm
