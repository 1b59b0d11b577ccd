// The client's character components on the client world's real physics:
// the audio component with a recording bank, the body, the player brain's
// control modes and hit counter, and the animation client with recording
// graphs.

#include "client/components/ClientComponentRegistry.h"
#include "client/components/ComponentAnimationClient.h"
#include "client/components/ComponentAudio.h"
#include "client/components/ComponentBrainPlayerClient.h"
#include "client/components/ComponentPhysicClient.h"
#include "core/files/FileSystem.h"
#include "core/math/MathUtils.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/ComponentAudio.h"
#include "game/components/SnapshotLayout.h"
#include "game/presentation/GameCamera.h"
#include "game/world/ArchetypeManager.h"
#include "game/session/PlayerInput.h"
#include "game/session/VectorPacking.h"
#include "game/world/Archetype.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientStateStandins.h"
#include "game/world/ClientWorld.h"
#include "game/world/ClientWorldStandins.h"
#include "game/world/GameDefs.h"
#include "game/world/physics/PhysicBody.h"
#include "platform/MessageBox.h"
#include "tests/core/files/FilesTestUtil.h"
#include "tests/game/components/ClientComponentTestUtil.h"
#include "tests/support/FakeMetaManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace SnapshotLayout;

// One log shared by every recorder, so a test can compare the order of calls across banks,
// emitters and graphs. It outlives each test, which is why the fixture empties it at both ends and
// tests clear it before the step they measure.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> log;
    return log;
}

// Takes doubles only, so callers pass integers too and print them with %.0f; a state of 3 becomes
// "3". Arguments the format does not use are ignored, and a line longer than the buffer is cut off
// by snprintf.
std::string Format(const char* format, double a, double b = 0.0, double c = 0.0)
{
    char line[96];
    std::snprintf(line, sizeof(line), format, a, b, c);
    return line;
}

// Logs the calls a test compares word for word. The target position and the update count stay out
// of the log, in plain fields, so that per-frame calls cannot disturb an exact comparison.
class CRecordingEmitter final : public IComponentSoundEmitter {
public:
    void SetVolumeImmediate(float volume) override { Heard().push_back(Format("Emitter.Volume %.2f", volume)); }
    void FadeTo(float volume, float seconds, std::int32_t endState) override
    {
        Heard().push_back(Format("Emitter.Fade %.2f %.2f %.0f", volume, seconds, endState));
    }
    void SetState(std::int32_t state) override { Heard().push_back(Format("Emitter.State %.0f", state)); }
    void SetTargetPosition(const CVector3& position) override { target = position; }
    void PlaceAt(const CVector3& position) override
    {
        Heard().push_back(Format("Emitter.Place %.1f %.1f %.1f", position.x, position.y, position.z));
    }
    void Update(float) override { ++updates; }

    CVector3 target;
    int updates = 0;
};

// Knows the entries a bank file would list; the others play nothing.
class CRecordingBank final : public IComponentSoundBank {
public:
    // The name is looked up before anything is logged, so a refused sound leaves no trace and the
    // caller sees false. The position and the three floats are dropped; only the name and the
    // local flag reach the log.
    bool PlayAt(const char* name, bool localPlayer, const CVector3&, float, float, float) override
    {
        if (!kEntries.contains(name))
            return false;
        Heard().push_back(std::string("Play ") + name + (localPlayer ? " local" : ""));
        return true;
    }
    // The bank owns the emitter and hands out a bare pointer. It holds just one: a second tracked
    // sound would destroy the first and leave its pointer dangling, so an archetype used here may
    // track at most one sound per component.
    IComponentSoundEmitter* PlayTracked(const char* name, const CVector3&, bool loop, float, float, float) override
    {
        if (!kEntries.contains(name))
            return nullptr;
        Heard().push_back(std::string("Track ") + name + (loop ? " loop" : ""));
        emitter = std::make_unique<CRecordingEmitter>();
        return emitter.get();
    }
    // Checks that the component gives back the very emitter it was given. The emitter is not
    // destroyed here, so the pointer stays valid until the bank goes.
    void StopPlayer(IComponentSoundEmitter* player, float fadeSeconds) override
    {
        EXPECT_EQ(player, emitter.get());
        Heard().push_back(Format("Stop %.2f", fadeSeconds));
    }

    // The lookup is by exact name. HUM is the looping sound of the emitter tests; a name outside
    // this set, such as NOT_IN_THE_BANK, is what makes PlaySound return false.
    inline static const std::set<std::string> kEntries = {"ON_CREATION", "ON_DEAD", "ON_TAKE_DAMAGE", "ON_PVP_HIT",
                                                          "STEP", "HUM"};
    std::unique_ptr<CRecordingEmitter> emitter;
};

// The real audio component with only its bank factory replaced, so the rules for when a sound
// plays are the ones under test.
class CTestAudio final : public CComponentAudio {
public:
    using CComponentAudio::CComponentAudio;
    // Naming the base class calls its Deinit directly, without virtual dispatch, while this
    // derived part still exists.
    ~CTestAudio() override { CComponentAudio::Deinit(); }

protected:
    std::unique_ptr<IComponentSoundBank> CreateSoundBank(std::int32_t bankId) override
    {
        // -1 is the id a definition keeps when it holds no bank. Any other id gets a new bank, so
        // each component has its own emitter and StopPlayer can compare against it.
        if (bankId == -1)
            return nullptr;
        return std::make_unique<CRecordingBank>();
    }
};

// Three layers of named states, the same in every test graph.
const std::vector<std::vector<std::string>> kLayers = {
    {"Normal", "Run", "Attack"},
    {"Idle", "Wave"},
    {"Still", "Spin", "Hop"},
};

// Every logged call starts with the graph's name and a space. That keeps the prefix "Walker
// SetLayerState" from also matching the lines of WalkerFrenzy.
class CRecordingGraph final : public IClientAnimGraph {
public:
    explicit CRecordingGraph(std::string name) : name(std::move(name)) {}

