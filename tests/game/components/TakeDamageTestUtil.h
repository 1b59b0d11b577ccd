#pragma once
// A headless server world with the game's own physics, stats, health and
// damage classes, a real server with four joined slots behind it, and a probe
// in every damage test archetype (as its ANIMATION) that records the entity
// events it receives. The world's events are recorded whole.

#include "game/components/ComponentDefFactory.h"
#include "game/components/ComponentFactory.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentDamage.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/session/GameSettings.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/WorldEvent.h"
#include "tests/support/ServerRecorder.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace DamageTest {

struct SSeenEvent {
    std::uint16_t entity = 0; // who received it
    std::int32_t type = 0;
    std::int32_t value = 0;
    std::uint16_t source = 0xFFFF; // first entity, 0xFFFF for none
    std::uint16_t other = 0xFFFF;
};

inline std::vector<SSeenEvent>& SeenEvents()
{
    static std::vector<SSeenEvent> seen;
    return seen;
}

class CEventProbe : public IComponent {
public:
    CEventProbe(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_ANIMATION; }
    void HandleEntityEvent(const SEntityEvent& event) override
    {
        const CEntity* source = event.source.Get();
        const CEntity* other = event.other.Get();
        SeenEvents().push_back({GetEntity()->GetId(), event.type, event.value,
                                source ? source->GetId() : std::uint16_t(0xFFFF),
                                other ? other->GetId() : std::uint16_t(0xFFFF)});
    }
};

inline IComponent* MakeProbe(CEntity* entity, const IComponentDef* def) { return new CEventProbe(entity, def); }

// Every entity made while a test runs, in creation order: a probe in place of
// ANIMATION that also logs its entity at Init, so that shots can be told apart.
inline std::vector<CHandle<CEntity>>& SpawnLog()
{
    static std::vector<CHandle<CEntity>> log;
    return log;
}

class CSpawnProbe : public CEventProbe {
public:
    CSpawnProbe(CEntity* entity, const IComponentDef* def) : CEventProbe(entity, def) {}
    bool Init() override
    {
        const bool ok = CEventProbe::Init();
        SpawnLog().push_back(GetEntity()->GetHandle());
        return ok;
    }
};

inline IComponent* MakeSpawnProbe(CEntity* entity, const IComponentDef* def) { return new CSpawnProbe(entity, def); }

class CEventWorld : public CWorld {
public:
    // A test's own dungeon in place of the level holder's, when set.
    CRandomDungeon* GetRandomDungeon() const override { return dungeon ? dungeon : CWorld::GetRandomDungeon(); }
    CRandomDungeon* dungeon = nullptr;
    void BroadcastWorldEvent(const SWorldEvent& event) override
    {
        events.push_back(event);
        CWorld::BroadcastWorldEvent(event);
    }
    std::vector<SWorldEvent> Events(std::int32_t type) const
    {
        std::vector<SWorldEvent> found;
        for (const SWorldEvent& event : events) {
            if (event.type == type)
                found.push_back(event);
        }
        return found;
    }
    std::vector<SWorldEvent> events;
};

class DamageWorld : public ArchetypeTest::ArchetypeWorld {
protected:
    static constexpr float kTick = 1.0f / 30.0f;
    static constexpr int kJoinedSlots = 4;

    DamageWorld()
    {
        for (const EComponentType type : kTypes)
            UseGameClasses(type);
    }
    // The game's own classes for one more type; from a test's constructor,
    // while no stand-in has replaced them.
    void UseGameClasses(EComponentType type)
    {
        gameTypes.push_back(type);
        builtInDefs.push_back(GetComponentDefConstructor(type));
        builtInClasses.push_back(GetComponentConstructor(type));
    }
    ~DamageWorld() override
    {
        while (!scoped.empty())
            scoped.pop_back();
        while (!scopedDefs.empty())
            scopedDefs.pop_back();
        SeenEvents().clear();
    }

