#pragma once
// The component of a compound: a component of family B that owns a set of
// sub-components made from its definition's sub-definitions, and passes most
// calls on to them after its own behaviour (Comp's). The yaw, the three
// network writes, the evade state and player commands are not passed on: the
// sub-components write nothing into the records sent to clients. Each
// sub-component is reached by its own set's enabled rule; whether the
// compound is reached at all is the enclosing set's business.

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentCompoundDef.h"
#include "game/components/ComponentSet.h"
#include "game/components/ComponentType.h"

#include <memory>
#include <new>

template <typename Def, typename Comp, EComponentType B, EComponentType C> class CComponentCompound : public Comp {
public:
    using CompoundDef = CComponentCompoundDef<Def, B, C>;

    CComponentCompound(CEntity* entity, const IComponentDef* def) : Comp(entity, def) {}
    ~CComponentCompound() override { CComponentCompound::Deinit(); }

    void Update(float dt) override
    {
        Comp::Update(dt);
        if (subComponents)
            subComponents->Update(dt);
    }
    void UpdateExtrapolate(std::int32_t ticksBack, float dt) override
    {
        Comp::UpdateExtrapolate(ticksBack, dt);
        if (subComponents)
            subComponents->UpdateExtrapolate(ticksBack, dt);
    }
    void DebugDraw(IDbgDraw& drawer) override
    {
        Comp::DebugDraw(drawer);
        if (subComponents)
            subComponents->DebugDraw(drawer);
    }
    void OnActiveChanged(bool active, float delay) override
    {
        Comp::OnActiveChanged(active, delay);
        if (subComponents)
            subComponents->OnActiveChanged(active, delay);
    }
    void OnPositionChanged(const CVector3& position) override
    {
        Comp::OnPositionChanged(position);
        if (subComponents)
            subComponents->OnPositionChanged(position);
    }
    // The base teleport moves the compound through its own OnPositionChanged,
    // which already reaches the sub-components; then they are teleported.
    void OnTeleported(const CVector3& position) override
    {
        IComponent::OnTeleported(position);
        if (subComponents)
            subComponents->OnTeleported(position);
    }
    void OnTeamChanged(std::uint8_t oldTeam, std::uint8_t newTeam) override
    {
        Comp::OnTeamChanged(oldTeam, newTeam);
        if (subComponents)
            subComponents->OnTeamChanged(oldTeam, newTeam);
    }
    void OnCollision(const SPhysicContactEx& contact) override
    {
        Comp::OnCollision(contact);
        if (subComponents)
            subComponents->OnCollision(contact);
    }
    void ClearFrameState() override
    {
        Comp::ClearFrameState();
        if (subComponents)
            subComponents->ClearFrameState();
    }
    void OnDestroyed(bool withEffects) override
    {
        Comp::OnDestroyed(withEffects);
        if (subComponents)
            subComponents->OnDestroyed(withEffects);
    }
    void SetEnabled(bool on) override
    {
        Comp::SetEnabled(on);
        if (subComponents)
            subComponents->SetEnabled(on);
    }
    // Itself for its own type, else one of its sub-components.
    const IComponent* FindComponent(EComponentType containerType, EComponentType wantedType) const override
    {
        if (wantedType == this->GetType())
            return this;
        return subComponents ? static_cast<const CComponentSet&>(*subComponents).FindComponent(containerType, wantedType)
                             : nullptr;
    }
    IComponent* FindComponent(EComponentType containerType, EComponentType wantedType) override
    {
        if (wantedType == this->GetType())
            return this;
        return subComponents ? subComponents->FindComponent(containerType, wantedType) : nullptr;
    }

    EComponentType GetType() const override { return C; }
    EComponentType GetBaseType() const override { return B; }

    // The family's Init, then one sub-component per sub-definition with a
    // server part; a sub-component that cannot be made fails the whole Init,
    // and the compound's deletion frees those made before it.
    bool Init() override
    {
        bool ok = Comp::Init();
        if (ok) {
            const auto* compoundDef = dynamic_cast<const CompoundDef*>(this->GetDef());
            const CComponentDefSet* subDefs = compoundDef ? compoundDef->GetSubDefs() : nullptr;
            subComponents.reset(subDefs ? new (std::nothrow) CComponentSet(this->GetEntity(), subDefs) : nullptr);
            ok = subComponents && subComponents->CreateComponents();
        }
        this->SetInitialised(ok);
        return ok;
    }
    bool PostInit() override { return Comp::PostInit() && subComponents && subComponents->PostInitComponents(); }
    void ApplyParamsFromMap(const CComponentParamsMap& params) override
    {
        IComponent::ApplyParamsFromMap(params);
        if (subComponents)
            subComponents->ApplyParamsFromMap(params);
    }
    // The sub-components go first, last made first.
    void Deinit() override
    {
        subComponents.reset();
        Comp::Deinit();
    }
    void OnEntityEntered(const CHandle<CEntity>& other) override
    {
        Comp::OnEntityEntered(other);
        if (subComponents)
            subComponents->OnEntityEntered(other);
    }
    void OnEntityLeft(const CHandle<CEntity>& other) override
    {
        Comp::OnEntityLeft(other);
        if (subComponents)
            subComponents->OnEntityLeft(other);
    }
    void HandleEntityEvent(const SEntityEvent& event) override
    {
        Comp::HandleEntityEvent(event);
        if (subComponents)
            subComponents->HandleEntityEvent(event);
    }
    void OnNetworkTick() override
    {
        Comp::OnNetworkTick();
        if (subComponents)
            subComponents->OnNetworkTick();
    }

    // Null until Init.
    CComponentSet* GetSubComponents() { return subComponents.get(); }
    const CComponentSet* GetSubComponents() const { return subComponents.get(); }

private:
    std::unique_ptr<CComponentSet> subComponents;
};