    void SetModel(Anim::IAnimableModelWrapper*) override { Record("SetModel"); }
    void Update(float, float) override { ++updates; }
    // Accepts any name, even one that is not in kLayers, so a test that sees a call logged knows
    // the component asked for it, not that the state exists.
    bool SetStateByName(const char* state) override
    {
        Record(std::string("SetStateByName ") + state);
        return true;
    }
    bool SetLayerState(std::int32_t layer, const char* state) override
    {
        Record("SetLayerState " + std::to_string(layer) + " " + state);
        return true;
    }
    // Compared as a std::string because == on two char pointers would compare addresses. Only
    // Attack has a length, so 0.5 in a test proves the call reached the graph.
    float GetStateDuration(const char* state) const override { return std::string(state) == "Attack" ? 0.5f : 0.0f; }
    std::uint32_t GetLayerCount() const override { return static_cast<std::uint32_t>(kLayers.size()); }
    const char* GetStateName(std::uint32_t layer, std::uint32_t index) const override
    {
        // Both indices are checked, and null is the answer for "no such state". The layer test
        // relies on it: index 9 on layer 0 must end here and lead to no SetLayerState call.
        if (layer >= kLayers.size() || index >= kLayers[layer].size())
            return nullptr;
        return kLayers[layer][index].c_str();
    }
    void AddEventListener(Anim::IAnimEventListener* listener, std::uint32_t mask) override
    {
        listeners.emplace_back(listener, mask);
    }
    void RemoveEventListener(Anim::IAnimEventListener* listener) override
    {
        // Drops every entry of the listener, whatever mask it was added with, so one call is
        // enough even after several registrations.
        std::erase_if(listeners, [&](const auto& entry) { return entry.first == listener; });
    }
    // As the graph's sender: to every listener of the channel.
    void Send(std::uint32_t channel, std::int32_t type, const char* text)
    {
        Anim::SAnimEvent event;
        event.channel = static_cast<std::int32_t>(channel);
        event.type = type;
        // Text longer than the event's parameter array is cut, and it is always terminated.
        std::snprintf(event.params, sizeof(event.params), "%s", text);
        // Walks a copy of the list, so a listener that registers or unregisters during its
        // callback does not invalidate the loop. One removed during a send can still be called in
        // that same send.
        for (const auto& [listener, mask] : std::vector(listeners)) {
            if ((mask & channel) != 0)
                listener->OnAnimEvent(event);
        }
    }

    std::string name;
    int updates = 0;
    std::vector<std::pair<Anim::IAnimEventListener*, std::uint32_t>> listeners;

private:
    void Record(const std::string& call) { Heard().push_back(name + " " + call); }
};

// Graph ids of the fake meta manager to the names the tests read.
std::map<std::int32_t, std::string>& GraphNames()
{
    // Filled by the fixture for each test. Erasing an entry is how a test makes a graph that
    // cannot be created.
    static std::map<std::int32_t, std::string> names;
    return names;
}

class CTestAnimation final : public CComponentAnimationClient {
public:
    using CComponentAnimationClient::CComponentAnimationClient;
    ~CTestAnimation() override { CComponentAnimationClient::Deinit(); }

protected:
    // An id that is not in the map gives null, the same answer a failed load would give the
    // component; otherwise the graph takes the mapped name as its log prefix.
    std::unique_ptr<IClientAnimGraph> CreateGraph(std::int32_t graphId) override
    {
        const auto found = GraphNames().find(graphId);
        if (found == GraphNames().end())
            return nullptr;
        return std::make_unique<CRecordingGraph>(found->second);
    }
};

// A plain function per component class, so that its address can be registered as the class's
// creator. The caller receives a bare new object and has to take ownership of it.
template <class T> IClientComponent* Make(CClientEntity* owner, const IComponentDef* def) { return new T(owner, def); }

// Gives null for a null entity, for a missing component and for one of another class, so tests can
// assert on a single pointer instead of checking each step.
template <class T> T* Of(CClientEntity* entity, EComponentType type)
{
    return entity ? dynamic_cast<T*>(entity->GetComponent(type)) : nullptr;
}

// Keeps the order and the duplicates, since several tests count equal lines. An entry shorter than
// the prefix simply does not match, because compare clamps the length.
std::vector<std::string> Starting(const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& entry : Heard()) {
        if (entry.compare(0, prefix.size(), prefix) == 0)
            out.push_back(entry);
    }
    return out;
}