    void SetUp() override { StartWorld(GAME_MODE_COOP); }
    void TearDown() override
    {
        world.Clear();
        server.reset();
        ArchetypeTest::ArchetypeWorld::TearDown();
    }

    void StartWorld(std::int32_t gameMode)
    {
        ArchetypeTest::ArchetypeWorld::SetUp();
        TestSupport::RegisterWorldTestClasses(classes);
        for (std::size_t i = 0; i < gameTypes.size(); ++i) {
            scopedDefs.push_back(std::make_unique<ComponentTest::CScopedDefClass>(gameTypes[i], builtInDefs[i]));
            scoped.push_back(std::make_unique<ComponentTest::CScopedComponentClass>(gameTypes[i], builtInClasses[i]));
        }
        scoped.push_back(std::make_unique<ComponentTest::CScopedComponentClass>(COMPONENT_ANIMATION, &MakeProbe));
        RegisterMoreClasses();
        // The avatars the world makes at Init need a shape with the game's physics.
        Rewrite("Archetypes/Test/Player.def", R"(*NAME "PLAYER"
*BASE_ARCHETYPE "BASE_ACTOR"
*DEFAULT_ENTITY_TEAM "PLAYERS"
*IS_PLAYER 1
)" + avatarKeys + R"(
*COMPONENTS { { *COMPONENT "PHYSIC" *PARAMS { *SHAPE "CAPSULE" *RADIUS 0.5 *HEIGHT 2 } } )" +
                    avatarComponents + " }\n");
        SGameSettings settings;
        settings.gameMode = gameMode;
        server = std::make_unique<CServer>(CServer::kSlots, settings);
        server->SetWorld(&world);
        world.SetServer(server.get());
        for (int slot = 0; slot < kJoinedSlots; ++slot)
            server->GetSlot(slot)->SetState(CLIENT_SLOT_JOINED);
        ASSERT_TRUE(world.Init(1234, nullptr, settings));
        SeenEvents().clear();
    }

    // A derived world's own classes, before the world loads its archetypes.
    virtual void RegisterMoreClasses() {}

    CEntityManager& Entities() { return *world.GetEntityManager(); }

    // With spawn values for the stats (name and value pairs).
    CHandle<CEntity> Spawn(const std::string& name, const CVector3& at = {},
                           const std::vector<std::pair<const char*, float>>& stats = {},
                           const CHandle<CEntity>& parent = {})
    {
        CComponentParamsMap params;
        for (const auto& [stat, value] : stats)
            params.AddParams(COMPONENT_STATS).SetFloat(stat, value);
        const CHandle<CEntity> spawned =
            Entities().SpawnEntityWithDefaultTeam(name, at, {}, parent, -1, params, 0, false, 0, 0);
        EXPECT_TRUE(spawned.IsValid()) << name;
        return spawned;
    }
    // An enemy's HEALTH grows with the joined clients; a spawn value is kept
    // as given, so the victims get their 130 that way.
    CHandle<CEntity> Victim(const std::string& name, const CVector3& at = {},
                            std::vector<std::pair<const char*, float>> stats = {}, const CHandle<CEntity>& parent = {})
    {
        bool health = false;
        for (const auto& entry : stats)
            health = health || std::string(entry.first) == "HEALTH";
        if (!health)
            stats.emplace_back("HEALTH", 130.0f);
        return Spawn(name, at, stats, parent);
    }
    // A player's avatar of a joined slot.
    CHandle<CEntity> Hero(std::uint8_t slot, const CVector3& at = {})
    {
        const CHandle<CEntity> hero = Spawn("DMG_HERO", at);
        if (hero.Get())
            hero.Get()->SetOwnerPlayerIndex(slot);
        return hero;
    }

