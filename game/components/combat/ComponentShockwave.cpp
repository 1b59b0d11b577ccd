/*
 * Runs an action list on characters within a radius that grows with time. Init builds the
 * component's actions from the definition's list, and Update queries the current radius, acts on
 * new arrivals and remembers them in alreadyHit. The elapsed time sets the radius and advances
 * only at the end of Update.
 */
#include "game/components/combat/ComponentShockwave.h"

#include "core/DbgDraw.h"
#include "core/math/Color.h"
#include "core/math/MathUtils.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/GameDefs.h"

#include <algorithm>

namespace {

// CHARACTERS and SNAKE.
constexpr std::uint16_t kCharacterGroups = 4097;

} // namespace

bool CComponentShockwaveDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    if (ok)
        ok = LoadActions(params.GetChild("ACTIONS"), GetArchetypeManager());
    if (ok) {
        radius = params.GetFloat("RADIUS", 10.0f);
        time = params.GetFloat("TIME", 0.5f);
        sameTeam = params.GetBool("SAME_TEAM", false);
    }
    SetLoaded(ok);
    return ok;
}

void CComponentShockwaveDef::Clear()
{
    ClearActions();
    IComponentDef::Clear();
}

void CComponentShockwave::Deinit()
{
    ClearActions();
    // Forgets who was reached, so a later Init can start a new wave; Init resets the elapsed time
    // itself.
    alreadyHit.clear();
    IComponent::Deinit();
}

bool CComponentShockwave::Init()
{
    bool ok = IComponent::Init();
    const auto* def = dynamic_cast<const CComponentShockwaveDef*>(GetDef());
    if (ok && def != nullptr) {
        std::vector<IActionDef*> defs;
        def->CopyActionDefs(defs);
        ok = CreateActions(defs, 0);
        SetDefHandler(def);
    }
    elapsed = 0.0f;
    SetInitialised(ok && def != nullptr);
    return ok && def != nullptr;
}

float CComponentShockwave::GetCurrentRadius() const
{
    const auto* def = static_cast<const CComponentShockwaveDef*>(GetDef());
    if (def == nullptr)
        return 0.0f;
    float share = 1.0f;
    // A TIME of about 0 skips the division and gives the full radius at once. With RADIUS 10 and
    // TIME 0.5, 0.2 seconds make a share of 0.4 and a radius of 4.
    if (def->GetTime() > GetEpsilon())
        share = std::clamp(elapsed / def->GetTime(), 0.0f, 1.0f);
    return def->GetRadius() * share;
}

void CComponentShockwave::Update(float dt)
{
    IComponent::Update(dt);
    const auto* def = static_cast<const CComponentShockwaveDef*>(GetDef());
    CEntity* self = GetEntity();
    CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    if (def == nullptr || entities == nullptr)
        return;
    const std::uint32_t teamMask =
        def->AffectsSameTeam() ? self->GetTeamMask() : GetOpposingTeamMask(self->GetTeam(), false);
    std::vector<CHandle<CEntity>> found;
    entities->FindEntitiesInRadius(self->GetPosition(), kCharacterGroups, teamMask, GetCurrentRadius(), found, {},
                                   0.0f, 100.0f);
    const std::uint32_t level = self->GetCreationLevel();
    for (const CHandle<CEntity>& reached : found) {
        if (std::find(alreadyHit.begin(), alreadyHit.end(), reached) != alreadyHit.end())
            continue;
        // The handle passed first is the parent of the wave's entity, not the wave itself. The
        // result is not looked at: a target counts as reached whatever its actions did.
        PerformActions(self->GetParentHandle(), reached, nullptr, &level, std::string());
        alreadyHit.push_back(reached);
    }
    // Advancing last makes the first query use the radius at time 0.
    elapsed += dt;
}

void CComponentShockwave::DebugDraw(IDbgDraw& drawer)
{
    IComponent::DebugDraw(drawer);
    if (GetEntity() != nullptr)
        drawer.DrawWireSphere(GetEntity()->GetPosition(), GetCurrentRadius(), CColor(1.0f, 0.0f, 0.0f, 1.0f));
}
