/*
 * Holds two owned skill slots and runs at most one cast at a time. A request comes in through
 * HandleMessage to StartCast, which pays the cost, sets the brain casting and records the slot.
 * The cast then ends in FinishCast: at once, when the delay counted in Update is up, on the
 * animation's cast event, or given up unperformed. castingSkill, castDelay, castElapsed and
 * waitingForEvent describe the running cast; a castingSkill of -1 makes Update and OnAnimEvent
 * disregard the others.
 */
#include "game/rules/ComponentCast.h"

#include "core/BitStream.h"
#include "game/components/ComponentAnimation.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentStats.h"
#include "game/rules/ComponentLoa.h"
#include "game/rules/GameInfo.h"
#include "game/rules/Skill.h"
#include "game/session/Server.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/World.h"

#include <new>

namespace {

// Null when the definition is missing or the skill cannot run it.
CSkill* MakeSkill(const CSkillDef* def)
{
    if (def == nullptr)
        return nullptr;
    CSkill* skill = new (std::nothrow) CSkill();
    if (skill && !skill->Init(def)) {
        delete skill;
        return nullptr;
    }
    return skill;
}

} // namespace

bool CComponentCastDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    const DefinitionBlock::CDefNodeRef block = params.GetChild("SKILLS");
    for (std::uint32_t i = 0; i < block.GetChildCount(); ++i) {
        // Nameless children take no place in the list: with the names A, empty and B, the second
        // slot gets B.
        const char* name = block.GetChildAt(i).GetString("NAME", "");
        if (name && *name)
            skills.emplace_back(name);
    }
    SetLoaded(ok);
    return ok;
}

void CComponentCastDef::Clear()
{
    skills.clear();
    IComponentDef::Clear();
}

namespace {

const CGameInfo* GameInfoOf(const IComponentDef* def)
{
    const CArchetypeManager* archetypes = def ? def->GetArchetypeManager() : nullptr;
    return archetypes ? archetypes->GetGameInfo() : nullptr;
}

} // namespace

bool CComponentCast::Init()
{
    if (!IComponent::Init())
        return false;
    const auto* def = dynamic_cast<const CComponentCastDef*>(GetDef());
    const CGameInfo* info = GameInfoOf(GetDef());
    if (def && info) {
        const std::vector<std::string>& names = def->GetSkills();
        // Names past the second are ignored. A null from MakeSkill still uses up its slot, so
        // later names do not move forward.
        for (std::size_t slot = 0; slot < kSkillSlots && slot < names.size(); ++slot)
            SetSkill(slot, MakeSkill(info->FindSkillDef(names[slot])));
    }
    SetInitialised(true);
    return true;
}

bool CComponentCast::PostInit()
{
    const bool ok = IComponent::PostInit();
    CEntity* entity = GetEntity();
    auto* animation = entity ? dynamic_cast<CComponentAnimation*>(entity->GetComponent(COMPONENT_ANIMATION)) : nullptr;
    // The flag keeps a second call from registering twice and tells Deinit whether there is
    // something to undo.
    if (ok && animation && !animationListener) {
        animation->AddListener(this, Anim::ANIM_CHANNEL_LOGIC);
        animationListener = true;
    }
    return ok;
}

void CComponentCast::Deinit()
{
    if (animationListener) {
        CEntity* entity = GetEntity();
        if (auto* animation =
                entity ? dynamic_cast<CComponentAnimation*>(entity->GetComponent(COMPONENT_ANIMATION)) : nullptr)
            animation->RemoveListener(this);
        animationListener = false;
    }
    // Emptied before castingSkill is reset: SetSkill ends a running cast through FinishCast, which
    // needs the slot number to take the brain out of casting.
    for (std::size_t slot = 0; slot < kSkillSlots; ++slot)
        SetSkill(slot, nullptr);
    castingSkill = -1;
    castDelay = 0.0f;
    castElapsed = 0.0f;
    waitingForEvent = false;
    IComponent::Deinit();
}

void CComponentCast::SetSkill(std::size_t slot, CSkill* skill)
{
    // Ownership passes even when the slot is refused, so the skill is deleted here instead of
    // leaking.
    if (slot >= kSkillSlots) {
        delete skill;
        return;
    }
    // Ended unperformed while the old skill still exists, so the cast does not carry over to the
    // new one.
    if (castingSkill == static_cast<std::int32_t>(slot) && skills[slot] != skill)
        FinishCast(false);
    delete skills[slot];
    skills[slot] = skill;
}

bool CComponentCast::HasSkill(std::int32_t skillId) const
{
    for (const CSkill* skill : skills) {
        if (skill && skill->GetDef()->GetId() == skillId)
            return true;
    }
    return false;
}

void CComponentCast::AddSkill(std::int32_t skillId)
{
    const CGameInfo* info = GameInfoOf(GetDef());
    if (info == nullptr || HasSkill(skillId))
        return;
    for (std::size_t slot = 0; slot < kSkillSlots; ++slot) {
        if (skills[slot] != nullptr)
            continue;
        // Made only once an empty slot is found; an unknown id leaves the slot empty and the owner
        // hears nothing.
        CSkill* skill = MakeSkill(info->GetSkillDefById(skillId));
        if (skill == nullptr)
            return;
        SetSkill(slot, skill);
        CEntity* entity = GetEntity();
        const CEntityManager* entities = entity ? entity->GetEntityManager() : nullptr;
        const CWorld* world = entities ? entities->GetWorld() : nullptr;
        if (IServer* server = world ? world->GetServer() : nullptr) {
            const std::uint8_t id = static_cast<std::uint8_t>(skillId);
            server->SendLogicCommandToOwner(entity->GetOwnerPlayerIndex(), kSkillAddedCommand, &id, 1);
        }
        return;
    }
}