    static CComponentTakeDamage* Health(const CHandle<CEntity>& entity)
    {
        return entity.Get() ? dynamic_cast<CComponentTakeDamage*>(entity.Get()->GetComponent(COMPONENT_TAKE_DAMAGE))
                            : nullptr;
    }
    static CComponentDamage* Dealer(const CHandle<CEntity>& entity)
    {
        return entity.Get() ? dynamic_cast<CComponentDamage*>(entity.Get()->GetComponent(COMPONENT_DAMAGE)) : nullptr;
    }
    static CComponentStats* Stats(const CHandle<CEntity>& entity) { return CComponentStats::Of(entity.Get()); }

    // A direct hit from the attacker's position.
    static void Hit(const CHandle<CEntity>& victim, const CHandle<CEntity>& attacker, std::uint32_t amount,
                    const SDamageOptions& options = {}, std::uint32_t flags = 0)
    {
        const CVector3 from = attacker.Get() ? attacker.Get()->GetPosition() : CVector3();
        Health(victim)->ApplyDamage(attacker, from, amount, 0.0f, options, flags);
    }
    // The options of a plain hit that draws no random number.
    static SDamageOptions Certain()
    {
        SDamageOptions options;
        options.noCritical = true;
        options.noBlock = true;
        return options;
    }

    // The events an entity received, of a type.
    static std::vector<SSeenEvent> EventsOf(const CHandle<CEntity>& entity, std::int32_t type)
    {
        return EventsOfId(entity.Get() ? entity.Get()->GetId() : 0xFFFF, type);
    }
    static std::vector<SSeenEvent> EventsOfId(std::uint16_t id, std::int32_t type)
    {
        std::vector<SSeenEvent> found;
        for (const SSeenEvent& seen : SeenEvents()) {
            if (seen.entity == id && seen.type == type)
                found.push_back(seen);
        }
        return found;
    }

    // The logic commands queued for a slot on a channel, drained.
    std::vector<TestSupport::SRecordedMessage> Channel2(int slot)
    {
        std::vector<TestSupport::SRecordedMessage> out;
        SQueuedMessage queued;
        while (server->GetSlot(slot)->PopChannel2(queued))
            out.push_back(TestSupport::DecodeQueuedMessage(queued));
        return out;
    }
    std::vector<TestSupport::SRecordedMessage> Reliable(int slot, std::uint16_t command)
    {
        std::vector<TestSupport::SRecordedMessage> out;
        SQueuedMessage queued;
        while (server->GetSlot(slot)->PopReliable(queued)) {
            TestSupport::SRecordedMessage m = TestSupport::DecodeQueuedMessage(queued);
            if (m.Is(ENetMessage::LOGIC_COMMAND) && m.commandId == command)
                out.push_back(m);
        }
        return out;
    }
    void DrainAll()
    {
        for (int slot = 0; slot < kJoinedSlots; ++slot) {
            Channel2(slot);
            Reliable(slot, 0);
        }
    }

    // One world step; with the physics stepped contacts reach the components.
    void Step(float dt = kTick) { world.Update(dt); }
    // The entity passes only, without physics.
    void Tick(float dt = kTick)
    {
        CEntityManager& entities = Entities();
        entities.Update(dt);
        entities.PostUpdate();
        entities.RecordTick();
        entities.FlushPendingDestructions();
    }

    static constexpr EComponentType kTypes[] = {COMPONENT_PHYSIC, COMPONENT_STATS, COMPONENT_TAKE_DAMAGE,
                                                COMPONENT_DAMAGE};
    std::vector<EComponentType> gameTypes;
    std::vector<FComponentDefConstructor> builtInDefs;
    std::vector<FComponentConstructor> builtInClasses;
    std::vector<std::unique_ptr<ComponentTest::CScopedDefClass>> scopedDefs;
    std::vector<std::unique_ptr<ComponentTest::CScopedComponentClass>> scoped;
    // More components of the avatars the world makes.
    std::string avatarComponents;
    // More archetype keys of the avatars (set before SetUp).
    std::string avatarKeys;
    // The world before the server: the server goes first.
    CEventWorld world;
    std::unique_ptr<CServer> server;
};

} // namespace DamageTest