// Runs real entities, physics and camera on a copy of the test data, with only the audio and
// animation classes exchanged for recording ones. Tests drive it by applying snapshots with State
// and Apply, then read the components or the log.
class ClientCharacters : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        Heard().clear();
        GraphNames().clear();
        ClientWorldStandinLog().clear();
        // This flag is global to the process, so the old value is kept and put back in TearDown.
        // It is switched on here because the fog test needs a hidden entity to fall silent.
        previousEffects = GetEnvironmentEffectsFlagStandin();
        SetEnvironmentEffectsFlagStandin(true);
        // The real classes are registered first; the two scoped registrations that follow then
        // take over audio and animation for the length of one test.
        RegisterClientComponents();
        audio = std::make_unique<ClientComponentTest::CScopedClientClass>(COMPONENT_AUDIO, &Make<CTestAudio>);
        animation =
            std::make_unique<ClientComponentTest::CScopedClientClass>(COMPONENT_ANIMATION, &Make<CTestAnimation>);
        // A fatal failure in SetUp skips the test body, but TearDown still runs, so it has to cope
        // with a start-up that stopped halfway.
        ASSERT_FALSE(scratch.Root().empty());
        // The tests work on a private copy of the data, so nothing done through the file system
        // can touch the source tree.
        std::filesystem::copy(std::string(FJT_SOURCE_DIR) + "/tests/game/data", scratch.Path("data/"),
                              std::filesystem::copy_options::recursive);
        ASSERT_TRUE(CreateFileSystem(CFileSystem::kDataVersion));
        CFileSystem* fileSystem = GetFileSystem();
        fileSystem->SetDataRoot(scratch.Path("data/"));
        ASSERT_TRUE(fileSystem->Init(CFileSystem::kDataVersion));
        fileSystem->SetBasePath("");
        // The whole start-up: the game camera is the brain's to shake.
        ASSERT_TRUE(world.InitClientWorld());
        for (const char* file : {"Walker", "Grunt", "Statue", "Hum", "Mute", "Ungraphed"}) {
            CArchetype* archetype = world.GetArchetypeManager().LoadArchetypeFile(
                ("Archetypes/ClientCharacters/" + std::string(file) + ".def").c_str());
            ASSERT_NE(archetype, nullptr) << file;
        }
        // Some of the index's test archetypes name bases that are not there;
        // these name none.
        world.GetArchetypeManager().ResolveAllBases();
        for (const char* graph : {"Walker", "WalkerFrenzy", "Grunt"}) {
            // Acquired only to learn which id the fake manager gives this path, then released at
            // once so that the test holds no count of its own. The components must later ask for
            // the same path and get the same id, or CreateGraph finds no name.
            const std::int32_t id = meta.animGraphs.Acquire(("AnimGraphs/" + std::string(graph) + ".ang").c_str());
            meta.animGraphs.Release(id);
            GraphNames()[id] = graph;
        }
    }
    void TearDown() override
    {
        // The world goes first, while the file system and the recording classes are still there,
        // because its entities shut down their components on the way out. The registrations follow
        // in the reverse order of their creation.
        world.Shutdown();
        world.GetArchetypeManager().Clear();
        DestroyFileSystem();
        animation.reset();
        audio.reset();
        SetEnvironmentEffectsFlagStandin(previousEffects);
        ClientWorldStandinLog().clear();
        GraphNames().clear();
        // Emptied last, since removing the entities above can itself log lines such as emitter
        // stops.
        Heard().clear();
    }

    CArchetype* Archetype(const std::string& name) { return world.GetArchetypeManager().FindArchetype(name); }

    // Builds a snapshot of an active, visible entity with physics; tests then change single
    // fields. The yaw is in radians. Position and yaw are packed with some loss, which is why
    // later checks compare with a tolerance.
    SNetEntityState State(const std::string& archetype, const CVector3& at = {2.0f, 0.0f, 3.0f}, float yaw = 0.0f)
    {
        SNetEntityState state{};
        state.flags = kWord0Active | kWord0Visible | kWord0PhysicEnabled;
        const CArchetype* found = Archetype(archetype);
        // An archetype name that is not loaded becomes id 0xFFFF instead of a crash on a null
        // pointer, so the mistake shows up as an entity that was not made.
        state.archetypeId = found ? static_cast<std::uint16_t>(found->GetId()) : 0xFFFF;
        PackVector3Short(at, state.position);
        state.yaw = FloatToHalf(yaw);
        state.parentId = 0xFFFF;
        state.ownerPlayerIndex = 255;
        return state;
    }
    // The first call with an id creates the entity and later ones update it. The lookup also finds
    // inactive entities, so null here means that the entity could not be made.
    CClientEntity* Apply(std::uint16_t id, const SNetEntityState& state)
    {
        world.GetEntityManager().ApplyEntityState(id, state, world.GetEntityManager().GetApplyCounter(), 0);
        return world.GetEntityManager().GetEntityAnyState(id).Get();
    }
    // Angles are in degrees, unlike the yaw of State: a move angle of 90 ends as a rotation of
    // HALF_PI.
    static SPlayerInput Input(float moveAngle, float moveAmount, float facing = 0.0f, float fireAmount = 0.0f)
    {
        SPlayerInput input;
        input.moveAngle = FloatToHalf(moveAngle);
        // Amounts must lie between 0 and 1. They are scaled to a byte and cut, not rounded: 1.0
        // gives 255 and 0.5 gives 127.
        input.moveAmount = static_cast<std::uint8_t>(moveAmount * 255.0f);
        input.facingAngle = FloatToHalf(facing);
        input.fireAmount = static_cast<std::uint8_t>(fireAmount * 255.0f);
        return input;
    }
    // The local player's block for its entity with a movement speed.
    static SNetPlayerBlock Block(std::uint16_t id, float speed = 4.0f)
    {
        SNetPlayerBlock block;
        block.entityId = id;
        // The speeds used in these tests, 3, 4 and 9, are exact as half floats, so the tests may
        // expect them back unchanged.
        block.movementSpeed = FloatToHalf(speed);
        return block;
    }
    // Null when the entity has no animation component or lacks the graph asked for; an archetype
    // without a frenzy graph is such a case.
    CRecordingGraph* Graph(CClientEntity* entity, bool frenzy = false)
    {
        auto* component = Of<CComponentAnimationClient>(entity, COMPONENT_ANIMATION);
        if (!component)
            return nullptr;
        return dynamic_cast<CRecordingGraph*>(frenzy ? component->GetFrenzyGraph() : component->GetNormalGraph());
    }

    FilesTest::CScratch scratch;
    TestSupport::CFakeMetaManager meta;
    CRecordingClientWorldClient client;
    CRecordingClientWorldServices services;
    // Declared after the client, the services and the meta manager because it holds pointers to
    // them: members are built in order and destroyed in reverse, so the three outlive the world.
    CClientWorld world{&client, &services, &meta};
    std::unique_ptr<ClientComponentTest::CScopedClientClass> audio;
    std::unique_ptr<ClientComponentTest::CScopedClientClass> animation;
    bool previousEffects = true;
};

// ---- Audio ----

TEST_F(ClientCharacters, AnAudioBlockWithoutABankMakesASilentComponent)
{
    CClientEntity* mute = Apply(10, State("CC_MUTE"));
    ASSERT_NE(mute, nullptr);
    auto* sound = Of<CComponentAudio>(mute, COMPONENT_AUDIO);
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->HasBank());
    EXPECT_FALSE(sound->HasEmitter());
    EXPECT_FALSE(sound->PlaySound("ON_CREATION"));
    // The component exists without a bank, so each route that would play a sound has to cope with
    // that: the direct call above, the hurt sound here and the removal below.
    sound->OnTakeDamage();
    mute->Kill(true);
    EXPECT_TRUE(Heard().empty());
}

TEST_F(ClientCharacters, ABankTheManagerCannotGiveFailsTheArchetypesResources)
{
    // The fake manager refuses this one path. The walker then cannot be made at all, while the
    // grunt still can, which shows that the failure stays with the archetype that needs the bank.
    meta.soundBanks.missing.insert("SoundBanks/Walker.def");
    EXPECT_EQ(Apply(10, State("CC_WALKER")), nullptr);
    EXPECT_NE(Apply(11, State("CC_GRUNT")), nullptr);
}

// A client started without a sound system has no bank manager: its entities
// are made silent, not refused.
class CSilentMetaManager final : public IMetaManager {
public:
    IResourceManager* GetModelManager() override { return &any; }
    IResourceManager* GetDecalManager() override { return &any; }
    IResourceManager* GetAnimGraphManager() override { return &any; }
    IResourceManager* GetParticleSystemManager() override { return &any; }
    IResourceManager* GetRayManager() override { return &any; }
    IResourceManager* GetTextureManager() override { return &any; }
    IResourceManager* GetGUIManager() override { return &any; }
    // The one manager that is absent. The others share a single recording manager, as no test asks
    // which of them was used.
    IResourceManager* GetSoundBankManager() override { return nullptr; }
    IResourceManager* GetDebrisManager() override { return &any; }

    TestSupport::CRecordingResourceManager any;
};

