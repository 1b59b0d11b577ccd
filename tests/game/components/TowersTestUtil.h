#pragma once
// The machines world with the towers, the ray traps, the snake and the buffs
// running as the game's own classes, and the two buffs the traps hand out.

#include "game/components/BuffType.h"
#include "game/rules/ComponentBuffs.h"
#include "game/rules/GameInfo.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/physics/PhysicWorld.h"
#include "tests/game/components/MachinesTestUtil.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace TowersTest {

using namespace MachinesTest;

inline constexpr float kPi = std::numbers::pi_v<float>;

inline float DistSq(const CVector3& a, const CVector3& b) { return (a - b).LengthSquared(); }

// The signed angle from a to b, in (-pi, pi].
inline float AngleBetween(float a, float b) { return std::atan2(std::sin(b - a), std::cos(b - a)); }

class TowersWorld : public MachinesWorld {
protected:
    TowersWorld()
    {
        for (const EComponentType type : {COMPONENT_BRAIN_LASER_TOWER, COMPONENT_BRAIN_ROTATIVE_TOWER,
                                          COMPONENT_BRAIN_DAMAGERAY, COMPONENT_BRAIN_TOTEMSLOW, COMPONENT_SNAKE,
                                          COMPONENT_BUFFS})
            UseGameClasses(type);
    }
    void SetUp() override
    {
        MachinesWorld::SetUp();
        CGameInfo* info = world.GetArchetypeManager()->GetGameInfo();
        info->AddBuff("ELECTROCUTE", BUFF_TYPE_ELECTROCUTE);
        info->AddBuff("SLOW_DOWN", BUFF_TYPE_SPEED);
    }
    // The broadphase learns of bodies placed without a step.
    void Settle() { world.GetPhysicWorld()->GetDynamicsWorld()->updateAabbs(); }
    static bool Alive(const CHandle<CEntity>& entity) { return entity.Get() != nullptr; }
    static CComponentBuffs* Buffs(const CHandle<CEntity>& entity)
    {
        return Get<CComponentBuffs>(entity, COMPONENT_BUFFS);
    }
    // The buffs of a definition an entity has running.
    std::vector<const CBuff*> BuffsNamed(const CHandle<CEntity>& entity, const char* name)
    {
        std::vector<const CBuff*> found;
        const SBuffInfo* info = world.GetArchetypeManager()->GetGameInfo()->FindBuffDef(name);
        if (CComponentBuffs* buffs = Buffs(entity); buffs && info) {
            for (const CBuff* buff : buffs->GetBuffs()) {
                if (buff->GetDefinition() == static_cast<std::uint16_t>(info->index))
                    found.push_back(buff);
            }
        }
        return found;
    }
    static CVector3 At(const CHandle<CEntity>& entity) { return entity.Get()->GetPosition(); }
};

} // namespace TowersTest
