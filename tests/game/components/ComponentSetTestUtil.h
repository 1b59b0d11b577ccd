#pragma once
// Recording definition and component classes for the set and compound tests:
// every call a set can pass on is written to the shared log as
// "<call> <type>[ <arguments>]", so that a test reads which types were reached
// and in what order.

#include "core/math/Vector3.h"
#include "game/components/ComponentDefSet.h"
#include "game/components/ComponentParams.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/EntityEvent.h"
#include "tests/game/components/ComponentTestUtil.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

class CBitReader;
struct SNetEntityState;
struct SNetOwnerEntry;
struct SNetPlayerBlock;
struct SPhysicContactEx;

namespace ComponentTest {

inline void Record(const std::string& call, EComponentType type, const std::string& args = "")
{
    Log().push_back(call + " " + std::to_string(type) + (args.empty() ? "" : " " + args));
}

// The types that received the call, in order.
inline std::vector<int> Reached(const std::string& call)
{
    std::vector<int> types;
    const std::string prefix = call + " ";
    for (const std::string& entry : Log()) {
        if (entry.compare(0, prefix.size(), prefix) == 0)
            types.push_back(std::stoi(entry.substr(prefix.size())));
    }
    return types;
}

// The entries of the call, whole.
inline std::vector<std::string> Entries(const std::string& call)
{
    std::vector<std::string> entries;
    const std::string prefix = call + " ";
    for (const std::string& entry : Log()) {
        if (entry.compare(0, prefix.size(), prefix) == 0)
            entries.push_back(entry);
    }
    return entries;
}

// The records and the reader are only passed through by sets and compounds,
// never read: the recording components take them by reference and log.
template <typename T> T& Opaque()
{
    alignas(std::max_align_t) static unsigned char storage[256] = {};
    return *reinterpret_cast<T*>(storage);
}

// A test definition that also logs its counts and resources by type, and
// reads from PARAMS which parts it has, whether it changed on disk and
// whether its acquisition fails.
class CRecordingDef : public CTestDef {
public:
    CRecordingDef(CArchetypeManager* manager, EComponentType type, EComponentType baseType)
        : CTestDef(manager, type, baseType)
    {
    }

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override
    {
        const bool ok = CTestDef::Load(params, archetypeName);
        clientPart = params.GetBool("CLIENT_PART", false);
        serverPart = params.GetBool("SERVER_PART", true);
        changedOnDisk = params.GetBool("CHANGED_ON_DISK", false);
        failAcquire = params.GetBool("FAIL_ACQUIRE", false);
        return ok;
    }
    std::int32_t Release() override
    {
        Record("Release", GetType());
        return CTestDef::Release();
    }
    bool HasClientPart() const override { return clientPart; }
    bool HasServerPart() const override { return serverPart; }
    bool HasChangedOnDisk() const override { return changedOnDisk; }
    bool AcquireResources() override
    {
        Record("AcquireResources", GetType());
        return CTestDef::AcquireResources() && !failAcquire;
    }
    void ReleaseResources() override
    {
        Record("ReleaseResources", GetType());
        CTestDef::ReleaseResources();
    }

    bool clientPart = false;
    bool serverPart = true;
    bool changedOnDisk = false;
    bool failAcquire = false;
};

template <EComponentType Type, EComponentType Base = Type>
IComponentDef* MakeRecordingDef(CArchetypeManager* manager)
{
    return new CRecordingDef(manager, Type, Base);
}

// A test component that logs every call a set or a compound passes on.
class CRecordingComponent : public CTestComponent {
public:
    CRecordingComponent(CEntity* entity, const IComponentDef* def) : CTestComponent(entity, def) {}
    ~CRecordingComponent() override { Record("Destroyed", CTestComponent::GetType()); }

    // Types whose PostInit fails.
    static std::set<int>& FailPostInit()
    {
        static std::set<int> types;
        return types;
    }
    // Run at the start of every Update, before it is logged.
    static std::function<void(IComponent&)>& UpdateHook()
    {
        static std::function<void(IComponent&)> hook;
        return hook;
    }

    // A component base type other than its definition's, as the compound
    // usable's component files under USABLE while its definition does not.
    EComponentType GetBaseType() const override
    {
        return baseOverride != COMPONENT_NULL ? baseOverride : CTestComponent::GetBaseType();
    }
    bool Init() override
    {
        const bool ok = CTestComponent::Init();
        Record("Init", GetType());
        return ok;
    }
    bool PostInit() override
    {
        const bool ok = CTestComponent::PostInit() && !FailPostInit().contains(GetType());
        Record("PostInit", GetType());
        return ok;
    }
    void ApplyParamsFromMap(const CComponentParamsMap& params) override
    {
        Record("ApplyParamsFromMap", GetType());
        CTestComponent::ApplyParamsFromMap(params);
    }

