#pragma once
// The client component of a compound: a component of family B that owns a
// set of sub-components made from its definition's sub-definitions, and
// passes most calls on to them after its own behaviour (Comp's). Input,
// prediction ahead and the under-cursor query stay with the compound itself:
// sub-components never receive them. Owner-only sub-definitions are never
// made inside a compound, even on the local player's own entity.

#include "game/components/ClientComponent.h"
#include "game/components/ClientComponentSet.h"
#include "game/components/ComponentCompoundDef.h"
#include "game/components/ComponentType.h"

#include <cstdint>
#include <memory>
#include <new>

template <typename Def, typename Comp, EComponentType B, EComponentType C> class CComponentCompoundClient
    : public Comp {
public:
    using CompoundDef = CComponentCompoundDef<Def, B, C>;

    CComponentCompoundClient(CClientEntity* owner, const IComponentDef* def) : Comp(owner, def) {}
    ~CComponentCompoundClient() override { CComponentCompoundClient::Deinit(); }

    void Update(float dt) override
    {
        Comp::Update(dt);
        if (subComponents)
            subComponents->Update(dt);
    }
    void UpdateVisuals(float dt, float alpha) override
    {
        Comp::UpdateVisuals(dt, alpha);
        if (subComponents)
            subComponents->UpdateVisuals(dt, alpha);
    }
    void Render(bool rogueLike) override
    {
        Comp::Render(rogueLike);
        if (subComponents)
            subComponents->Render(rogueLike);
    }
    void RenderAlways(bool rogueLike) override
    {
        Comp::RenderAlways(rogueLike);
        if (subComponents)
            subComponents->RenderAlways(rogueLike);
    }
    void RenderLocalPlayer(bool rogueLike) override
    {
        Comp::RenderLocalPlayer(rogueLike);
        if (subComponents)
            subComponents->RenderLocalPlayer(rogueLike);
    }
    void DebugDraw() override
    {
        Comp::DebugDraw();
        if (subComponents)
            subComponents->DebugDraw();
    }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        Comp::ApplySnapshot(state, previous, teleported);
        if (subComponents)
            subComponents->ApplySnapshot(state, previous, teleported);
    }
    void ApplyServerState(const SNetPlayerBlock& player, const SNetEntityState& state) override
    {
        Comp::ApplyServerState(player, state);
        if (subComponents)
            subComponents->ApplyServerState(player, state);
    }
    void SetPlayerName(const char16_t* name, bool isLocalPlayer) override
    {
        Comp::SetPlayerName(name, isLocalPlayer);
        if (subComponents)
            subComponents->SetPlayerName(name, isLocalPlayer);
    }
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader) override
    {
        Comp::ProcessOnlineCommand(commandId, reader);
        if (subComponents)
            subComponents->ProcessOnlineCommand(commandId, reader);
    }
    void OnDeath() override
    {
        Comp::OnDeath();
        if (subComponents)
            subComponents->OnDeath();
    }
    void OnDestroyed(bool withEffects) override
    {
        Comp::OnDestroyed(withEffects);
        if (subComponents)
            subComponents->OnDestroyed(withEffects);
    }
    void OnEntityContact(const CHandle<CClientEntity>& other) override
    {
        Comp::OnEntityContact(other);
        if (subComponents)
            subComponents->OnEntityContact(other);
    }
    void OnLevelLoaded() override
    {
        Comp::OnLevelLoaded();
        if (subComponents)
            subComponents->OnLevelLoaded();
    }
    // Itself for its own type, else one of its sub-components.
    const IClientComponent* FindComponent(EComponentType containerType, EComponentType wantedType) const override
    {
        if (wantedType == C)
            return this;
        return subComponents
                   ? static_cast<const CClientComponentSet&>(*subComponents).FindComponent(containerType, wantedType)
                   : nullptr;
    }
    IClientComponent* FindComponent(EComponentType containerType, EComponentType wantedType) override
    {
        if (wantedType == C)
            return this;
        return subComponents ? subComponents->FindComponent(containerType, wantedType) : nullptr;
    }

    EComponentType GetType() const override { return C; }
    EComponentType GetBaseType() const override { return B; }

    // The family's Init, then the sub-component set; a sub-component that
    // cannot be made fails the whole Init, and the compound's deletion frees
    // the set with what it made.
    bool Init(std::uint32_t initValue) override
    {
        bool ok = Comp::Init(initValue);
        if (ok) {
            const auto* compoundDef = dynamic_cast<const CompoundDef*>(this->GetDef());
            const CComponentDefSet* subDefs = compoundDef ? compoundDef->GetSubDefs() : nullptr;
            subComponents.reset(subDefs ? new (std::nothrow) CClientComponentSet(this->GetOwner(), subDefs) : nullptr);
            ok = subComponents && subComponents->InitComponents(initValue, false);
        }
        this->SetInitialised(ok);
        return ok;
    }
    bool PostInit(std::uint32_t initValue) override
    {
        const bool own = Comp::PostInit(initValue);
        return subComponents && subComponents->PostInitComponents(initValue) && own;
    }
    // The sub-components go first, last made first.
    void Deinit() override
    {
        subComponents.reset();
        Comp::Deinit();
    }

    // Null until Init.
    CClientComponentSet* GetSubComponents() { return subComponents.get(); }
    const CClientComponentSet* GetSubComponents() const { return subComponents.get(); }

private:
    std::unique_ptr<CClientComponentSet> subComponents;
};