void CComponentCast::SetSkillFromGod(std::uint8_t godId, std::size_t slot, std::uint8_t skillIndex)
{
    const CGameInfo* info = GameInfoOf(GetDef());
    const SGodInfo* god = info ? info->GetGodDef(godId) : nullptr;
    if (skillIndex == kNoSkill || slot >= kSkillSlots || god == nullptr)
        return;
    // Built before the slot is touched, so a name without a definition keeps the old skill.
    if (CSkill* skill = MakeSkill(info->FindSkillDef(god->GetSkillName(skillIndex))))
        SetSkill(slot, skill);
}

void CComponentCast::WriteSpawnData(SNetPlayerBlock& block)
{
    IComponent::WriteSpawnData(block);
    for (std::size_t slot = 0; slot < kSkillSlots; ++slot)
        block.castSlots[slot] = skills[slot] ? static_cast<std::uint8_t>(skills[slot]->GetDef()->GetId()) : kNoSkill;
}

void CComponentCast::HandleMessage(std::int32_t command, std::uint8_t playerIndex, CBitReader& reader)
{
    const CEntity* entity = GetEntity();
    if (command != kCastCommand || entity == nullptr || playerIndex != entity->GetOwnerPlayerIndex())
        return;
    // A request too short for its byte is ignored.
    const std::uint32_t slot = reader.ReadBits(8);
    if (reader.HasError() || slot >= kSkillSlots)
        return;
    StartCast(slot);
}

bool CComponentCast::StartCast(std::size_t slot)
{
    CSkill* skill = slot < kSkillSlots ? skills[slot] : nullptr;
    // One cast at a time, whichever slot it is in; nothing has been paid or changed at this point.
    if (skill == nullptr || skill->IsCoolingDown() || castingSkill >= 0)
        return false;
    CEntity* entity = GetEntity();
    const CSkillDef* def = skill->GetDef();
    const float juvo = def->GetJuvo();
    auto* loa = dynamic_cast<CComponentLoa*>(entity->GetComponent(COMPONENT_LOA));
    // A free skill needs no loa component. Otherwise a value of 50 with a cost of 30 leaves 20,
    // and exactly 30 is enough. The cost is paid at the start, and FinishCast gives nothing back
    // for a cast given up.
    if (juvo > 0.0f) {
        if (loa == nullptr || loa->GetLoaValue() < juvo)
            return false;
        loa->StartLoa(loa->GetLoaValue() - juvo);
    }
    if (auto* brain = dynamic_cast<CComponentBrain*>(entity->GetComponent(COMPONENT_BRAIN)))
        brain->StartCasting();
    castingSkill = static_cast<std::int32_t>(slot);
    castElapsed = 0.0f;
    castDelay = 0.0f;
    // With an animation the actions wait for its cast event.
    waitingForEvent = !def->GetAnim().empty();
    // Without an animation component the wait still stands, so the cast ends by its delay or is
    // given up in Update.
    if (waitingForEvent) {
        if (auto* animation = dynamic_cast<CComponentAnimation*>(entity->GetComponent(COMPONENT_ANIMATION)))
            animation->PlayAnimation(def->GetAnim());
    }
    // Zero means no timer. With both an animation and a delay, whichever comes first within
    // kAnimationWaitLimit performs the cast.
    castDelay = def->GetTimeOut() > 0.0f ? def->GetTimeOut() : 0.0f;
    if (!waitingForEvent && castDelay <= 0.0f)
        FinishCast(true);
    return true;
}

void CComponentCast::Update(float dt)
{
    IComponent::Update(dt);
    CEntity* entity = GetEntity();
    const CHandle<CEntity> self = entity ? entity->GetHandle() : CHandle<CEntity>();
    for (CSkill* skill : skills) {
        if (skill)
            skill->Update(self, dt);
    }
    if (castingSkill < 0)
        return;
    castElapsed += dt;
    // With a delay of 0.5 and steps of 0.2, elapsed goes 0.2, 0.4, 0.6 and the third update
    // performs. The delay is tested first, so it wins over the wait limit when one step passes
    // both.
    if (castDelay > 0.0f && castElapsed >= castDelay)
        FinishCast(true);
    else if (waitingForEvent && castElapsed >= kAnimationWaitLimit)
        FinishCast(false);
}

void CComponentCast::OnAnimEvent(const Anim::SAnimEvent& event)
{
    // An event that arrives after the cast has ended, or for a cast without an animation, is
    // ignored.
    if (event.type == Anim::ANIM_EVENT_CAST_ABILITY && castingSkill >= 0 && waitingForEvent)
        FinishCast(true);
}

void CComponentCast::FinishCast(bool perform)
{
    const std::int32_t slot = castingSkill;
    // Cleared before the skill acts, so a call back into Update or OnAnimEvent cannot end the same
    // cast twice.
    castingSkill = -1;
    castDelay = 0.0f;
    castElapsed = 0.0f;
    waitingForEvent = false;
    CEntity* entity = GetEntity();
    if (slot < 0 || entity == nullptr)
        return;
    CSkill* skill = skills[static_cast<std::size_t>(slot)];
    if (perform && skill) {
        CComponentStats* stats = CComponentStats::Of(entity);
        skill->PerformStep(entity->GetHandle(), stats ? stats->GetStat(STAT_COOLDOWN_REDUCTION) : 0.0f);
    }
    // Reached by performed and abandoned casts alike, to match the StartCasting call in StartCast.
    if (auto* brain = dynamic_cast<CComponentBrain*>(entity->GetComponent(COMPONENT_BRAIN)))
        brain->StopCasting();
}
