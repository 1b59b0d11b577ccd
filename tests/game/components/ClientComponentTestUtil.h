#pragma once
// Recording client components for the client set and compound tests: every
// call is written to the shared log as "<call> <type>[ <arguments>]". Their
// definitions are the recording definitions, which read from PARAMS whether
// they have a client part; OWNER_ONLY, FAIL_INIT, FAIL_POST_INIT and HOVERED
// are read here.

#include "game/components/ClientComponent.h"
#include "game/components/ClientComponentFactory.h"
#include "game/components/ComponentDefFactory.h"
#include "tests/game/components/ComponentSetTestUtil.h"

#include <memory>
#include <string>
#include <vector>

namespace ClientComponentTest {

using ComponentTest::Record;

// A recording definition that may also be owner-only, fail its component's
// Init or PostInit, or make its component answer true under the cursor.
class CClientRecordingDef : public ComponentTest::CRecordingDef {
public:
    using CRecordingDef::CRecordingDef;

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override
    {
        const bool ok = CRecordingDef::Load(params, archetypeName);
        ownerOnly = params.GetBool("OWNER_ONLY", false);
        failPostInit = params.GetBool("FAIL_POST_INIT", false);
        hovered = params.GetBool("HOVERED", false);
        return ok;
    }
    bool IsOwnerOnly() const override { return ownerOnly; }

    bool ownerOnly = false;
    bool failPostInit = false;
    bool hovered = false;
};

template <EComponentType Type, EComponentType Base = Type> IComponentDef* MakeClientDef(CArchetypeManager* manager)
{
    return new CClientRecordingDef(manager, Type, Base);
}

class CRecordingClientComponent : public IClientComponent {
public:
    CRecordingClientComponent(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CRecordingClientComponent() override
    {
        CRecordingClientComponent::Deinit();
        Record("Destroyed", GetType());
    }

    // A type of its own in place of its definition's, so that two
    // definitions can make components of one type.
    EComponentType typeOverride = COMPONENT_NULL;

    EComponentType GetType() const override
    {
        return typeOverride != COMPONENT_NULL ? typeOverride : GetDef()->GetType();
    }
    EComponentType GetBaseType() const override { return GetDef()->GetBaseType(); }
    bool Init(std::uint32_t initValue) override
    {
        const bool ok = IClientComponent::Init(initValue) && !(Def() && Def()->failInit);
        Record("Init", GetType(), std::to_string(initValue));
        SetInitialised(ok);
        return ok;
    }
    bool PostInit(std::uint32_t initValue) override
    {
        Record("PostInit", GetType(), std::to_string(initValue));
        return IClientComponent::PostInit(initValue) && !(Def() && Def()->failPostInit);
    }
    void Deinit() override
    {
        Record("Deinit", GetType());
        IClientComponent::Deinit();
    }

    void ApplyInput(float, const SPlayerInput&) override { Record("ApplyInput", GetType()); }
    void UpdateExtrapolate(float dt) override { Record("UpdateExtrapolate", GetType(), Text(dt)); }
    void Update(float dt) override { Record("Update", GetType(), Text(dt)); }
    void UpdateVisuals(float dt, float alpha) override
    {
        Record("UpdateVisuals", GetType(), Text(dt) + "," + Text(alpha));
    }
    void Render(bool rogueLike) override { Record("Render", GetType(), Text(rogueLike)); }
    void RenderAlways(bool rogueLike) override { Record("RenderAlways", GetType(), Text(rogueLike)); }
    void RenderLocalPlayer(bool rogueLike) override { Record("RenderLocalPlayer", GetType(), Text(rogueLike)); }
    void DebugDraw() override { Record("DebugDraw", GetType()); }
    void ApplySnapshot(const SNetEntityState&, const SNetEntityState&, bool teleported) override
    {
        Record("ApplySnapshot", GetType(), Text(teleported));
    }
    void ApplyServerState(const SNetPlayerBlock&, const SNetEntityState&) override
    {
        Record("ApplyServerState", GetType());
    }
    void SetPlayerName(const char16_t* name, bool isLocalPlayer) override
    {
        Record("SetPlayerName", GetType(), std::to_string(name ? name[0] : 0) + "," + Text(isLocalPlayer));
    }
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader&) override
    {
        Record("ProcessOnlineCommand", GetType(), std::to_string(commandId));
    }
    void OnDeath() override { Record("OnDeath", GetType()); }
    void OnDestroyed(bool withEffects) override { Record("OnDestroyed", GetType(), Text(withEffects)); }
    void OnEntityContact(const CHandle<CClientEntity>&) override { Record("OnEntityContact", GetType()); }
    void OnLevelLoaded() override { Record("OnLevelLoaded", GetType()); }
    bool OnHovered() override
    {
        Record("OnHovered", GetType());
        return Def() && Def()->hovered;
    }

private:
    // Null for the game's own definitions.
    const CClientRecordingDef* Def() const { return dynamic_cast<const CClientRecordingDef*>(GetDef()); }
    static std::string Text(float value) { return std::to_string(value).substr(0, 4); }
    static std::string Text(bool value) { return value ? "1" : "0"; }
};

inline IClientComponent* MakeRecordingClient(CClientEntity* owner, const IComponentDef* def)
{
    return new CRecordingClientComponent(owner, def);
}

template <EComponentType Type> IClientComponent* MakeRecordingClientAs(CClientEntity* owner, const IComponentDef* def)
{
    auto* component = new CRecordingClientComponent(owner, def);
    component->typeOverride = Type;
    return component;
}

// Registers a client class for the test's length and puts back what was there.
class CScopedClientClass {
public:
    CScopedClientClass(EComponentType type, FClientComponentConstructor constructor)
        : type(type), previous(SetClientComponentConstructor(type, constructor))
    {
    }
    ~CScopedClientClass() { SetClientComponentConstructor(type, previous); }
    CScopedClientClass(const CScopedClientClass&) = delete;
    CScopedClientClass& operator=(const CScopedClientClass&) = delete;

private:
    EComponentType type;
    FClientComponentConstructor previous;
};

// Definition and client classes registered together for a test's length.
class CScopedClientClasses {
public:
    template <EComponentType Type, EComponentType Base = Type> void Both()
    {
        defs.Def(Type, &MakeClientDef<Type, Base>);
        Client(Type, &MakeRecordingClient);
    }
    void Def(EComponentType type, FComponentDefConstructor constructor) { defs.Def(type, constructor); }
    void Client(EComponentType type, FClientComponentConstructor constructor)
    {
        clients.push_back(std::make_unique<CScopedClientClass>(type, constructor));
    }

private:
    ComponentTest::CScopedClasses defs;
    std::vector<std::unique_ptr<CScopedClientClass>> clients;
};

} // namespace ClientComponentTest
