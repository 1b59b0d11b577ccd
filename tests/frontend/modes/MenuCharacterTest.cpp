// The menu's character on the built content, over the recording device: the
// menu mode the game makes stands it at the scene's dummy, plays its graph
// (a few breaths, a wave with its puff, and back), and wears the profile's
// mask on its head bone.

#include "anim/AnimEvent.h"
#include "anim/AnimGraph.h"
#include "anim/AnimGraphInstance.h"
#include "anim/Animation.h"
#include "engine/resources/EffectDefs.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "frontend/GameModeFactory.h"
#include "frontend/modes/MenuGameMode.h"
#include "net/Client.h"
#include "net/ClientStandins.h"
#include "net/StartRequests.h"
#include "tests/anim/AnimModelTestUtil.h"
#include "tests/engine/scene/SceneTestUtil.h"
#include "tests/support/BlankGameModeState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 30.0f;

std::unique_ptr<IGameModeState> MakeStandinState(std::int32_t id, IGameMode& mode)
{
    if (id < kFirstStateId || id > kLastStateId)
        return nullptr;
    return std::make_unique<TestSupport::CBlankGameModeState>(&mode, id);
}

// The built masks in place of a client world's game info.
class CMaskedMenu : public CMenuGameMode {
public:
    using CMenuGameMode::CMenuGameMode;
    std::int32_t madeHeads = 0;

protected:
    std::int32_t GetMaskCount() const override { return 4; }
    std::string GetMaskModel(std::int32_t mask) const override
    {
        char name[64];
        std::snprintf(name, sizeof name, "Models/Masks/Mask%02d.mdl", mask);
        ++const_cast<CMaskedMenu*>(this)->madeHeads;
        return name;
    }
};

class MenuCharacter : public SceneTest::CRecordingRasterizerTest {
protected:
    void SetUp() override
    {
        // Before the rasterizer, which makes the graph manager through it.
        ASSERT_TRUE(InitAnimation());
        CRecordingRasterizerTest::SetUp();
        previous = GetGameModeStateFactory();
        SetGameModeStateFactory(&MakeStandinState);
        ResetStartRequests();
    }
    void TearDown() override
    {
        SetGameModeStateFactory(previous);
        ResetStartRequests();
        CRecordingRasterizerTest::TearDown();
    }
    // Client steps and frames as the client runs them, one of each.
    static void Run(IGameMode& mode, int steps)
    {
        for (int i = 0; i < steps; ++i) {
            mode.Update(kStep);
            mode.Interpolate(kStep, 1.0f);
            mode.Render();
        }
    }

    FGameModeStateFactory previous = nullptr;
    CStandinClientServices services;
    CClient client{nullptr, &services};
};

} // namespace

TEST_F(MenuCharacter, TheGamesMenuStandsItsCharacterAtTheDummyTwiceAsLargeAndLowered)
{
    std::unique_ptr<IGameMode> made = CreateFrontEndGameMode(MODE_MENU, client);
    auto* menu = dynamic_cast<CMenuGameMode*>(made.get());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->Load());
    ASSERT_TRUE(menu->Init());
    ASSERT_TRUE(menu->GetScene()->IsLoaded());
    // One character in the menus: the scene places none of its own.
    for (const SSceneModel& model : menu->GetScene()->GetModels())
        EXPECT_EQ(model.graph, nullptr);

    Engine::CEngineModelWrapper* character = menu->GetCharacter();
    ASSERT_NE(character, nullptr) << "the character's model is packed";
    ASSERT_GE(character->FindBone(CMenuGameMode::kHeadBone), 0);
    CTransform dummy;
    ASSERT_TRUE(menu->GetScene()->GetDummyTransform(CMenuGameMode::kCharacterDummy, dummy));
    const CTransform& placed = character->GetNode()->GetWorldTransform();
    SceneTest::ExpectNear(placed.position, dummy.position - CVector3(0.0f, 1.1f, 0.0f));
    SceneTest::ExpectNear(placed.scale, CVector3(2.0f, 2.0f, 2.0f));
    EXPECT_NEAR(placed.rotation.Dot(dummy.rotation) * placed.rotation.Dot(dummy.rotation), 1.0f, 1e-5f)
        << "facing as the dummy";

    Anim::CAnimGraphHandle* graph = menu->GetCharacterGraph();
    ASSERT_NE(graph, nullptr) << "the character's graph and clips are packed";
    ASSERT_TRUE(graph->IsValid());
    const Anim::SAnimLayerState* body = graph->GetInstance()->GetLayerState(0);
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body->current->name, "Normal");

    // Drawn, the ankles are just above the floor, not under it.
    Run(*menu, 3);
    const std::int32_t foot = character->FindBone("l_foot");
    ASSERT_GE(foot, 0);
    EXPECT_GT(character->GetBoneTransform(foot).position.y, 0.02f);
    EXPECT_LT(character->GetBoneTransform(foot).position.y, 0.1f);
    EXPECT_EQ(menu->GetCurrentState()->GetStateId(), STATE_MAIN_MENU);
}