// Needs neither a world nor files: the definition is built by hand with a bank name, as if it had
// been read from an archetype.
TEST(ClientAudioDef, WithoutASoundSystemABankIsNotHeldAndNothingFails)
{
    CSilentMetaManager silent;
    CArchetypeManager manager(&silent, nullptr, nullptr, &CreateClientComponentDef);
    CComponentAudioDef def(&manager);
    def.soundBankName = "SoundBanks/Player.def";
    // Acquiring succeeds although no bank can be had, and the id stays -1, the value for which the
    // test audio component creates no bank. The release afterwards must accept that nothing was
    // acquired.
    EXPECT_TRUE(def.AcquireCounted());
    EXPECT_EQ(def.soundBank, -1);
    def.ReleaseCounted();
}

TEST_F(ClientCharacters, CreationAndDeathSoundsPlayByDefaultAndAnEmptyKeySilencesThem)
{
    CClientEntity* walker = Apply(10, State("CC_WALKER"));
    CClientEntity* grunt = Apply(11, State("CC_GRUNT"));
    CClientEntity* hum = Apply(12, State("CC_HUM"));
    ASSERT_TRUE(walker && grunt && hum);
    // The walker and the grunt have the default ON_CREATION; the hum's key is empty.
    EXPECT_EQ(Starting("Play"), (std::vector<std::string>{"Play ON_CREATION", "Play ON_CREATION"}));
    // Drops the creation sounds so that only the deaths are compared. The log does not say who
    // played, so the count carries the proof: three entities, two lines.
    Heard().clear();
    walker->Kill(false);
    grunt->Kill(true);
    hum->Kill(true);
    // Every removal plays the death sound, whatever the flag; the grunt's is silenced.
    EXPECT_EQ(Starting("Play"), (std::vector<std::string>{"Play ON_DEAD", "Play ON_DEAD"}));
}

TEST_F(ClientCharacters, AnEmitterStartsSilentAndFollowsTheActiveFlagWithFades)
{
    SNetEntityState state = State("CC_HUM", {4.0f, 0.0f, 1.0f});
    // Begins inactive so that set-up and activation can be seen apart; the test for an emitter
    // active from its first snapshot has both in one log.
    state.flags &= ~kWord0Active;
    CClientEntity* hum = Apply(12, state);
    ASSERT_NE(hum, nullptr);
    auto* sound = Of<CComponentAudio>(hum, COMPONENT_AUDIO);
    ASSERT_TRUE(sound && sound->HasEmitter());
    // Started silent at set-up; the first, inactive snapshot only places it.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Track HUM loop", "Emitter.Volume 0.00", "Emitter.Place 4.0 0.0 1.0"}));

    Heard().clear();
    // Only the change of the flag acts: inactive to active sets the state to 0 and fades to full
    // volume in half a second, and the reverse fades to silence in one second.
    state.flags |= kWord0Active;
    Apply(12, state);
    EXPECT_EQ(Starting("Emitter.State"), std::vector<std::string>{"Emitter.State 0"});
    EXPECT_EQ(Starting("Emitter.Fade"), std::vector<std::string>{"Emitter.Fade 1.00 0.50 3"});

    Heard().clear();
    Apply(12, state);
    EXPECT_TRUE(Starting("Emitter.Fade").empty()) << "no change, no fade";

    state.flags &= ~kWord0Active;
    Apply(12, state);
    // The log was not cleared since the repeated snapshot, and need not be: that one added no
    // fade, so the fade-out is the only line.
    EXPECT_EQ(Starting("Emitter.Fade"), std::vector<std::string>{"Emitter.Fade 0.00 1.00 1"});

    Heard().clear();
    // Removing the entity must stop its looping sound through the bank, with a fade of half a
    // second.
    world.GetEntityManager().Clear();
    EXPECT_EQ(Starting("Stop"), std::vector<std::string>{"Stop 0.50"});
}

TEST_F(ClientCharacters, AnEmitterActiveInItsFirstSnapshotFadesInAtOnce)
{
    CClientEntity* hum = Apply(12, State("CC_HUM"));
    ASSERT_NE(hum, nullptr);
    // The whole log is compared because the order matters: the volume is zero before the fade
    // begins. An inactive first snapshot gives the same list without the state and fade lines.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Track HUM loop", "Emitter.Volume 0.00", "Emitter.State 0",
                                                 "Emitter.Fade 1.00 0.50 3", "Emitter.Place 2.0 0.0 3.0"}));
}

TEST_F(ClientCharacters, HurtSoundsPlayForEveryNonPlayerButOnlyTheLocalPlayersOwnEntity)
{
    CClientEntity* walker = Apply(10, State("CC_WALKER"));
    CClientEntity* other = Apply(11, State("CC_WALKER"));
    CClientEntity* grunt = Apply(12, State("CC_GRUNT"));
    ASSERT_TRUE(walker && other && grunt);
    // Makes the first walker the local player, so the second stands for somebody else's character:
    // same archetype, but its hurt must stay silent.
    world.SetLocalEntityId(10);
    Heard().clear();
    for (CClientEntity* entity : {walker, other, grunt})
        Of<CComponentAudio>(entity, COMPONENT_AUDIO)->OnTakeDamage();
    // The local player's own hurt plays at the listener.
    EXPECT_EQ(Starting("Play"), (std::vector<std::string>{"Play ON_TAKE_DAMAGE local", "Play ON_TAKE_DAMAGE"}));

    Heard().clear();
    // With no local entity neither walker counts as the player's own, so the single line can only
    // come from the grunt.
    world.SetLocalEntityId(CClientEntity::kNoEntity);
    Of<CComponentAudio>(grunt, COMPONENT_AUDIO)->OnTakeDamage();
    Of<CComponentAudio>(walker, COMPONENT_AUDIO)->OnTakeDamage();
    EXPECT_EQ(Starting("Play"), std::vector<std::string>{"Play ON_TAKE_DAMAGE"});
}

TEST_F(ClientCharacters, TheLocalPlayersChildrenPlayTheirSoundsAtTheListener)
{
    CClientEntity* walker = Apply(10, State("CC_WALKER"));
    SNetEntityState child = State("CC_GRUNT");
    // The pet names the walker as its parent and is applied after it. The stranger has the same
    // archetype and no such link, so the parent alone decides between the local and the placed
    // sound.
    child.parentId = 10;
    CClientEntity* pet = Apply(11, child);
    CClientEntity* stranger = Apply(12, State("CC_GRUNT"));
    ASSERT_TRUE(walker && pet && stranger);
    world.SetLocalEntityId(10);
    Heard().clear();
    for (CClientEntity* entity : {walker, pet, stranger})
        EXPECT_TRUE(Of<CComponentAudio>(entity, COMPONENT_AUDIO)->PlaySound("STEP"));
    EXPECT_FALSE(Of<CComponentAudio>(walker, COMPONENT_AUDIO)->PlaySound("NOT_IN_THE_BANK"));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Play STEP local", "Play STEP local", "Play STEP"}));
}

