/*
 * Assigns each usable one skill at Init and teaches it on use. Init gathers the skills that are
 * neither marked as offered in the world nor held by a player, picks one at random and marks it,
 * so that usables initialised later pass it over. A use adds the skill to the user's cast
 * component. The world's offered marks are the state these usables share, which makes the order of
 * their Init calls matter.
 */
#include "game/components/interaction/ComponentUsableSkill.h"

#include "game/rules/ComponentCast.h"
#include "game/rules/GameInfo.h"
#include "game/rules/Skill.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"

#include <vector>

namespace {

constexpr std::uint32_t kPlayerSlots = 8;

CComponentCast* CastOf(CEntity* entity)
{
    return entity ? dynamic_cast<CComponentCast*>(entity->GetComponent(COMPONENT_CAST)) : nullptr;
}

bool AnyPlayerHolds(const CWorld& world, std::uint8_t skill)
{
    const CPlayerList* players = world.GetPlayerManager();
    // A null player list ends the loop at once, and the answer is then false.
    for (std::uint32_t slot = 0; players && slot < kPlayerSlots; ++slot) {
        const CPlayer* player = players->GetPlayerInSlot(slot);
        const CComponentCast* cast = player ? CastOf(player->GetEntityHandle().Get()) : nullptr;
        if (cast && cast->HasSkill(skill))
            return true;
    }
    return false;
}

} // namespace

bool CComponentUsableSkill::Init()
{
    const bool ok = CComponentUsable::Init();
    // Reset first, so every path that picks nothing ends with kNoSkill.
    offeredSkill = kNoSkill;
    CEntity* entity = GetEntity();
    CEntityManager* entities = entity ? entity->GetEntityManager() : nullptr;
    CWorld* world = entities ? entities->GetWorld() : nullptr;
    if (ok && world) {
        const CArchetypeManager* archetypes = world->GetArchetypeManager();
        const CGameInfo* info = archetypes ? archetypes->GetGameInfo() : nullptr;
        std::vector<std::uint8_t> candidates;
        // Without game info the loop runs over an empty vector and no candidate is found.
        for (const CSkillDef* def : info ? info->GetSkillDefs() : std::vector<const CSkillDef*>()) {
            const auto skill = static_cast<std::uint8_t>(def->GetId());
            if (!world->IsSkillOffered(skill) && !AnyPlayerHolds(*world, skill))
                candidates.push_back(skill);
        }
        // With none left the usable keeps no skill rather than handing out id 0.
        if (!candidates.empty()) {
            // RangeInt includes both ends, so three candidates give 0 to 2. An empty list would
            // give -1, which the enclosing check prevents.
            const std::int32_t last = static_cast<std::int32_t>(candidates.size()) - 1;
            offeredSkill = candidates[static_cast<std::size_t>(world->GetRandom().RangeInt(0, last))];
            world->MarkSkillOffered(offeredSkill);
        }
    }
    // Finding no candidate does not fail Init; the usable just teaches nothing.
    SetInitialised(ok);
    return ok;
}

void CComponentUsableSkill::SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers)
{
    CComponentUsable::SetUser(user, forAllPlayers);
    if (offeredSkill == kNoSkill)
        return;
    // The offered skill is kept after a use, so later users are taught the same one. A user
    // without a cast component gets nothing.
    if (CComponentCast* cast = CastOf(user.Get()))
        cast->AddSkill(offeredSkill);
}