TEST_F(MenuCharacter, TheRunningMenuIdlesThenWavesOnceWithItsPuffAndIdlesAgain)
{
    std::unique_ptr<IGameMode> made = CreateFrontEndGameMode(MODE_MENU, client);
    auto* menu = dynamic_cast<CMenuGameMode*>(made.get());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->Load());
    ASSERT_TRUE(menu->Init());
    Anim::CAnimGraphHandle* graph = menu->GetCharacterGraph();
    ASSERT_NE(graph, nullptr);
    Engine::CEngineModelWrapper& figure = *menu->GetCharacter();
    const std::int32_t hand = figure.FindBone("r_hand");
    const std::int32_t head = figure.FindBone(CMenuGameMode::kHeadBone);
    ASSERT_GE(hand, 0);
    AnimTest::CEventLog log;
    graph->AddEventListener(&log, Anim::ANIM_CHANNEL_LOGIC | Anim::ANIM_CHANNEL_GRAPHICS);
    Engine::CParticleSystemManager* particles = Raster().GetParticleSystemManager();
    ASSERT_NE(particles, nullptr);

    auto transitions = [&] {
        std::vector<std::string> seen;
        for (const Anim::SAnimEvent& event : log.events)
            if (event.type == Anim::ANIM_EVENT_TRANSITION)
                seen.push_back(std::string(event.layer) + "/" + event.state);
        return seen;
    };

    // Five seconds of standing: the hand stays down, nothing is spawned.
    float highestHand = -1.0f;
    for (int i = 0; i < 150; ++i) {
        Run(*menu, 1);
        highestHand = std::max(highestHand, figure.GetBoneTransform(hand).position.y);
    }
    EXPECT_LT(highestHand, figure.GetBoneTransform(head).position.y);
    EXPECT_EQ(transitions(), std::vector<std::string>{});
    EXPECT_EQ(menu->GetEffectCount(), 0);

    // By eight seconds the graph has waved by itself, the hand above the
    // head, with one puff in the world at the hand, and stands again.
    const std::size_t freeBefore = particles->GetFreeRunningCount();
    bool handUp = false;
    bool puffSeen = false;
    for (int i = 0; i < 90; ++i) {
        Run(*menu, 1);
        handUp = handUp || figure.GetBoneTransform(hand).position.y > figure.GetBoneTransform(head).position.y;
        puffSeen = puffSeen || particles->GetFreeRunningCount() > freeBefore;
    }
    EXPECT_TRUE(handUp);
    EXPECT_EQ(transitions(), (std::vector<std::string>{"Body/Wave", "Body/Normal"}));
    EXPECT_EQ(menu->GetEffectCount(), 1);
    EXPECT_TRUE(puffSeen) << "the puff plays as a free effect";
    int puffs = 0;
    for (const Anim::SAnimEvent& event : log.events)
        if (event.type == Anim::ANIM_EVENT_PARTICLE_INSTANCE) {
            ++puffs;
            EXPECT_STREQ(event.params, "ParticleSystems/PuffBurst.ps");
        }
    EXPECT_EQ(puffs, 1);

    // And it waves again after the next breaths: the loop goes on.
    Run(*menu, 240);
    EXPECT_EQ(menu->GetEffectCount(), 2);
    graph->RemoveEventListener(&log);
}

TEST_F(MenuCharacter, TheMaskHeadSitsOnTheHeadBoneFollowsTheProfileAndIsNotMadeTwice)
{
    services.GetProfileData().selectedMask = 1;
    CMaskedMenu menu(&client);
    ASSERT_TRUE(menu.Load());
    ASSERT_TRUE(menu.Init());
    ASSERT_NE(menu.GetHead(), nullptr) << "the mask's model is packed";
    EXPECT_EQ(menu.GetHeadMask(), 1);
    EXPECT_EQ(menu.madeHeads, 1);
    Run(menu, 2);
    Engine::CEngineModelWrapper* character = menu.GetCharacter();
    const CTransform bone = character->GetBoneTransform(character->FindBone(CMenuGameMode::kHeadBone));
    const CTransform& worn = menu.GetHead()->GetNode()->GetWorldTransform();
    SceneTest::ExpectNear(worn.position, bone.position);
    // The mask keeps its own size on the enlarged character.
    SceneTest::ExpectNear(worn.scale, CVector3(1.0f, 1.0f, 1.0f));

    // The same mask again makes nothing; another one replaces the head at
    // the next step; a mask past the table leaves it.
    menu.AttachHead(1);
    EXPECT_EQ(menu.madeHeads, 1);
    services.GetProfileData().selectedMask = 3;
    Run(menu, 1);
    EXPECT_EQ(menu.GetHeadMask(), 3);
    EXPECT_EQ(menu.madeHeads, 2);
    EXPECT_EQ(character->GetNode()->GetChildren().size(), 1u) << "the old head left the bone";
    services.GetProfileData().selectedMask = 4;
    Run(menu, 1);
    EXPECT_EQ(menu.GetHeadMask(), 3);
    EXPECT_EQ(menu.madeHeads, 2);

    menu.Shutdown();
    EXPECT_EQ(menu.GetCharacter(), nullptr);
    EXPECT_EQ(menu.GetHead(), nullptr);
    EXPECT_EQ(menu.GetCharacterGraph(), nullptr);
}