TEST_F(ClientCharacters, PlaySoundEventsReachTheAudioComponentUnlessTheEntityIsHiddenByFog)
{
    CClientEntity* grunt = Apply(12, State("CC_GRUNT"));
    ASSERT_NE(grunt, nullptr);
    CRecordingGraph* graph = Graph(grunt);
    ASSERT_NE(graph, nullptr);
    Heard().clear();
    // Three sends that differ in one thing at a time. Only the right type on the right channel
    // plays; the step event and the same type on the graphics channel are ignored.
    graph->Send(Anim::ANIM_CHANNEL_AUDIO, Anim::ANIM_EVENT_PLAY_SOUND, "STEP");
    graph->Send(Anim::ANIM_CHANNEL_AUDIO, Anim::ANIM_EVENT_STEP_LEFT, "STEP");
    graph->Send(Anim::ANIM_CHANNEL_GRAPHICS, Anim::ANIM_EVENT_PLAY_SOUND, "STEP");
    EXPECT_EQ(Heard(), std::vector<std::string>{"Play STEP"});

    // A snapshot that hides the entity: under fog with the effects on, silent.
    SNetEntityState hidden = State("CC_GRUNT");
    hidden.flags &= ~kWord0Visible;
    Apply(12, hidden);
    Heard().clear();
    graph->Send(Anim::ANIM_CHANNEL_AUDIO, Anim::ANIM_EVENT_PLAY_SOUND, "STEP");
    EXPECT_TRUE(Heard().empty());

    // Removal unregisters: the graph keeps no listener of a dead component.
    world.GetEntityManager().Clear();
}

// ---- Physics client ----

TEST_F(ClientCharacters, TheBodyFollowsTheActiveAndInWorldBitsAndTheEntityFollowsTheBody)
{
    SNetEntityState state = State("CC_GRUNT", {2.0f, 0.0f, 3.0f});
    // The snapshot's packed vector is the body's velocity. Packing loses precision, hence the wide
    // tolerance below.
    state.packedVector = PackVector3Packed32(CVector3(1.0f, 0.0f, 0.0f));
    CClientEntity* grunt = Apply(12, state);
    ASSERT_NE(grunt, nullptr);
    auto* physic = Of<CComponentPhysicClient>(grunt, COMPONENT_PHYSIC);
    ASSERT_TRUE(physic && physic->GetBody());
    EXPECT_TRUE(physic->GetBody()->IsInWorld());
    EXPECT_NEAR(physic->GetVelocity().x, 1.0f, 0.05f);
    EXPECT_EQ(physic->GetBody()->GetOwner(), grunt);

    // The body moves; the entity's logic position is taken from it.
    physic->MoveBodyTo(CVector3(5.0f, 0.0f, 3.0f));
    // Moving the body does not move the entity by itself; the entity's position is copied from the
    // body in Update.
    physic->Update(1.0f / 30.0f);
    EXPECT_NEAR(grunt->GetPosition().x, 5.0f, 1e-3f);

    // Each bit is dropped alone, since either one must be enough to take the body out of the
    // world.
    for (const std::uint32_t dropped : {kWord0Active, kWord0PhysicEnabled}) {
        SNetEntityState out = state;
        out.flags &= ~dropped;
        Apply(12, out);
        EXPECT_FALSE(physic->GetBody()->IsInWorld()) << dropped;
        // Out of the world, the body no longer places the entity.
        physic->MoveBodyTo(CVector3(9.0f, 0.0f, 9.0f));
        physic->Update(1.0f / 30.0f);
        // The entity stands at 2, where the snapshot put it, not at 5 from before nor at 9 where
        // the body was sent.
        EXPECT_NEAR(grunt->GetPosition().x, 2.0f, 1e-2f) << dropped;
        Apply(12, state);
        EXPECT_TRUE(physic->GetBody()->IsInWorld()) << dropped;
    }

    // Bit 26 makes a ghost; the team follows the snapshot.
    SNetEntityState ghost = state;
    ghost.flags |= kWord0Ghost;
    ghost.team = 3;
    Apply(12, ghost);
    EXPECT_TRUE(physic->GetBody()->IsGhost());
    EXPECT_EQ(physic->GetBody()->GetTeam(), 3);
    Apply(12, state);
    EXPECT_FALSE(physic->GetBody()->IsGhost());
}

TEST_F(ClientCharacters, AVelocityNotANumberNeverReachesTheBody)
{
    SNetEntityState state = State("CC_GRUNT");
    state.packedVector = PackVector3Packed32(CVector3(0.0f, 0.0f, 2.0f));
    CClientEntity* grunt = Apply(12, state);
    auto* physic = Of<CComponentPhysicClient>(grunt, COMPONENT_PHYSIC);
    ASSERT_NE(physic, nullptr);
    // Each call carries one value that is not finite and must be refused whole. The velocity of 2
    // along z from the snapshot is therefore still there afterwards, and the body's position stays
    // finite.
    physic->SetVelocity(CVector3(NAN, 0.0f, 0.0f));
    physic->SetVelocityLimited(CVector3(INFINITY, 0.0f, 0.0f), 3.0f);
    physic->MoveBodyTo(CVector3(NAN, 0.0f, 0.0f));
    EXPECT_NEAR(physic->GetVelocity().z, 2.0f, 0.05f);
    EXPECT_TRUE(std::isfinite(physic->GetBody()->GetPosition().x));
}

