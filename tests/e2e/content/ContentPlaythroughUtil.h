#pragma once
// A level of the shipped content played headless on a real server: the
// shipped archetypes, trees and level templates, a server world on Bullet
// behind a recording server with one joined client in slot 0, and that
// client's inputs and requests sent as the messages the server reads. Each
// step checks every entity and the slot's snapshot of the tick; the script
// steers by what the world holds (positions of the avatar, its targets and
// its way points).

#include "game/components/ClientComponentDefs.h"
#include "core/BitStream.h"
#include "core/math/MathUtils.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentSet.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/session/NetMessage.h"
#include "game/session/NetSwitches.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "net/InputCodec.h"
#include "net/Server.h"
#include "net/ServerClient.h"
#include "net/SnapshotCodec.h"
#include "tests/support/InputMessage.h"
#include "tests/support/ServerRecorder.h"
#include "tests/support/ShippedContent.h"
#include "tests/support/SnapshotBits.h"

#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Playthrough {

constexpr float kTick = 1.0f / 30.0f;
constexpr int kMaxSteps = 3600;

inline bool Finite(const CVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline float FlatDistance(const CVector3& a, const CVector3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The input angle (degrees) of the way from one place to another: yaw =
// atan2(x, z), so angle 0 looks along +z.
inline float AngleTowards(const CVector3& from, const CVector3& to)
{
    return RadToDeg(std::atan2(to.x - from.x, to.z - from.z));
}

class CPlaythrough {
public:
    CPlaythrough() : recorder(1) {}
    CPlaythrough(const CPlaythrough&) = delete;
    CPlaythrough& operator=(const CPlaythrough&) = delete;
    ~CPlaythrough()
    {
        World().Clear();
        if (opened)
            DestroyFileSystem();
        SetLagCompensationEnabled(lagCompensationWas);
    }

    // The world built on the shipped content, slot 0 joined with the round
    // trip given, and the level of the template loaded through the world's
    // level change and reported loaded by the client.
    ::testing::AssertionResult Start(const std::string& levelTemplate, bool lagCompensation,
                                     std::uint32_t roundTripMs)
    {
        lagCompensationWas = IsLagCompensationEnabled();
        SetLagCompensationEnabled(lagCompensation);
        opened = TestSupport::OpenShippedContent(scratch);
        if (!opened)
            return ::testing::AssertionFailure() << "the shipped content did not open";
        if (!World().Init(11, &CreateClientComponentDef))
            return ::testing::AssertionFailure() << "the world did not build";
        recorder.Join(0).SetRoundTripMs(roundTripMs);
        World().GetPlayerManager()->SetPlayerState(0, PLAYER_STATE_ACTIVE);
        if (!World().ChangeLevel(levelTemplate, 1))
            return ::testing::AssertionFailure() << "the world refused the level " << levelTemplate;
        for (int i = 0; i < 300 && recorder.GetServer().GetState() != SERVER_STATE_PLAYING; ++i) {
            ServerStep();
            if (recorder.Slot(0).GetState() == CLIENT_SLOT_LOADING && !recorder.Slot(0).HasReportedLevel()) {
                const std::uint16_t instance = recorder.GetServer().GetCurrentLevelRecord().worldInstance;
                Send(ENetMessage::CLIENT_LEVEL_LOADED,
                     {static_cast<std::uint8_t>(instance & 0xFF), static_cast<std::uint8_t>(instance >> 8), 1});
            }
        }
        if (recorder.GetServer().GetState() != SERVER_STATE_PLAYING)
            return ::testing::AssertionFailure() << "the level did not finish loading";
        if (!World().GetRandomDungeon())
            return ::testing::AssertionFailure() << "the world has no dungeon";
        // As the session flow does once a level is in: the players go to its entry.
        World().PlacePlayersAtStageEntry();
        if (!Avatar())
            return ::testing::AssertionFailure() << "slot 0 has no avatar";
        return ::testing::AssertionSuccess();
    }

    TestSupport::CRecordingWorld& World() { return recorder.GetWorld(); }
    CServer& Server() { return recorder.GetServer(); }
    CEntityManager& Entities() { return *World().GetEntityManager(); }
    CEntity* Avatar()
    {
        CPlayer* player = World().GetPlayerManager() ? World().GetPlayerManager()->GetPlayerInSlot(0) : nullptr;
        return player ? player->GetEntityHandle().Get() : nullptr;
    }
    CComponentInventory* Inventory()
    {
        CEntity* avatar = Avatar();
        return avatar ? static_cast<CComponentInventory*>(avatar->GetComponent(COMPONENT_INVENTORY)) : nullptr;
    }
    static CComponentTakeDamage* Health(CEntity* entity)
    {
        return entity ? static_cast<CComponentTakeDamage*>(entity->GetComponent(COMPONENT_TAKE_DAMAGE)) : nullptr;
    }
    static bool IsAlive(CEntity* entity)
    {
        CComponentTakeDamage* health = Health(entity);
        return entity && health && !health->IsDead();
    }

    // Ids are handed out from the bottom, so a level of this size stays
    // well below the scan.
    static constexpr std::uint16_t kScannedIds = 1024;
    std::vector<CEntity*> AllEntities()
    {
        std::vector<CEntity*> all;
        for (std::uint16_t id = 0; id < kScannedIds; ++id)
            if (CEntity* entity = Entities().GetEntityById(id).Get())
                all.push_back(entity);
        return all;
    }
    // Entities of an archetype, by id.
    std::vector<CHandle<CEntity>> Named(const std::string& name)
    {
        std::vector<CHandle<CEntity>> found;
        for (CEntity* entity : AllEntities())
            if (entity->GetName() == name)
                found.push_back(entity->GetHandle());
        return found;
    }
    // Live enemy characters.
    std::vector<CHandle<CEntity>> LiveEnemies()
    {
        std::vector<CHandle<CEntity>> found;
        for (CEntity* entity : AllEntities())
            if (entity->IsCharacterEnemy() && IsAlive(entity))
                found.push_back(entity->GetHandle());
        return found;
    }
    static std::vector<CHandle<CEntity>> Alive(const std::vector<CHandle<CEntity>>& among)
    {
        std::vector<CHandle<CEntity>> found;
        for (const CHandle<CEntity>& handle : among)
            if (IsAlive(handle.Get()))
                found.push_back(handle);
        return found;
    }
    CHandle<CEntity> Nearest(const std::vector<CHandle<CEntity>>& among)
    {
        CHandle<CEntity> best;
        float bestDistance = 1e30f;
        for (const CHandle<CEntity>& handle : among) {
            if (!handle.Get() || !Avatar())
                continue;
            const float d = FlatDistance(handle.Get()->GetPosition(), Avatar()->GetPosition());
            if (d < bestDistance) {
                bestDistance = d;
                best = handle;
            }
        }
        return best;
    }

    // The script's stick and trigger for the next step.
    void Stop() { input.moveAmount = 0; }
    // True once within reach; otherwise the stick points at the place.
    bool WalkTo(const CVector3& place, float reach = 0.6f)
    {
        CEntity* avatar = Avatar();
        if (!avatar)
            return false;
        if (FlatDistance(avatar->GetPosition(), place) <= reach) {
            Stop();
            return true;
        }
        input.moveAngle = FloatToHalf(AngleTowards(avatar->GetPosition(), place));
        input.moveAmount = 255;
        return false;
    }
    // Along way points; true once the last is reached.
    bool WalkAlong(const std::vector<CVector3>& points, std::size_t& next, float reach = 0.6f)
    {
        while (next < points.size() && WalkTo(points[next], next + 1 == points.size() ? reach : 0.8f))
            ++next;
        return next >= points.size();
    }
    void AimAt(const CVector3& target, bool fire = true)
    {
        if (CEntity* avatar = Avatar())
            input.facingAngle = FloatToHalf(AngleTowards(avatar->GetPosition(), target));
        input.fireAmount = fire ? 255 : 0;
    }
    void HoldFire(bool on) { input.fireAmount = on ? 255 : 0; }
    // The centre of the room the avatar stands in (its own place outside any).
    CVector3 RoomMiddle()
    {
        CEntity* avatar = Avatar();
        const CRandomDungeon* dungeon = World().GetRandomDungeon();
        if (!avatar || !dungeon)
            return avatar ? avatar->GetPosition() : CVector3();
        const std::int32_t room = dungeon->GetRoomIdAt(avatar->GetPosition());
        const std::vector<SDungeonRoom>& rooms = dungeon->GetLayout().rooms;
        if (room < 0 || static_cast<std::size_t>(room) >= rooms.size())
            return avatar->GetPosition();
        return CellToWorld(rooms[static_cast<std::size_t>(room)].centre);
    }

    // A client request (LOGIC_COMMAND) from slot 0.
    bool Request(std::int32_t kind, const std::vector<std::uint8_t>& payload = {})
    {
        std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(kind & 0xFF),
                                        static_cast<std::uint8_t>((kind >> 8) & 0xFF)};
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return Send(ENetMessage::LOGIC_COMMAND, bytes);
    }

    // One step: the input message, the server's tick, the checks.
    void Step()
    {
        const std::uint16_t sequence = nextSequence++;
        std::uint8_t bytes[SClientInputMessage::kMaxBytes];
        const std::size_t size = TestSupport::WriteSingleInput(recorder.Slot(0).GetEpoch(),
                                                               hasDecoded ? decodedTick : kNoSnapshotAck, sequence,
                                                               input, bytes);
        if (!recorder.Slot(0).ProcessMessage(GetWireId(ENetMessage::CLIENT_INPUT), bytes, size))
            Fault("the server refused input " + std::to_string(sequence));
        ServerStep();
        ++steps;
        CheckEntities();
        CheckSnapshot();
    }

    // What the checks found, at most a few of each kind.
    void Fault(const std::string& text)
    {
        const std::string kind = text.substr(0, text.find(':'));
        if (++faultCounts[kind] <= 3)
            faults.push_back("step " + std::to_string(steps) + ": " + text);
    }

    std::vector<std::string> faults;
    std::map<std::string, int> faultCounts;
    SPlayerInput input;
    int steps = 0;
    // The player's shots seen so far and the delay each carried.
    std::map<std::uint16_t, std::uint32_t> shotDelays;
    // Pairs of a player's shot and an enemy's hit volume the filter let
    // through, and of those the ones that were not the volume its delay names.
    int volumePairsPassed = 0;
    int volumePairsOffSlot = 0;
    // What the player noticed of each enemy kind (by archetype): the health
    // it took from the avatar, and the strikes and shots it made.
    std::map<std::string, std::uint32_t> damageFrom;
    std::map<std::string, int> attacksBy;

private:
    bool Send(ENetMessage kind, const std::vector<std::uint8_t>& bytes)
    {
        return recorder.Slot(0).ProcessMessage(GetWireId(kind), bytes.data(), bytes.size());
    }

    void ServerStep()
    {
        Server().Update(kTick);
        // The reliable and second channels are drained as a client would,
        // so that none overflows in a long run.
        recorder.TakeReliable(0);
        recorder.TakeChannel2(0);
        SQueuedMessage snapshot;
        if (recorder.Slot(0).TakeSnapshot(snapshot)) {
            std::uint16_t tick = 0;
            if (DecodeSnapshot(snapshot.bytes.data(), snapshot.bytes.size(), clientRing, &tick) ==
                ESnapshotDecodeResult::Complete) {
                hasDecoded = true;
                decodedTick = tick;
            } else if (Server().GetState() == SERVER_STATE_PLAYING) {
                Fault("snapshot: the client could not decode the snapshot of tick " + std::to_string(tick));
            }
        }
    }

    void CheckEntity(CEntity& entity)
    {
        const std::string who = entity.GetName() + " " + std::to_string(entity.GetId());
        if (!Finite(entity.GetPosition()) || !std::isfinite(entity.GetYaw()))
            Fault("non-finite: position or yaw of " + who);
        if (auto* physic = static_cast<CComponentPhysic*>(entity.GetComponent(COMPONENT_PHYSIC)))
            if (!Finite(physic->GetLinearVelocity()))
                Fault("non-finite: velocity of " + who);
    }

    void CheckEntities()
    {
        const std::vector<CEntity*> all = AllEntities();
        std::set<std::uint16_t> attacksNow;
        for (CEntity* entity : all) {
            CheckEntity(*entity);
            if (entity->GetName() == "PROJ_PLAYER" && !shotDelays.contains(entity->GetId()))
                shotDelays[entity->GetId()] = entity->GetDelayTicks();
            if (entity->GetName() == "ENEMY_ATTACK" || entity->GetName() == "PROJ_ENEMY") {
                attacksNow.insert(entity->GetId());
                if (!liveAttacks.contains(entity->GetId())) {
                    const CEntity* by = entity->GetParentHandle().Get();
                    ++attacksBy[by ? by->GetName() : std::string("?")];
                }
            }
        }
        liveAttacks = attacksNow;
        CheckHitVolumes(all);
        NoteDamage();
    }

    // The avatar's health lost this step goes to the kind of the attacker
    // it just met (its recent attackers of this step); a killing hit has no
    // hit reaction and goes to "?".
    void NoteDamage()
    {
        CComponentTakeDamage* health = Health(Avatar());
        if (!health)
            return;
        const std::uint32_t now = health->GetHealth();
        if (now < lastHealth) {
            std::string by = "?";
            for (const SRecentAttacker& recent : health->GetRecentAttackers())
                if (recent.timeLeft >= CComponentTakeDamage::kRecentAttackerTime - kTick - 1e-4f && recent.attacker.Get())
                    by = recent.attacker.Get()->GetName();
            damageFrom[by] += lastHealth - now;
        }
        lastHealth = now;
    }

    // Every pair of a live player shot and a hit volume of a live enemy that
    // the complete filter passes: the volume must be the one its delay names
    // (or the newest, met head on).
    void CheckHitVolumes(const std::vector<CEntity*>& all)
    {
        std::vector<CEntity*> shots;
        std::vector<CEntity*> enemies;
        for (CEntity* entity : all) {
            if (entity->GetName() == "PROJ_PLAYER")
                shots.push_back(entity);
            else if (entity->IsCharacterEnemy() && IsAlive(entity))
                enemies.push_back(entity);
        }
        for (CEntity* shot : shots) {
            auto* shotPhysic = static_cast<CComponentPhysic*>(shot->GetComponent(COMPONENT_PHYSIC));
            CPhysicBody* shotBody = shotPhysic ? shotPhysic->GetBody() : nullptr;
            if (!shotBody || !shotBody->GetRigidBody())
                continue;
            for (CEntity* enemy : enemies) {
                auto* physic = static_cast<CComponentPhysic*>(enemy->GetComponent(COMPONENT_PHYSIC));
                if (!physic)
                    continue;
                for (std::uint32_t i = 0; i < physic->GetHitVolumeCount(); ++i) {
                    CPhysicBody* volume = physic->GetHitVolume(i);
                    if (!volume || !volume->GetRigidBody() || volume->GetHistorySlot() < 0)
                        continue;
                    if (!CollisionFilterPass(shotBody->GetRigidBody()->getBroadphaseHandle(),
                                             volume->GetRigidBody()->getBroadphaseHandle(), true))
                        continue;
                    ++volumePairsPassed;
                    const std::int32_t k = std::min<std::int32_t>(shotBody->GetLatencyTicks(), 8);
                    const std::int32_t expected = (volume->GetCurrentSlot() + 9 - k) % 9;
                    if (volume->GetHistorySlot() != expected && volume->GetHistorySlot() != volume->GetCurrentSlot())
                        ++volumePairsOffSlot;
                }
            }
        }
    }

    // The slot's snapshot of this tick: built, decoded whole by the client, its map in
    // ascending ids with no id both present and listed as gone, every entry
    // the record of a live entity of that archetype with a finite place, the
    // decoded copy equal to it, and every component of every entity writing
    // only bits of its own.
    void CheckSnapshot()
    {
        const CSnapshot* built = recorder.Slot(0).GetSnapshot(Server().GetTick());
        if (!built) {
            Fault("snapshot: none built for tick " + std::to_string(Server().GetTick()));
            return;
        }
        if (built->GetRefusedCount() != 0)
            Fault("snapshot: entities refused");
        const CSnapshot* decoded = hasDecoded ? clientRing.FindComplete(Server().GetTick()) : nullptr;
        const std::uint16_t archetypeCount = World().GetArchetypeManager()->GetArchetypeCount();
        int previous = -1;
        for (const CSnapshot::SEntityEntry& entry : built->GetEntityStateMap()) {
            const std::string who = "entity " + std::to_string(entry.id);
            if (static_cast<int>(entry.id) <= previous)
                Fault("snapshot: ids out of order at " + who);
            previous = entry.id;
            if (built->IsListed(entry.id))
                Fault("snapshot: " + who + " is both present and removed");
            if (entry.state.archetypeId >= archetypeCount)
                Fault("snapshot: " + who + " names archetype " + std::to_string(entry.state.archetypeId));
            SNetEntityState copy;
            if (decoded && (!decoded->UpdateEntityState(entry.id, copy) || copy != entry.state))
                Fault("snapshot: the client's copy of " + who + " differs");
            CEntity* entity = Entities().GetEntityById(entry.id).Get();
            if (!entity)
                continue; // carried forward until the removal reaches the client
            if (entity->GetArchetypeId() != entry.state.archetypeId)
                Fault("snapshot: " + who + " carries another archetype");
            CheckEntity(*entity);
            CheckBits(*entity);
        }
    }

    void CheckBits(CEntity& entity)
    {
        CComponentSet* set = entity.GetComponentSet();
        if (!set)
            return;
        std::vector<TestSupport::SnapshotBits> touched;
        for (IComponent* component : set->GetComponents())
            touched.push_back(
                TestSupport::TouchedBits([&](SNetEntityState& state) { component->WriteSnapshot(state); }));
        for (std::size_t a = 0; a < touched.size(); ++a) {
            const std::string typeA = std::to_string(static_cast<int>(set->GetComponents()[a]->GetType()));
            const std::string own = TestSupport::Overlap(touched[a], entityBits);
            if (!own.empty())
                Fault("bits: " + entity.GetName() + " component " + typeA + " writes the entity's" + own);
            for (std::size_t b = a + 1; b < touched.size(); ++b) {
                const std::string shared = TestSupport::Overlap(touched[a], touched[b]);
                if (!shared.empty())
                    Fault("bits: " + entity.GetName() + " components " + typeA + " and " +
                          std::to_string(static_cast<int>(set->GetComponents()[b]->GetType())) + " share" +
                          shared);
            }
        }
    }

    FilesTest::CScratch scratch;
    TestSupport::CServerRecorder recorder;
    bool opened = false;
    bool lagCompensationWas = true;
    std::uint16_t nextSequence = 1;
    CSnapshotRing clientRing;
    bool hasDecoded = false;
    std::uint16_t decodedTick = 0;
    const TestSupport::SnapshotBits entityBits = TestSupport::EntityOwnBits();
    std::set<std::uint16_t> liveAttacks;
    std::uint32_t lastHealth = 0;
};

// Everything the checks found, one line each.
inline std::string Describe(const std::vector<std::string>& faults)
{
    std::ostringstream out;
    for (const std::string& fault : faults)
        out << "\n  " << fault;
    return out.str();
}

} // namespace Playthrough
