#pragma once
// The per-entity calls a client entity makes on its client components: a set
// and a single client component answer the same calls, so a compound can hold
// a set where a component stands.

#include "game/components/ComponentType.h"

#include <cstdint>

class CBitReader;
class CClientEntity;
class IClientComponent;
struct SNetEntityState;
struct SNetPlayerBlock;
struct SPlayerInput;
template <typename T> class CHandle;

class IClientComponentRunInterface {
public:
    // One step of the local player's prediction replay.
    virtual void ApplyInput(float dt, const SPlayerInput& input) = 0;
    // While the entity predicts ahead.
    virtual void UpdateExtrapolate(float dt) = 0;
    virtual void Update(float dt) = 0;
    // Once per frame; alpha is the interpolation factor between steps.
    virtual void UpdateVisuals(float dt, float alpha) = 0;
    // The flag is the client world's rogue-like flag.
    virtual void Render(bool rogueLike) = 0;
    // Also for entities under the fog of war.
    virtual void RenderAlways(bool rogueLike) = 0;
    // Only on the local player's entity.
    virtual void RenderLocalPlayer(bool rogueLike) = 0;
    virtual void DebugDraw() = 0;
    // Teleported: the first state applied, or the alive, visible or teleport
    // bits changed, so nothing may blend from the previous state.
    virtual void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) = 0;
    // The local player's entity, reconciling with an acknowledged server state.
    virtual void ApplyServerState(const SNetPlayerBlock& player, const SNetEntityState& state) = 0;
    virtual void SetPlayerName(const char16_t* name, bool isLocalPlayer) = 0;
    virtual void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader) = 0;
    virtual void OnDeath() = 0;
    virtual void OnDestroyed(bool withEffects) = 0;
    virtual void OnEntityContact(const CHandle<CClientEntity>& other) = 0;
    virtual void OnLevelLoaded() = 0;
    // A component that may sit inside the container type's component.
    virtual const IClientComponent* FindComponent(EComponentType containerType, EComponentType wantedType) const = 0;
    virtual IClientComponent* FindComponent(EComponentType containerType, EComponentType wantedType) = 0;

protected:
    // Never destroyed through this interface.
    ~IClientComponentRunInterface() = default;
};