TEST_F(ClientCharacters, LimitedVelocityNeverAcceleratesPastTheLimitButKeepsAFasterThrow)
{
    CClientEntity* grunt = Apply(12, State("CC_GRUNT"));
    auto* physic = Of<CComponentPhysicClient>(grunt, COMPONENT_PHYSIC);
    ASSERT_NE(physic, nullptr);
    // The desired velocity is added to the current one, and the sum's length is cut to the larger
    // of the limit and the current speed. In the third case (8,0,0) plus (0,0,4) has length 8.944;
    // the body already moves at 8, so the sum is scaled by 8 / 8.944 to (7.155, 0, 3.578). In the
    // fourth the sum is 5, above the limit of 4 but below 8, and stays.
    const struct {
        CVector3 current, desired;
        float limit;
        CVector3 expected;
    } cases[] = {
        {{0, 0, 0}, {3, 0, 0}, 4.0f, {3, 0, 0}},    // under the limit: as asked
        {{3, 0, 0}, {3, 0, 0}, 4.0f, {4, 0, 0}},    // capped at the limit
        {{8, 0, 0}, {0, 0, 4}, 4.0f, {7.155f, 0, 3.578f}}, // a faster body keeps its speed, turned
        {{8, 0, 0}, {-3, 0, 0}, 4.0f, {5, 0, 0}},   // slowing is never capped
    };
    for (const auto& c : cases) {
        physic->SetVelocity(c.current);
        physic->SetVelocityLimited(c.desired, c.limit);
        const CVector3 v = physic->GetVelocity();
        EXPECT_NEAR(v.x, c.expected.x, 1e-2f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-2f);
    }
}

// ---- Player brain ----

TEST_F(ClientCharacters, EachSpecialStateStopsThePredictedMovementAndTurning)
{
    const struct {
        const char* name;
        std::uint32_t word0, word1;
        std::int32_t mode;
    } cases[] = {
        {"free", 0, 0, CComponentBrainPlayerClient::CONTROL_FREE},
        {"feared", 0, kWord1Feared, CComponentBrainPlayerClient::CONTROL_FEARED},
        {"stunned", 0, kWord1Stunned, CComponentBrainPlayerClient::CONTROL_STUNNED},
        {"charmed", 0, kWord1Charmed, CComponentBrainPlayerClient::CONTROL_CHARMED},
        {"special", 0, kWord1OtherSpecialState, CComponentBrainPlayerClient::CONTROL_SPECIAL},
        {"dead", kWord0Dead, 0, CComponentBrainPlayerClient::CONTROL_DEAD},
        // Later tests win: a charmed, feared and dead player is dead.
        {"all", kWord0Dead, kWord1Charmed | kWord1Feared, CComponentBrainPlayerClient::CONTROL_DEAD},
    };
    for (const auto& c : cases) {
        SNetEntityState state = State("CC_WALKER", {2.0f, 0.0f, 3.0f}, 0.0f);
        state.flags |= c.word0;
        state.flags2 |= c.word1;
        CClientEntity* walker = Apply(10, state);
        ASSERT_NE(walker, nullptr) << c.name;
        world.SetLocalEntityId(10);
        walker->ApplyLocalPlayerState(Block(10), state, 0, false);
        auto* brain = Of<CComponentBrainPlayerClient>(walker, COMPONENT_BRAIN_PLAYER);
        auto* physic = Of<CComponentPhysicClient>(walker, COMPONENT_PHYSIC);
        ASSERT_TRUE(brain && physic);
        EXPECT_EQ(brain->GetControlMode(), c.mode) << c.name;
        // CONTROL_FREE is 0, so any other mode counts as restricted.
        EXPECT_EQ(brain->IsRestricted(), c.mode != 0) << c.name;
        EXPECT_FLOAT_EQ(brain->GetMovementSpeed(), 4.0f);
        // Stops the body first, so whatever speed is measured afterwards comes from the input
        // alone.
        physic->SetVelocity(CVector3());
        // Full stick at 90 degrees: a free player gets the block's speed of 4 along +x and turns
        // to HALF_PI. In the other modes neither velocity nor rotation may change, although the
        // speed itself has still arrived.
        walker->ApplyInput(1.0f / 30.0f, Input(90.0f, 1.0f));
        if (c.mode == 0) {
            EXPECT_NEAR(physic->GetVelocity().x, 4.0f, 1e-3f) << c.name;
            EXPECT_NEAR(walker->GetRotation(), HALF_PI, 1e-3f) << c.name;
        } else {
            EXPECT_NEAR(physic->GetVelocity().Length(), 0.0f, 1e-4f) << c.name;
            EXPECT_NEAR(walker->GetRotation(), 0.0f, 1e-4f) << c.name;
        }
        // Every case reuses id 10. Without this the next case would update the same entity and
        // inherit its control mode and rotation.
        world.GetEntityManager().Clear();
    }
}

TEST_F(ClientCharacters, AnAimingPlayerStrafesAndKeepsTheFireStickYaw)
{
    SNetEntityState state = State("CC_WALKER");
    state.flags |= kWord0Aiming;
    CClientEntity* walker = Apply(10, state);
    ASSERT_NE(walker, nullptr);
    world.SetLocalEntityId(10);
    // A speed of 3 instead of the default 4 shows that the velocity below comes from this block.
    walker->ApplyLocalPlayerState(Block(10, 3.0f), state, 0, false);
    auto* physic = Of<CComponentPhysicClient>(walker, COMPONENT_PHYSIC);
    // Move along +x and face -z (180 degrees).
    walker->ApplyInput(1.0f / 30.0f, Input(90.0f, 1.0f, 180.0f, 1.0f));
    EXPECT_NEAR(physic->GetVelocity().x, 3.0f, 1e-3f);
    // The cosine is compared because half a turn may be stored as plus or minus pi; both give -1.
    EXPECT_NEAR(std::cos(walker->GetRotation()), -1.0f, 1e-3f);
    // Moving on without firing: the aiming player still does not turn.
    walker->ApplyInput(1.0f / 30.0f, Input(0.0f, 1.0f));
    EXPECT_NEAR(std::cos(walker->GetRotation()), -1.0f, 1e-3f);
    // The fire stick starts the attack at once.
    EXPECT_EQ(Starting("Walker SetStateByName"), std::vector<std::string>{"Walker SetStateByName Attack"});
}

TEST_F(ClientCharacters, OnlyTheLocalPlayersEntityPredictsItsInput)
{
    CClientEntity* walker = Apply(10, State("CC_WALKER"));
    CClientEntity* other = Apply(11, State("CC_WALKER"));
    ASSERT_TRUE(walker && other);
    world.SetLocalEntityId(10);
    // A block for another entity changes nothing.
    SNetEntityState stunned = State("CC_WALKER");
    stunned.flags2 |= kWord1Stunned;
    // The block names entity 10 but is handed to the brain of entity 11. Neither the stun nor the
    // speed of 9 may be taken, so the speed is still the initial 1.
    Of<CComponentBrainPlayerClient>(other, COMPONENT_BRAIN_PLAYER)->ApplyServerState(Block(10, 9.0f), stunned);
    EXPECT_EQ(Of<CComponentBrainPlayerClient>(other, COMPONENT_BRAIN_PLAYER)->GetControlMode(), 0);
    EXPECT_FLOAT_EQ(Of<CComponentBrainPlayerClient>(other, COMPONENT_BRAIN_PLAYER)->GetMovementSpeed(), 1.0f);
    // Moves and fires at full strength, so a prediction that slipped through would show up both as
    // velocity and as an Attack in the log. Both walkers log under the same name, so the empty
    // list covers them together.
    other->ApplyInput(1.0f / 30.0f, Input(90.0f, 1.0f, 90.0f, 1.0f));
    EXPECT_NEAR(Of<CComponentPhysicClient>(other, COMPONENT_PHYSIC)->GetVelocity().Length(), 0.0f, 1e-4f);
    EXPECT_TRUE(Starting("Walker SetStateByName").empty());
}

