#pragma once
// A server world whose avatars have what a player's information reaches
// (the test data's PlayerAvatar.def over PLAYER), with a level holder that
// builds the dungeon tests' small templates through recording services.

#include "game/session/GameSettings.h"
#include "game/world/Entity.h"
#include "game/world/LevelHolder.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "tests/game/dungeon/ServerDungeonTestUtil.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace PlayerTest {

class PlayerWorld : public TestSupport::WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        std::ifstream in(DataPath("Archetypes/Test/PlayerAvatar.def"));
        std::stringstream text;
        text << in.rdbuf();
        Rewrite("Archetypes/Test/Player.def", text.str());
        scratch.Write("data/DataCommon/DungeonTemplates/TestCrypt.def", ServerDungeonTest::kDungeonText);
        scratch.Write("data/DataCommon/DungeonTemplates/TestCave.def", ServerDungeonTest::kCaveText);
        scratch.Write("data/DataCommon/GenerationTemplates/TestGen.def", ServerDungeonTest::kGenerationText);
        StartWorld(GAME_MODE_COOP);
    }

    void StartWorld(std::int32_t gameMode)
    {
        SGameSettings settings;
        settings.gameMode = gameMode;
        ASSERT_TRUE(world.Init(1234, nullptr, settings));
        world.GetLevelHolder()->SetDungeonServices(services.Services(), &services);
    }

    CPlayerList& Players() { return *world.GetPlayerManager(); }
    CPlayer& Player(std::uint32_t slot) { return *Players().GetPlayerInSlot(slot); }
    CEntity& Avatar(std::uint32_t slot) { return *Player(slot).GetEntityHandle().Get(); }
    // Active and standing at the position.
    void Activate(std::uint32_t slot, const CVector3& at)
    {
        Players().SetPlayerState(slot, PLAYER_STATE_ACTIVE);
        Players().PlacePlayer(slot, at, false);
    }

    // The test crypt as the current level.
    const CRandomDungeon& LoadDungeon()
    {
        SLevelLoadRequest request;
        request.levelIndex = 3;
        request.templateName = "TestCrypt";
        EXPECT_TRUE(world.GetLevelHolder()->LoadLevel(request));
        return *world.GetRandomDungeon();
    }
    // The centre of a cell whose whole footprint lies in a room other than
    // except; asserts that there is one.
    static CVector3 RoomCellCentre(const CRandomDungeon& dungeon, std::int32_t except = -1)
    {
        for (std::int32_t y = 0; y < dungeon.GetHeight(); ++y) {
            for (std::int32_t x = 0; x < dungeon.GetWidth(); ++x) {
                const CVector3 centre(x * 2.0f + 1.0f, 0.0f, y * 2.0f + 1.0f);
                const std::int32_t room = dungeon.GetRoomIdAt(centre);
                if (room >= 0 && room != except)
                    return centre;
            }
        }
        ADD_FAILURE() << "no room cell";
        return {};
    }

    ServerDungeonTest::CRecordingServices services;
};

} // namespace PlayerTest
