/*
 * Turns a REGISTER definition into an ability on the performing entity. Load resolves the type
 * name and the parameter up front; Perform and Stop both go through Switch, which picks a
 * component of the performer, or the server for the minimap, by the resolved type and tells it on
 * or off. Switch writes nothing to the action itself, so what is switched on lives in the
 * component, and Stop has to reach the same performer to undo it.
 */
#include "game/actions/ActionRegister.h"

#include "game/actions/ActionKindUtil.h"
#include "game/components/combat/ComponentShoot.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/combat/ComponentTavorak.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/session/Server.h"
#include "game/world/World.h"

#include <array>
#include <cstring>
#include <utility>

using ActionKinds::DefOf;
using ActionKinds::Text;
using ActionKinds::WorldOf;

namespace {

// REGISTER_NONE has no row, so the text NONE ends in the fallback like an unknown name.
constexpr std::array<std::pair<const char*, ERegisterType>, 8> kRegisterNames = {{
    {"RESURRECT", REGISTER_RESURRECT},
    {"BERSERKER", REGISTER_BERSERKER},
    {"SPAWN_ON_KILL", REGISTER_SPAWN_ON_KILL},
    {"STEADY_SHOT", REGISTER_STEADY_SHOT},
    {"TAVORAK", REGISTER_TAVORAK},
    {"THORNS", REGISTER_THORNS},
    {"EXTRA_LIFE", REGISTER_EXTRA_LIFE},
    {"REVEAL_MINIMAP", REGISTER_REVEAL_MINIMAP},
}};

template <class T> T* ComponentOf(CEntity& entity, EComponentType type)
{
    // dynamic_cast passes a null through and yields null for a component of another class, so
    // callers test the result before use.
    return dynamic_cast<T*>(entity.GetComponent(type));
}

} // namespace

ERegisterType RegisterTypeFromName(const char* name)
{
    if (!name)
        return REGISTER_NONE;
    for (const auto& [text, type] : kRegisterNames) {
        if (std::strcmp(text, name) == 0)
            return type;
    }
    return REGISTER_NONE;
}

bool CActionDefRegister::Load(const DefinitionBlock::CDefNodeRef& node)
{
    // The keys below are read even when the base load fails; its result is still what the caller
    // gets.
    const bool ok = CActionDefArchetype::Load(node);
    registerType = RegisterTypeFromName(node.GetString("REGISTER_TYPE", ""));
    param = Text(node.GetString("PARAM", ""));
    return ok;
}

bool CActionDefRegister::AcquireResources()
{
    // The other types succeed without asking for anything, since Switch never uses their param.
    if (registerType != REGISTER_SPAWN_ON_KILL || param.empty())
        return true;
    return AcquireArchetype(param);
}

void CActionRegister::Perform(CHandle<CEntity> performer, CHandle<CEntity> other, const float*, const std::uint32_t*)
{
    // The angle override and the level play no part in switching.
    Switch(performer, other, true);
}

void CActionRegister::Stop(CHandle<CEntity> performer, CHandle<CEntity> other) { Switch(performer, other, false); }

void CActionRegister::Switch(const CHandle<CEntity>& performer, const CHandle<CEntity>& other, bool on) const
{
    CEntity* self = performer.Get();
    // A performer whose handle no longer resolves has nothing left to switch.
    if (!self)
        return;
    const auto& def = DefOf<CActionDefRegister>(*this);
    switch (def.registerType) {
    case REGISTER_RESURRECT:
        if (auto* inventory = ComponentOf<CComponentInventory>(*self, COMPONENT_INVENTORY)) {
            // Keyed by the other entity: the removal has to be given the handle that was added.
            if (on)
                inventory->AddResurrectSource(other);
            else
                inventory->RemoveResurrectSource(other);
        }
        break;
    case REGISTER_BERSERKER:
        if (auto* health = ComponentOf<CComponentTakeDamage>(*self, COMPONENT_TAKE_DAMAGE))
            health->SetBerserker(on, on ? 1.0f : 0.0f);
        break;
    case REGISTER_SPAWN_ON_KILL:
        if (auto* shoot = ComponentOf<CComponentShoot>(*self, COMPONENT_SHOOT)) {
            if (on)
                shoot->AddSpawnOnKillArchetype(def.param);
            else
                shoot->RemoveSpawnOnKillArchetype(def.param);
        }
        break;
    case REGISTER_STEADY_SHOT:
        if (auto* shoot = ComponentOf<CComponentShoot>(*self, COMPONENT_SHOOT))
            shoot->SetSteadyShot(on, on ? 2.0f : 0.0f);
        break;
    case REGISTER_TAVORAK:
        // The frenzy runs out by itself.
        if (auto* frenzy = ComponentOf<CComponentTavorak>(*self, COMPONENT_TAVORAK); frenzy && on)
            frenzy->Activate();
        break;
    case REGISTER_THORNS:
        if (auto* health = ComponentOf<CComponentTakeDamage>(*self, COMPONENT_TAKE_DAMAGE))
            health->SetThorns(on);
        break;
    case REGISTER_EXTRA_LIFE:
        // Stop leaves the life in place, and a second Perform adds another one.
        if (auto* health = ComponentOf<CComponentTakeDamage>(*self, COMPONENT_TAKE_DAMAGE); health && on)
            health->AddExtraLife();
        break;
    case REGISTER_REVEAL_MINIMAP: {
        const CWorld* world = WorldOf(self);
        // An ownerless performer's 255 reaches every client, as wanted here.
        if (IServer* server = world ? world->GetServer() : nullptr) {
            // One byte: 1 at Perform, 0 at Stop.
            const std::uint8_t payload = on ? 1 : 0;
            server->SendLogicCommand(self->GetOwnerPlayerIndex(), CActionDefRegister::kCommandRevealMinimap,
                                     &payload, 1);
        }
        break;
    }
    // REGISTER_NONE lands here, so an unknown REGISTER_TYPE can load but does nothing.
    default:
        break;
    }
}