TEST_F(ClientCharacters, ThePvpHitCounterPlaysOnceForTheLocalPlayerOnly)
{
    SNetEntityState state = State("CC_WALKER");
    state.flags2 = kWord1PvpHit0; // arrives with a count: nothing
    CClientEntity* walker = Apply(10, state);
    CClientEntity* other = Apply(11, state);
    ASSERT_TRUE(walker && other);
    world.SetLocalEntityId(10);
    Heard().clear();
    // Gives both walkers the same counter, so a sound from the one that is not local would add a
    // second line.
    const auto hit = [&](std::uint32_t counterBits) {
        state.flags2 = counterBits;
        Apply(10, state);
        Apply(11, state);
    };
    hit(kWord1PvpHit1 | kWord1PvpHit0); // moved by 2
    EXPECT_EQ(Starting("Play"), std::vector<std::string>{"Play ON_PVP_HIT local"});
    Heard().clear();
    hit(kWord1PvpHit1 | kWord1PvpHit0); // unchanged
    EXPECT_TRUE(Starting("Play").empty());
    // The two bits form a counter from 0 to 3. Going from 3 back to 1 is a hit as well: any
    // difference counts, not only a rise, and a jump of two still plays one sound.
    hit(kWord1PvpHit0);
    EXPECT_EQ(Starting("Play").size(), 1u);
    EXPECT_EQ(Of<CComponentBrainPlayerClient>(walker, COMPONENT_BRAIN_PLAYER)->GetHitCounter(), 1);
}

TEST_F(ClientCharacters, ACameraShakeEventShakesTheGameCamera)
{
    CClientEntity* walker = Apply(10, State("CC_WALKER"));
    ASSERT_NE(walker, nullptr);
    EXPECT_TRUE(Of<CComponentBrainPlayerClient>(walker, COMPONENT_BRAIN_PLAYER)->IsListening());
    CRecordingGraph* graph = Graph(walker);
    CGameCamera* camera = world.GetGameCamera();
    ASSERT_NE(camera, nullptr);
    // Same channel, different type: the brain has to look at the event's type and not just at the
    // channel it listens to.
    graph->Send(Anim::ANIM_CHANNEL_GRAPHICS, Anim::ANIM_EVENT_PUSH, "");
    EXPECT_FALSE(camera->IsShaking()) << "another graphics event";
    graph->Send(Anim::ANIM_CHANNEL_GRAPHICS, Anim::ANIM_EVENT_CAMERA_SHAKE, "");
    EXPECT_TRUE(camera->IsShaking());
    // The listeners leave with their components.
    world.GetEntityManager().Clear();
}

// ---- Animation client ----

TEST_F(ClientCharacters, AnAnimationBlockWithoutAGraphGivesNoEntity)
{
    EXPECT_EQ(Apply(13, State("CC_UNGRAPHED")), nullptr);
    // A named frenzy graph that cannot be made fails the entity too.
    std::erase_if(GraphNames(), [](const auto& entry) { return entry.second == "WalkerFrenzy"; });
    // The walker's normal graph can still be made, so this failure comes from the frenzy graph
    // alone. The grunt names no frenzy graph and is not affected.
    EXPECT_EQ(Apply(14, State("CC_WALKER")), nullptr);
    EXPECT_NE(Apply(15, State("CC_GRUNT")), nullptr);
}

TEST_F(ClientCharacters, EachLayerTakesTheServersStateOnlyWhenItsByteChangesAndNamesAState)
{
    SNetEntityState state = State("CC_WALKER");
    CClientEntity* walker = Apply(10, state);
    ASSERT_NE(walker, nullptr);
    // The cases run in order on one entity, each compared with the word before it. Each byte is a
    // state index, the lowest for layer 0: 0x020102 asks for index 2 on layer 0 (Attack), 1 on
    // layer 1 (Wave) and 2 on layer 2 (Hop). Hop was already set by the first case, so only two
    // calls are expected.
    const struct {
        const char* name;
        std::uint32_t word;
        std::vector<std::string> expected;
    } cases[] = {
        {"layer 2 only", 0x020000u, {"Walker SetLayerState 2 Hop"}},
        {"unchanged", 0x020000u, {}},
        {"layer 0 and 1", 0x020102u, {"Walker SetLayerState 0 Attack", "Walker SetLayerState 1 Wave"}},
        {"an index without a state", 0x020109u, {}},
        {"layer 3 is not in the graph", 0x05020109u, {}},
        {"back to the first states", 0x0u, {"Walker SetLayerState 0 Normal", "Walker SetLayerState 1 Idle",
                                            "Walker SetLayerState 2 Still"}},
    };
    for (const auto& c : cases) {
        Heard().clear();
        state.*kAnimation = c.word;
        Apply(10, state);
        EXPECT_EQ(Starting("Walker SetLayerState"), c.expected) << c.name;
    }

    // In frenzy the frenzy graph takes the layers.
    Heard().clear();
    state.flags2 |= kWord1Frenzy;
    // The word was 0 before, so only layer 0 changes, to index 1 (Run). The call has to land on
    // the frenzy graph, and the normal graph must hear nothing.
    state.*kAnimation = 0x000001u;
    Apply(10, state);
    EXPECT_EQ(Starting("WalkerFrenzy SetLayerState"), std::vector<std::string>{"WalkerFrenzy SetLayerState 0 Run"});
    EXPECT_TRUE(Starting("Walker SetLayerState").empty());
    auto* component = Of<CComponentAnimationClient>(walker, COMPONENT_ANIMATION);
    EXPECT_EQ(component->GetActiveGraph(), component->GetFrenzyGraph());
    component->UpdateVisuals(0.1f, 1.0f);
    // Only the active graph is advanced; the normal one stands still during frenzy.
    EXPECT_EQ(Graph(walker, true)->updates, 1);
    EXPECT_EQ(Graph(walker)->updates, 0);
}

