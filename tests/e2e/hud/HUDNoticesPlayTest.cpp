// The server's notices in the running game: the main mode with its own local
// server on the built content. Logic commands sent by the server itself (a
// horde title, an inventory notice, a buff, a god message) come through the
// connection to the local player's HUD and god panel, and a relic the server
// puts up for sale beside the player shows its price. With
// FJT_HUD_NOTICES_CAPTURE=<file.png> the frame after them is written out.

#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/e2e/content/GameHarness.h"
#include "tests/e2e/hud/HUDPlayUtil.h"

#include "app/MainApp.h"
#include "client/components/ComponentLoaClient.h"
#include "client/components/ComponentPickupClient.h"
#include "client/components/ComponentPlayerGUI.h"
#include "game/components/ComponentParams.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/presentation/HUDMessageManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "net/Client.h"
#include "net/Server.h"
#include "net/ServerThread.h"
#include "tests/support/Files.h"
#include "tests/support/Png.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using namespace HUDPlay;

using HUDNotices = ContentTest::CScratchTest;

template <typename T> T* LocalComponent(EComponentType type)
{
    CClientEntity* player = LocalPlayer();
    return player ? dynamic_cast<T*>(player->GetComponent(type)) : nullptr;
}

// As the server's own components send them, on the server's side of the lock.
void SendFromServer(std::uint16_t command, const std::vector<std::uint8_t>& payload)
{
    LockServer();
    if (CServer* server = GetLocalServerForTest())
        server->SendLogicCommandToOwner(0, command, payload.data(), static_cast<std::uint32_t>(payload.size()));
    UnlockServer();
}

std::vector<std::uint8_t> Le(std::initializer_list<std::pair<std::uint32_t, int>> fields)
{
    std::vector<std::uint8_t> out;
    for (const auto& [value, bytes] : fields)
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return out;
}

} // namespace

TEST_F(HUDNotices, TheServersCommandsReachTheHUDAndTheGodPanel)
{
    const std::unique_ptr<ContentTest::CGameHarness> started = PlayIntoALevelOfTheMainMode(scratch);
    ASSERT_NE(started, nullptr);
    ContentTest::CGameHarness& game = *started;
    ASSERT_TRUE(RunUntil(game, 600, [] {
        const auto* hud = LocalComponent<CComponentPlayerGUI>(COMPONENT_PLAYER_GUI);
        return hud && hud->IsHUDVisible() && hud->GetMaxHealth() > 0;
    })) << "the local player's HUD never showed in the level";

    auto* hud = LocalComponent<CComponentPlayerGUI>(COMPONENT_PLAYER_GUI);
    auto* loa = LocalComponent<CComponentLoaClient>(COMPONENT_LOA);
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(loa, nullptr);
    ASSERT_NE(loa->GetPanel(), nullptr);
    EXPECT_FLOAT_EQ(loa->GetPanel()->GetControl()->GetFader(), 0.0f);
    const std::uint16_t id = LocalPlayer()->GetId();

    // A good for sale two units from the player, as a shop's stand places it.
    std::uint16_t goodId = CClientEntity::kNoEntity;
    LockServer();
    if (CServer* server = GetLocalServerForTest()) {
        CEntityManager* entities = server->GetWorld() ? server->GetWorld()->GetEntityManager() : nullptr;
        const CEntity* player = entities ? entities->GetEntityById(id).Get() : nullptr;
        CEntity* good = player ? entities->SpawnEntityWithDefaultTeam("JUVO_RELIC", player->GetPosition() +
                                                                          CVector3(2.0f, 0.0f, 0.0f), {}, {}, -1,
                                                                      CComponentParamsMap(), 0, false, 0, 0)
                                     .Get()
                               : nullptr;
        if (auto* pickup = good ? dynamic_cast<CComponentPickup*>(good->GetComponent(COMPONENT_PICKUP)) : nullptr) {
            pickup->SetForSale(true);
            goodId = good->GetId();
        }
    }
    UnlockServer();
    ASSERT_NE(goodId, CClientEntity::kNoEntity);

    SendFromServer(CComponentPlayerGUI::SERVER_HORDE, Le({{3, 4}}));
    SendFromServer(CComponentPlayerGUI::SERVER_INVENTORY_FULL, {});
    SendFromServer(CComponentPlayerGUI::SERVER_BUFF_ADDED, Le({{id, 2}, {900, 2}, {0, 2}, {0, 2}, {100, 4}}));
    SendFromServer(CComponentLoaClient::kGodMessageCommand, Le({{12, 4}}));
    const bool arrived = RunUntil(game, 90, [hud, loa] {
        const CClientWorld* world = World();
        const CHUDMessageManager* messages = world ? world->GetHUDMessageManager() : nullptr;
        return messages && messages->IsLevelTitleActive() && hud->GetNoticeTimer() > 0.0f &&
               hud->GetBuffs().count(900) == 1 && loa->GetMessageTimer() > 0.0f;
    });
    EXPECT_TRUE(arrived) << "title " << World()->GetHUDMessageManager()->IsLevelTitleActive() << ", notice "
                         << hud->GetNoticeTimer() << ", buffs " << hud->GetBuffs().size() << ", god "
                         << loa->GetMessageTimer();
    EXPECT_FLOAT_EQ(loa->GetPanel()->GetControl()->GetFader(), 1.0f);

    CClientEntity* good = nullptr;
    EXPECT_TRUE(RunUntil(game, 90, [&good, goodId] {
        good = World()->GetEntityManager().GetEntityById(goodId).Get();
        const auto* pickup = good ? dynamic_cast<CComponentPickupClient*>(good->GetComponent(COMPONENT_PICKUP)) : nullptr;
        return pickup && pickup->IsForSale() && pickup->GetPriceTag() && pickup->GetPriceTag()->IsVisible();
    })) << "the good's price tag never showed";

    if (const char* path = std::getenv("FJT_HUD_NOTICES_CAPTURE")) {
        TestSupport::SImage image;
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(game.RunFrame(kFrameSeconds, i == 9 ? &image : nullptr));
        EXPECT_TRUE(TestSupport::WritePng(path, image));
    }

    // The god's line goes after its three seconds.
    EXPECT_TRUE(RunUntil(game, 150, [loa] { return loa->GetPanel()->GetControl()->GetFader() == 0.0f; }));
}
