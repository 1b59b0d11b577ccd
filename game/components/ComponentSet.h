#pragma once
// The server components of one entity, or of one compound component: one per
// definition with a server part, created in the definitions' order, found by
// key type, and driven as one component. Every forwarding operation walks the
// components first to last; where only enabled components are reached, a
// component's enabled state is read at the moment the walk reaches it.

#include "game/components/ComponentRunInterface.h"
#include "game/components/ComponentType.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <utility>
#include <vector>

class CBitReader;
class CComponentDefSet;
class CComponentParamsMap;
class CEntity;
class IComponent;
struct SEntityEvent;

class CComponentSet : public IComponentRunInterface {
public:
    // Neither is owned; the definitions outlive the set.
    CComponentSet(CEntity* owner, const CComponentDefSet* definitions) : owner(owner), definitions(definitions) {}
    CComponentSet(const CComponentSet&) = delete;
    CComponentSet& operator=(const CComponentSet&) = delete;

    // Reached by enabled components only: Update, UpdateExtrapolate,
    // DebugDraw, OnCollision, OnDestroyed, OnNetworkTick, OnEntityEntered,
    // OnEntityLeft and HandleEntityEvent. Every other call reaches all.
    void Update(float dt) override;
    void UpdateExtrapolate(std::int32_t ticksBack, float dt) override;
    void DebugDraw(IDbgDraw& drawer) override;
    void OnActiveChanged(bool active, float delay) override;
    void OnPositionChanged(const CVector3& position) override;
    void OnTeleported(const CVector3& position) override;
    void OnYawChanged(float yaw) override;
    void OnTeamChanged(std::uint8_t oldTeam, std::uint8_t newTeam) override;
    void OnCollision(const SPhysicContactEx& contact) override;
    void ClearFrameState() override;
    void OnDestroyed(bool withEffects) override;
    void SetEnabled(bool on) override;
    void WriteSnapshot(SNetEntityState& state) override;
    void WriteSpawnData(SNetPlayerBlock& block) override;
    void WriteOwnerData(SNetOwnerEntry& entry) override;
    // The component under the wanted type; failing that, what the one under
    // the container type finds (a compound looks in its own set).
    const IComponent* FindComponent(EComponentType containerType, EComponentType wantedType) const override;
    IComponent* FindComponent(EComponentType containerType, EComponentType wantedType) override;

    virtual ~CComponentSet() { DestroyComponents(); }

    virtual void OnEvadeChanged(bool evading);
    // SetEnabled (on) on every component; switching on leaves those whose
    // definitions say DISABLE_ON_INIT off.
    virtual void EnableAllHonouringInit(bool on);
    virtual void OnNetworkTick();
    virtual void HandleMessage(std::int32_t command, std::uint8_t playerIndex, CBitReader& reader);
    virtual void OnEntityEntered(const CHandle<CEntity>& other);
    virtual void OnEntityLeft(const CHandle<CEntity>& other);
    virtual void HandleEntityEvent(const SEntityEvent& event);

    // One component per definition with a server part. A definition of a
    // foreign family, a component that cannot be made or a repeated key ends
    // creation with false; the components made before stay for the owner to
    // delete with the set. False without definitions.
    bool CreateComponents();
    // Every component, enabled or not.
    void ApplyParamsFromMap(const CComponentParamsMap& params);
    // Stops at the first PostInit that fails.
    bool PostInitComponents();

    // The nine most used types answer from their own pointers, the others
    // from the short list of keys; null when absent.
    // Inline, so that a caller naming a direct type reads the pointer.
    IComponent* GetComponent(EComponentType key)
    {
        // The components are the set's own, never const.
        return const_cast<IComponent*>(GetComponentConst(key));
    }
    const IComponent* GetComponentConst(EComponentType key) const
    {
        switch (key) {
        case COMPONENT_PHYSIC: return physic;
        case COMPONENT_ANIMATION: return animation;
        case COMPONENT_STATS: return stats;
        case COMPONENT_TAKE_DAMAGE: return takeDamage;
        case COMPONENT_DAMAGE: return damage;
        case COMPONENT_INVENTORY: return inventory;
        case COMPONENT_PICKUP: return pickup;
        case COMPONENT_SHOOT: return shoot;
        case COMPONENT_OFFSCREEN_ARROW: return offscreenArrow;
        default: return FindInMap(key);
        }
    }
    // Nothing when there is no component under the key.
    void SetComponentEnabled(EComponentType key, bool on);

    // Last to first; each is unfiled before it is deleted.
    void DestroyComponents();

    CEntity* GetOwner() const { return owner; }
    const CComponentDefSet* GetDefinitions() const { return definitions; }
    // In creation order.
    const std::vector<IComponent*>& GetComponents() const { return components; }

private:
    // The type a component is filed under: its base type in a set made from
    // a top-level definition set, its own type otherwise.
    EComponentType KeyOf(const IComponent& component) const;
    const IComponent* FindInMap(EComponentType key) const;
    IComponent* FindFiled(EComponentType key) const;
    // The direct pointer of the key, or null for the other types.
    IComponent** DirectSlot(EComponentType key);

    CEntity* owner;                        // not owned
    const CComponentDefSet* definitions;   // not owned
    // Every component under its key, in creation order: a set holds a dozen
    // or so, which a walk of one array finds sooner than a tree.
    std::vector<std::pair<EComponentType, IComponent*>> componentsByKey;
    std::vector<IComponent*> components;   // owned

    IComponent* physic = nullptr;
    IComponent* animation = nullptr;
    IComponent* stats = nullptr;
    IComponent* takeDamage = nullptr;
    IComponent* damage = nullptr;
    IComponent* inventory = nullptr;
    IComponent* pickup = nullptr;
    IComponent* shoot = nullptr;
    IComponent* offscreenArrow = nullptr;
};