TEST_F(ClientCharacters, WithoutAFrenzyGraphTheFrenzyBitKeepsTheNormalOne)
{
    SNetEntityState state = State("CC_GRUNT");
    CClientEntity* grunt = Apply(12, state);
    ASSERT_NE(grunt, nullptr);
    auto* component = Of<CComponentAnimationClient>(grunt, COMPONENT_ANIMATION);
    state.flags2 |= kWord1Frenzy;
    state.*kAnimation = 0x000001u;
    Apply(12, state);
    // The component still reports frenzy; only the choice of graph falls back, so layers, named
    // states and durations all go to the normal graph.
    EXPECT_TRUE(component->IsFrenzy());
    EXPECT_EQ(component->GetActiveGraph(), component->GetNormalGraph());
    EXPECT_EQ(Starting("Grunt SetLayerState"), std::vector<std::string>{"Grunt SetLayerState 0 Run"});
    EXPECT_TRUE(component->SetStateByName("Attack"));
    EXPECT_FLOAT_EQ(component->GetStateDuration("Attack"), 0.5f);
}

TEST_F(ClientCharacters, IgnoringTheServerStateStillPlaysThePredictedAttack)
{
    SNetEntityState state = State("CC_STATUE");
    CClientEntity* statue = Apply(15, state);
    ASSERT_NE(statue, nullptr);
    // Prediction runs only for the local entity, so without this the attack below would never
    // start.
    world.SetLocalEntityId(15);
    Heard().clear();
    // Would set all three layers on an archetype that follows the server. The statue uses the
    // Grunt graph, so its calls would appear under that name.
    state.*kAnimation = 0x020102u;
    Apply(15, state);
    EXPECT_TRUE(Starting("Grunt SetLayerState").empty());
    // No movement, only the fire stick: the attack is set by name on the graph, a path that does
    // not go through the server's layer bytes.
    statue->ApplyInput(1.0f / 30.0f, Input(0.0f, 0.0f, 45.0f, 1.0f));
    EXPECT_EQ(Starting("Grunt SetStateByName"), std::vector<std::string>{"Grunt SetStateByName Attack"});
}

TEST_F(ClientCharacters, TheGraphsParametersComeFromTheBodyAndTheEntity)
{
    CClientEntity* grunt = Apply(12, State("CC_GRUNT", {2.0f, 0.0f, 3.0f}, 0.0f));
    ASSERT_NE(grunt, nullptr);
    auto* component = Of<CComponentAnimationClient>(grunt, COMPONENT_ANIMATION);
    auto* physic = Of<CComponentPhysicClient>(grunt, COMPONENT_PHYSIC);
    // SPEED is 1 only above the idle limit of 2 and looks at horizontal motion alone: falling at 3
    // still gives 0, while (1.5, 1.5) across the ground is about 2.12 and gives 1. ON_AIR needs
    // more than vertical motion, as the last case falls at ground height and stays 0.
    const struct {
        CVector3 velocity;
        float speed, onAir, airPhase;
    } cases[] = {
        {{2.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 1.0f},  // exactly MAX_IDLE_SPEED is idle
        {{0.0f, 0.0f, 2.1f}, 1.0f, 0.0f, 1.0f},
        {{1.5f, 0.5f, 1.5f}, 1.0f, 1.0f, 0.0f},  // rising
        {{0.0f, -3.0f, 0.0f}, 0.0f, 0.0f, 1.0f}, // falling at ground height
    };
    for (const auto& c : cases) {
        physic->SetVelocity(c.velocity);
        EXPECT_FLOAT_EQ(component->GetParameter("SPEED"), c.speed) << c.velocity.x;
        EXPECT_FLOAT_EQ(component->GetParameter("ON_AIR"), c.onAir) << c.velocity.y;
        EXPECT_FLOAT_EQ(component->GetParameter("AIR_PHASE"), c.airPhase) << c.velocity.y;
    }
    EXPECT_FLOAT_EQ(component->GetParameter("AIMING"), 0.0f);
    // A parameter name the component does not know reads as 0 instead of failing.
    EXPECT_FLOAT_EQ(component->GetParameter("UNKNOWN"), 0.0f);

    // Facing +z, moving +x: a quarter turn; the last angle stays at rest.
    physic->SetVelocity(CVector3(3.0f, 0.0f, 0.0f));
    EXPECT_NEAR(component->GetDirectionAngle(), -HALF_PI, 1e-4f);
    // A body at rest has no direction of its own, so the angle from the last movement has to be
    // kept.
    physic->SetVelocity(CVector3());
    EXPECT_NEAR(component->GetDirectionAngle(), -HALF_PI, 1e-4f);
}

TEST_F(ClientCharacters, TheYawSpeedSkipsAFrameWithoutTimeAndWrapsAcrossTheSeam)
{
    // Just short of a full turn, then turned to the axis at 0: a small turn.
    CClientEntity* grunt = Apply(12, State("CC_GRUNT", {2.0f, 0.0f, 3.0f}, TWO_PI - 0.05f));
    ASSERT_NE(grunt, nullptr);
    auto* component = Of<CComponentAnimationClient>(grunt, COMPONENT_ANIMATION);
    std::int32_t zero = 0;
    // Looks up the index whose yaw is 0, so the test does not depend on the order of the four
    // directions.
    for (std::int32_t index = 0; index < 4; ++index) {
        if (std::fabs(GetDirectionYaw(index)) < 1e-4f)
            zero = index;
    }
    grunt->SetDirectionIndex(zero);
    // A frame of zero length must not divide by it, and must not take the new yaw as already seen
    // either: the next frame still has to find the whole turn.
    component->Update(0.0f);
    EXPECT_TRUE(std::isfinite(component->GetYawSpeed()));
    EXPECT_FLOAT_EQ(component->GetYawSpeed(), 0.0f);
    // The turn from TWO_PI - 0.05 to 0 is 0.05 across the seam, which over 0.1 seconds gives 0.5.
    // Without wrapping it would be about -6.23 over 0.1, or -62.
    component->Update(0.1f);
    // The half-float yaw of the snapshot is a little off the 0.05 asked.
    EXPECT_NEAR(component->GetYawSpeed(), 0.5f, 0.05f);
    EXPECT_NEAR(component->GetParameter("ROTATION"), 0.5f, 0.05f);
    // The side is 1 for this positive turn, matching the sign of ROTATION above.
    EXPECT_FLOAT_EQ(component->GetParameter("ROTATION_SIDE"), 1.0f);
}

} // namespace
