#pragma once
// A headless server world for tests: a scratch copy of the test data root, a
// world built by its own Init on Bullet, a recording server behind it, and
// test classes of the components the entities call. The components log each
// call as the recording components of the set tests do ("<call> <type>"), so
// that ComponentTest::Reached and Entries read them.

#include "game/components/combat/ComponentNavigation.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/rules/ComponentBuffs.h"
#include "game/session/GameSettings.h"
#include "game/session/Server.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/world/Handle.h"
#include "tests/game/components/ComponentSetTestUtil.h"
#include "tests/game/world/ArchetypeTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

class CPhysicBody;

namespace TestSupport {

// Records the destroyed-entity notices and answers the id-reuse test from a
// set of ids that some client still holds.
class CRecordingWorldServer : public IServer {
public:
    bool SendLogicCommand(std::uint8_t, std::uint16_t, const void*, std::uint32_t) override { return false; }
    bool SendLogicCommandToOwner(std::uint8_t, std::uint16_t, const void*, std::uint32_t) override { return false; }
    bool SendLogicCommandChannel2(std::uint8_t, std::uint16_t, const void*, std::uint32_t) override { return false; }
    bool SendMessageToClients(std::uint8_t, std::uint8_t, const void*, std::uint32_t) override { return false; }
    void SendChatToClients(std::uint8_t, std::uint8_t, const char*, std::uint8_t) override {}
    void SendWideChatToClients(std::uint8_t, std::uint8_t, const char16_t*, std::uint8_t) override {}
    int GetClientCount() const override { return 0; }
    int CountConnectedClients() const override { return 0; }
    // Every slot has the same round trip.
    std::uint32_t GetClientLatency(std::uint8_t) const override { return latency; }
    IServerClient* GetClient(std::uint8_t) override { return nullptr; }
    void NotifyEntityDestroyed(std::uint16_t id, bool notify) override { destroyed.emplace_back(id, notify); }
    bool IsIdReusable(std::uint16_t id) const override
    {
        ++reuseQuestions;
        return !held.contains(id);
    }
    void SetLevelToLoad(const CLevelInfo*) override {}
    void BeginMapChange() override {}
    void SendRunMapToClients(bool advance) override { runMapsSent.push_back(advance); }
    const SGameSettings& GetGameSettings() const override { return settings; }

    std::vector<std::pair<std::uint16_t, bool>> destroyed;
    std::set<std::uint16_t> held;
    std::vector<bool> runMapsSent;
    mutable int reuseQuestions = 0;
    std::uint32_t latency = 0;
    SGameSettings settings;
};

// A world whose level a test describes: zone logic and the places that are
// off the floor (x beyond a limit).
class CTestWorld : public CWorld {
public:
    bool HasZoneLogic() const override { return zoneLogic; }
    bool IsOffFloor(const CVector3& position) const override { return position.x > floorLimit; }
    // A test's own dungeon in place of the level holder's, when set.
    CRandomDungeon* GetRandomDungeon() const override { return dungeon ? dungeon : CWorld::GetRandomDungeon(); }
    void RaiseZoneEntered(std::int32_t zone) override
    {
        zonesEntered.push_back(zone);
        CWorld::RaiseZoneEntered(zone);
    }