    void Update(float dt) override
    {
        if (UpdateHook())
            UpdateHook()(*this);
        Record("Update", GetType(), Text(dt));
    }
    void UpdateExtrapolate(std::int32_t ticksBack, float dt) override
    {
        Record("UpdateExtrapolate", GetType(), Text(ticksBack, dt));
    }
    void DebugDraw(IDbgDraw&) override { Record("DebugDraw", GetType()); }
    void OnActiveChanged(bool active, float delay) override
    {
        Record("OnActiveChanged", GetType(), Text(active, delay));
    }
    void OnPositionChanged(const CVector3& position) override
    {
        Record("OnPositionChanged", GetType(), Text(position.x, position.y, position.z));
        CTestComponent::OnPositionChanged(position);
    }
    void OnTeleported(const CVector3& position) override
    {
        Record("OnTeleported", GetType(), Text(position.x, position.y, position.z));
        CTestComponent::OnTeleported(position);
    }
    void OnYawChanged(float yaw) override { Record("OnYawChanged", GetType(), Text(yaw)); }
    void OnTeamChanged(std::uint8_t oldTeam, std::uint8_t newTeam) override
    {
        Record("OnTeamChanged", GetType(), Text(int(oldTeam), int(newTeam)));
    }
    void OnCollision(const SPhysicContactEx&) override { Record("OnCollision", GetType()); }
    void ClearFrameState() override { Record("ClearFrameState", GetType()); }
    void OnDestroyed(bool withEffects) override { Record("OnDestroyed", GetType(), Text(withEffects)); }
    void SetEnabled(bool on) override
    {
        Record("SetEnabled", GetType(), Text(on));
        CTestComponent::SetEnabled(on);
    }
    void WriteSnapshot(SNetEntityState&) override { Record("WriteSnapshot", GetType()); }
    void WriteSpawnData(SNetPlayerBlock&) override { Record("WriteSpawnData", GetType()); }
    void WriteOwnerData(SNetOwnerEntry&) override { Record("WriteOwnerData", GetType()); }
    void OnEntityEntered(const CHandle<CEntity>&) override { Record("OnEntityEntered", GetType()); }
    void OnEntityLeft(const CHandle<CEntity>&) override { Record("OnEntityLeft", GetType()); }
    void HandleEntityEvent(const SEntityEvent& event) override
    {
        Record("HandleEntityEvent", GetType(), Text(int(event.type)));
    }
    void OnEvadeChanged(bool evading) override { Record("OnEvadeChanged", GetType(), Text(evading)); }
    void OnNetworkTick() override { Record("OnNetworkTick", GetType()); }
    void HandleMessage(std::int32_t command, std::uint8_t playerIndex, CBitReader&) override
    {
        Record("HandleMessage", GetType(), Text(command, int(playerIndex)));
    }

    EComponentType baseOverride = COMPONENT_NULL;

private:
    template <typename... Args> static std::string Text(const Args&... args)
    {
        std::ostringstream out;
        const char* separator = "";
        ((out << separator << args, separator = ","), ...);
        return out.str();
    }
};

inline IComponent* MakeRecordingComponent(CEntity* entity, const IComponentDef* def)
{
    return new CRecordingComponent(entity, def);
}

template <EComponentType Base> IComponent* MakeRecordingComponentUnder(CEntity* entity, const IComponentDef* def)
{
    auto* component = new CRecordingComponent(entity, def);
    component->baseOverride = Base;
    return component;
}

// "{ *COMPONENT "<key>" *PARAMS { <params> } }" for each entry "<key>" or
// "<key>:<params>", inside a block of the given name; an empty key writes no
// COMPONENT.
inline std::string ComponentsBlock(const std::string& name, const std::vector<std::string>& entries)
{
    std::string text = "*" + name + "\n{\n";
    for (const std::string& entry : entries) {
        const std::size_t colon = entry.find(':');
        const std::string key = entry.substr(0, colon);
        text += "{\n";
        if (!key.empty())
            text += "*COMPONENT \"" + key + "\"\n";
        if (colon != std::string::npos)
            text += "*PARAMS\n{\n" + entry.substr(colon + 1) + "\n}\n";
        text += "}\n";
    }
    return text + "}\n";
}

// Registrations of test classes for a test's length; each type once.
class CScopedClasses {
public:
    // Last first: a type registered twice gets its first constructor back.
    ~CScopedClasses()
    {
        while (!components.empty())
            components.pop_back();
        while (!defs.empty())
            defs.pop_back();
    }
    void Def(EComponentType type, FComponentDefConstructor constructor)
    {
        defs.push_back(std::make_unique<CScopedDefClass>(type, constructor));
    }
    void Component(EComponentType type, FComponentConstructor constructor)
    {
        components.push_back(std::make_unique<CScopedComponentClass>(type, constructor));
    }

private:
    std::vector<std::unique_ptr<CScopedDefClass>> defs;
    std::vector<std::unique_ptr<CScopedComponentClass>> components;
};

// A definition set loaded from a COMPONENTS block of the entries.
inline std::unique_ptr<CComponentDefSet> LoadDefSet(CArchetypeManager* manager, const std::vector<std::string>& entries,
                                                    bool expectOk = true,
                                                    EComponentType requiredBase = COMPONENT_NULL)
{
    auto set = std::make_unique<CComponentDefSet>(requiredBase);
    const DefinitionBlock::CDefNodeRef root = ParseBlock(ComponentsBlock("COMPONENTS", entries));
    EXPECT_EQ(set->Load(manager, root.GetChild("COMPONENTS"), "CRATE"), expectOk);
    return set;
}

// The types of the set's definitions, in its order.
inline std::vector<int> DefTypes(const CComponentDefSet& set)
{
    std::vector<int> types;
    for (const IComponentDef* def : set.GetDefs())
        types.push_back(def->GetType());
    return types;
}

} // namespace ComponentTest
