/*
 * Plays one named animation when the entity is used and another when OnReady is called. The
 * definition reads both names, and the component passes them to the entity's animation component
 * through PlayAnimation.
 */
#include "game/components/interaction/ComponentUsableAnim.h"

#include "game/components/ComponentAnimation.h"
#include "game/world/Entity.h"

bool CComponentUsableAnimDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = CComponentUsableDef::Load(params, archetypeName);
    if (ok) {
        useAnim = params.GetString("USE_ANIM", "");
        readyAnim = params.GetString("READY_ANIM", "");
    }
    SetLoaded(ok);
    return ok;
}

void CComponentUsableAnim::PlayAnimation(const std::string& name)
{
    CEntity* entity = GetEntity();
    if (auto* animation = entity ? dynamic_cast<CComponentAnimation*>(entity->GetComponent(COMPONENT_ANIMATION)) : nullptr)
        animation->PlayAnimation(name);
}

void CComponentUsableAnim::SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers)
{
    CComponentUsable::SetUser(user, forAllPlayers);
    // The cast is unchecked, so this component must be built with a CComponentUsableAnimDef.
    const auto* def = static_cast<const CComponentUsableAnimDef*>(GetDef());
    if (!def->GetUseAnim().empty())
        PlayAnimation(def->GetUseAnim());
}

void CComponentUsableAnim::OnReady()
{
    const auto* def = static_cast<const CComponentUsableAnimDef*>(GetDef());
    // An empty name, the default when READY_ANIM is absent, leaves the current animation alone.
    if (!def->GetReadyAnim().empty())
        PlayAnimation(def->GetReadyAnim());
}