    bool zoneLogic = false;
    float floorLimit = 1.0e30f;
    std::vector<std::int32_t> zonesEntered;
    CRandomDungeon* dungeon = nullptr;
};

// The logging overrides of the set tests' recording component, over one of
// the component classes the entity calls.
template <class Base> class CRecordingAs : public Base {
public:
    CRecordingAs(CEntity* entity, const IComponentDef* def) : Base(entity, def) {}
    ~CRecordingAs() override { ComponentTest::Record("Destroyed", Base::GetType()); }

    EComponentType GetBaseType() const override { return Base::GetDef()->GetBaseType(); }
    bool Init() override
    {
        const bool ok = Base::Init();
        ComponentTest::Record("Init", Base::GetType());
        const bool failInit = static_cast<const ComponentTest::CTestDef*>(Base::GetDef())->failInit;
        Base::SetInitialised(ok && !failInit);
        return ok && !failInit;
    }
    bool PostInit() override
    {
        const bool ok = Base::PostInit();
        ComponentTest::Record("PostInit", Base::GetType());
        return ok;
    }
    void ApplyParamsFromMap(const CComponentParamsMap& params) override
    {
        ComponentTest::Record("ApplyParamsFromMap", Base::GetType());
        Base::ApplyParamsFromMap(params);
    }
    void Update(float dt) override { ComponentTest::Record("Update", Base::GetType(), Text(dt)); }
    void DebugDraw(IDbgDraw&) override { ComponentTest::Record("DebugDraw", Base::GetType()); }
    void OnActiveChanged(bool active, float delay) override
    {
        ComponentTest::Record("OnActiveChanged", Base::GetType(), Text(active, delay));
    }
    void OnPositionChanged(const CVector3& position) override
    {
        ComponentTest::Record("OnPositionChanged", Base::GetType(), Text(position.x, position.y, position.z));
    }
    void OnTeleported(const CVector3& position) override
    {
        ComponentTest::Record("OnTeleported", Base::GetType(), Text(position.x, position.y, position.z));
        OnPositionChanged(position);
    }
    void OnYawChanged(float yaw) override { ComponentTest::Record("OnYawChanged", Base::GetType(), Text(yaw)); }
    void OnTeamChanged(std::uint8_t oldTeam, std::uint8_t newTeam) override
    {
        ComponentTest::Record("OnTeamChanged", Base::GetType(), Text(int(oldTeam), int(newTeam)));
    }
    void OnCollision(const SPhysicContactEx&) override { ComponentTest::Record("OnCollision", Base::GetType()); }
    void ClearFrameState() override { ComponentTest::Record("ClearFrameState", Base::GetType()); }
    void OnDestroyed(bool withEffects) override
    {
        ComponentTest::Record("OnDestroyed", Base::GetType(), Text(withEffects));
    }
    void SetEnabled(bool on) override
    {
        ComponentTest::Record("SetEnabled", Base::GetType(), Text(on));
        Base::SetEnabled(on);
    }
    void HandleEntityEvent(const SEntityEvent& event) override;
    void OnEvadeChanged(bool evading) override
    {
        ComponentTest::Record("OnEvadeChanged", Base::GetType(), Text(evading));
    }
    void OnNetworkTick() override { ComponentTest::Record("OnNetworkTick", Base::GetType()); }
    void UpdateExtrapolate(std::int32_t ticksBack, float) override
    {
        ComponentTest::Record("UpdateExtrapolate", Base::GetType(), Text(ticksBack));
    }
    void HandleMessage(std::int32_t command, std::uint8_t playerIndex, CBitReader&) override
    {
        ComponentTest::Record("HandleMessage", Base::GetType(), Text(command, int(playerIndex)));
    }

protected:
    template <typename... Args> static std::string Text(const Args&... args)
    {
        std::ostringstream out;
        const char* separator = "";
        ((out << separator << args, separator = ","), ...);
        return out.str();
    }
};

template <class Base> void CRecordingAs<Base>::HandleEntityEvent(const SEntityEvent& event)
{
    ComponentTest::Record("HandleEntityEvent", Base::GetType(), Text(int(event.type), event.value));
}

// A physics component with a weightless sensor sphere (radius 0.5) in the
// world's physics world, when there is one; the body follows the entity.
class CTestPhysic : public CRecordingAs<CComponentPhysic> {
public:
    CTestPhysic(CEntity* entity, const IComponentDef* def) : CRecordingAs(entity, def) {}
    ~CTestPhysic() override;

    bool PostInit() override;
    void OnPositionChanged(const CVector3& position) override;
    // Kept here: the fixture's definitions give the component no body of its own.
    void SetLinearVelocity(const CVector3& velocity) override;
    CVector3 GetLinearVelocity() const override { return velocity; }
    void RestoreCollisions() override;
    void DisableCollisions() override;

    CPhysicBody* GetBody() const { return body; }
    // The last of RestoreCollisions and DisableCollisions.
    bool HasCollisions() const { return collisions; }

private:
    CPhysicBody* body = nullptr;
    CVector3 velocity;
    bool collisions = true;
};

// Health that also logs its resets ("ResetHealth <type>"); the fixture's
// definitions have no IGNORE_DAMAGE, so a test switches it here.
class CTestTakeDamage : public CRecordingAs<CComponentTakeDamage> {
public:
    CTestTakeDamage(CEntity* entity, const IComponentDef* def) : CRecordingAs(entity, def) {}
    void ResetHealth() override
    {
        ComponentTest::Record("ResetHealth", GetType());
        CComponentTakeDamage::ResetHealth();
    }
    bool IgnoresDamage() const override { return ignoresDamage || CComponentTakeDamage::IgnoresDamage(); }

    bool ignoresDamage = false;
};
using CTestNavigation = CRecordingAs<CComponentNavigation>;
using CTestBuffs = CRecordingAs<CComponentBuffs>;
// An inventory that takes a pickup when the test says so.
class CTestInventory : public CRecordingAs<CComponentInventory> {
public:
    CTestInventory(CEntity* entity, const IComponentDef* def) : CRecordingAs(entity, def) {}
    bool TryPickUp(const CHandle<CEntity>& item, std::int32_t* kind, std::int32_t* value) override
    {
        return takes || CComponentInventory::TryPickUp(item, kind, value);
    }
    bool takes = false;
};

using CTestPickup = CRecordingAs<CComponentPickup>;

template <class T> IComponent* MakeTestComponent(CEntity* entity, const IComponentDef* def)
{
    return new T(entity, def);
}

// Registers the components of every type the test data's archetypes name
// (ArchetypeWorld registers their definitions): the recording ones of the set
// tests, and the classes above for physics, health, navigation, buffs,
// inventory and pickup.
void RegisterWorldTestClasses(ComponentTest::CScopedClasses& classes);

class WorldFixture : public ArchetypeTest::ArchetypeWorld {
protected:
    // The world's own entities: one avatar per player slot, made by Init.
    static constexpr std::size_t kAvatars = 8;

    void SetUp() override;
    void TearDown() override;

    CEntityManager& Entities() { return *world.GetEntityManager(); }
    CHandle<CEntity> Spawn(const std::string& name, const CVector3& at = {}, const CHandle<CEntity>& parent = {},
                           bool attach = false, std::int32_t zone = -1);
    // One tick as the world runs it: the four passes and the flush.
    void Tick(float dt = 1.0f / 30.0f);

    CRecordingWorldServer server;
    CTestWorld world;
};

} // namespace TestSupport
