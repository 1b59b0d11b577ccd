#pragma once
// The enemies' per-step arithmetic over plain arrays, the baseline the
// server-step benchmarks measure against: nearest player, reach (distance and
// 45 degrees of the facing), the steering velocity written to the library
// body while out of reach, the cool-down counted down and restarted on an
// attack.
#include "core/math/MathUtils.h"
#include "core/math/Vector3.h"
#include "game/world/Entity.h"
#include "game/world/Handle.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <vector>

namespace Bench {

// Where the first players.size() slots' avatars stand, the origin for a slot
// without one: the places the loop chases.
inline void ReadAvatarPositions(const CWorld& world, std::vector<CVector3>& players)
{
    for (std::size_t slot = 0; slot < players.size(); ++slot) {
        const CPlayer* player = world.GetPlayerManager()->GetPlayerInSlot(static_cast<std::uint32_t>(slot));
        const CEntity* avatar = player ? player->GetEntityHandle().Get() : nullptr;
        players[slot] = avatar ? avatar->GetPosition() : CVector3();
    }
}

class CPlainEnemyLoop {
public:
    struct SEnemy {
        CHandle<CEntity> entity;
        btRigidBody* body = nullptr;
        float speed = 0.0f;
        float reach = 0.0f;
        float coolDown = 0.0f; // 1 / ATTACK_RATE
    };

    void Add(const SEnemy& enemy) { enemies.push_back(enemy); }
    const std::vector<SEnemy>& Enemies() const { return enemies; }
    void Clear() { enemies.clear(); }

    // Where the enemies stand now, read from their entities (not timed: the
    // component path reads them in place). A gone enemy keeps its last place
    // and is left out of the steps: its body went with it.
    void Capture()
    {
        positions.resize(enemies.size());
        yaws.resize(enemies.size());
        timers.resize(enemies.size(), 0.0f);
        alive.assign(enemies.size(), false);
        for (std::size_t i = 0; i < enemies.size(); ++i)
            if (const CEntity* entity = enemies[i].entity.Get()) {
                positions[i] = entity->GetPosition();
                yaws[i] = entity->GetYaw();
                alive[i] = true;
            }
    }

    // One step of every enemy against the players; the attacks started.
    int Step(const std::vector<CVector3>& players, float dt)
    {
        const float facing = std::cos(PI / 4.0f);
        int attacks = 0;
        for (std::size_t i = 0; i < enemies.size(); ++i) {
            if (i >= alive.size() || !alive[i])
                continue;
            float best = FLT_MAX;
            CVector3 to;
            for (const CVector3& player : players) {
                CVector3 d = player - positions[i];
                d.y = 0.0f;
                const float squared = d.LengthSquared();
                if (squared < best) {
                    best = squared;
                    to = d;
                }
            }
            const SEnemy& enemy = enemies[i];
            const float distance = std::sqrt(best);
            const CVector3 forward = RotatedAroundY(CVector3::UNIT_Z, yaws[i]);
            const bool inReach = distance <= enemy.reach && (distance <= 1e-4f || forward.Dot(to) >= facing * distance);
            timers[i] = std::max(0.0f, timers[i] - dt);
            if (inReach) {
                enemy.body->setLinearVelocity(btVector3(0.0f, enemy.body->getLinearVelocity().y(), 0.0f));
                if (timers[i] <= 0.0f) {
                    timers[i] = enemy.coolDown;
                    ++attacks;
                }
            } else if (distance > 1e-4f) {
                const CVector3 v = to * (enemy.speed / distance);
                enemy.body->setLinearVelocity(btVector3(v.x, enemy.body->getLinearVelocity().y(), v.z));
                enemy.body->activate(true);
            }
        }
        benchmark::ClobberMemory();
        return attacks;
    }

private:
    std::vector<SEnemy> enemies;
    std::vector<CVector3> positions;
    std::vector<float> yaws;
    std::vector<float> timers;
    std::vector<bool> alive;
};

} // namespace Bench
