#pragma once
// The client components of one client entity, or of one compound client
// component: one per definition with a client part, created in the
// definitions' order, found by type, and driven as one component. Every
// forwarding operation walks the components first to last, initialised or
// not, with no early exit.

#include "game/components/ClientComponentRunInterface.h"
#include "game/components/ComponentType.h"

#include <cstdint>
#include <map>
#include <vector>

class CClientEntity;
class CComponentDefSet;

class CClientComponentSet : public IClientComponentRunInterface {
public:
    // Neither is owned; the definitions outlive the set.
    CClientComponentSet(CClientEntity* owner, const CComponentDefSet* definitions)
        : owner(owner), definitions(definitions)
    {
    }
    CClientComponentSet(const CClientComponentSet&) = delete;
    CClientComponentSet& operator=(const CClientComponentSet&) = delete;

    void ApplyInput(float dt, const SPlayerInput& input) override;
    void UpdateExtrapolate(float dt) override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;
    void RenderAlways(bool rogueLike) override;
    void RenderLocalPlayer(bool rogueLike) override;
    void DebugDraw() override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;
    void ApplyServerState(const SNetPlayerBlock& player, const SNetEntityState& state) override;
    void SetPlayerName(const char16_t* name, bool isLocalPlayer) override;
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader) override;
    void OnDeath() override;
    void OnDestroyed(bool withEffects) override;
    void OnEntityContact(const CHandle<CClientEntity>& other) override;
    void OnLevelLoaded() override;
    // The component of the wanted type; failing that, what the component of
    // the container type finds (a compound looks in its own set).
    const IClientComponent* FindComponent(EComponentType containerType, EComponentType wantedType) const override;
    IClientComponent* FindComponent(EComponentType containerType, EComponentType wantedType) override;

    virtual ~CClientComponentSet() { DestroyComponents(); }

    // OnHovered of the components in order until one answers true; whether one did.
    virtual bool AnyUnderCursor();

    // One component per definition with a client part; owner-only ones only
    // when the set is the local player's entity's. Inside a compound every
    // definition must be of the compound's family. A foreign definition, a
    // component that cannot be made or a repeated type ends creation with
    // false; the components made before stay for the owner to delete with
    // the set. False without definitions.
    bool InitComponents(std::uint32_t initValue, bool isLocalPlayer);
    // Stops at the first PostInit that fails.
    bool PostInitComponents(std::uint32_t initValue);

    // The seven most used types answer from their own pointers, the others
    // from the map; null when absent.
    IClientComponent* GetComponent(EComponentType type)
    {
        // The components are the set's own, never const.
        return const_cast<IClientComponent*>(static_cast<const CClientComponentSet&>(*this).GetComponent(type));
    }
    const IClientComponent* GetComponent(EComponentType type) const
    {
        switch (type) {
        case COMPONENT_PHYSIC: return physic;
        case COMPONENT_ANIMATION: return animation;
        case COMPONENT_VISUALIZATION: return visualization;
        case COMPONENT_LIFE_TIME: return lifeTime;
        case COMPONENT_AUDIO: return audio;
        case COMPONENT_PLAYER_GUI: return playerGUI;
        case COMPONENT_PICKUP: return pickup;
        default: return FindInMap(type);
        }
    }

    // Last to first; each is unfiled before it is deleted.
    void DestroyComponents();

    CClientEntity* GetOwner() const { return owner; }
    const CComponentDefSet* GetDefinitions() const { return definitions; }
    // In creation order.
    const std::vector<IClientComponent*>& GetComponents() const { return components; }

private:
    const IClientComponent* FindInMap(EComponentType type) const;
    // The fast pointer of the type, or null for the other types.
    IClientComponent** FastSlot(EComponentType type);

    CClientEntity* owner;                  // not owned
    const CComponentDefSet* definitions;   // not owned
    std::map<EComponentType, IClientComponent*> componentsByType;
    std::vector<IClientComponent*> components; // owned

    IClientComponent* physic = nullptr;
    IClientComponent* animation = nullptr;
    IClientComponent* visualization = nullptr;
    IClientComponent* lifeTime = nullptr;
    IClientComponent* audio = nullptr;
    IClientComponent* playerGUI = nullptr;
    IClientComponent* pickup = nullptr;
};
