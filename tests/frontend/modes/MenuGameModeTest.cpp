// The menus: the main menu once the profile is ready, the multiplayer screen
// above it after a connection error, an outside lobby join tried once, the
// head following the profile's mask, and the Halloween scene by date.

#include "frontend/modes/MenuGameMode.h"
#include "net/Client.h"
#include "net/ClientStandins.h"
#include "core/StringUtils.h"
#include "net/StartRequests.h"
#include "tests/support/BlankGameModeState.h"

#include <gtest/gtest.h>

namespace {

// Steps a menu mode by hand and checks which screen it makes current. The state factory is swapped
// for one that returns blank states, so what is tested is the mode's own choice of screen and not
// the screens. A test loads the mode and then updates it twice: the first update still waits for
// the profile, the second opens the screen. The factory, the start requests and the Halloween date
// test outlive a menu object, so the fixture puts them back after each test.
constexpr float kStep = 1.0f / 30.0f;

class CTestMenu : public CMenuGameMode {
public:
    using CMenuGameMode::CMenuGameMode;
    // Set before stepping: with 4, selections 2 and 3 are taken and 4 is ignored.
    std::int32_t masks = 0;

protected:
    std::int32_t GetMaskCount() const override { return masks; }
    // Lets Load pass with no font manager; a plain CMenuGameMode fails there.
    std::int32_t AcquireFont() override { return 3; }
};

std::unique_ptr<IGameModeState> MakeStandinState(std::int32_t id, IGameMode& mode)
{
    // Both ends of the range are valid ids; anything outside gets no state.
    if (id < kFirstStateId || id > kLastStateId)
        return nullptr;
    return std::make_unique<TestSupport::CBlankGameModeState>(&mode, id);
}

class MenuMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the swap, or TearDown would have nothing to restore.
        previous = GetGameModeStateFactory();
        SetGameModeStateFactory(&MakeStandinState);
        ResetStartRequests();
    }
    void TearDown() override
    {
        SetGameModeStateFactory(previous);
        ResetStartRequests();
        // Drops a lambda that a test may have installed through the static setter.
        CMenuGameMode::SetHalloweenTest(nullptr);
    }
    // Gives STATE_NONE while no screen is open, so a test can compare ids without a null check.
    std::int32_t Current(const IGameMode& mode) const
    {
        return mode.GetCurrentState() ? mode.GetCurrentState()->GetStateId() : STATE_NONE;
    }

    FGameModeStateFactory previous = nullptr;
    CStandinClientServices services;
    // Declared after the services it points to, so it is destroyed before them.
    CClient client{nullptr, &services};
};

TEST_F(MenuMode, TheMainMenuOpensAtTheSecondStepWithEveryScreenMade)
{
    CTestMenu menu(&client);
    ASSERT_TRUE(menu.Load());
    ASSERT_TRUE(menu.Init());
    EXPECT_EQ(menu.GetStateCount(), 8u);
    EXPECT_EQ(menu.GetModeId(), MODE_MENU);
    menu.Update(kStep);
    EXPECT_EQ(menu.GetPhase(), CMenuGameMode::kPhaseWaitingForProfile);
    EXPECT_EQ(Current(menu), STATE_NONE);
    menu.Update(kStep);
    EXPECT_EQ(menu.GetPhase(), CMenuGameMode::kPhaseRunning);
    EXPECT_EQ(Current(menu), STATE_MAIN_MENU);
    // One entry: nothing lies beneath the main menu.
    EXPECT_EQ(menu.GetHistorySize(), 1u);
}

TEST_F(MenuMode, AfterAConnectionErrorTheMultiplayerScreenOpensAboveTheMainMenu)
{
    // Set before the menu runs, because the second step picks the screen.
    client.SetFirstMenuState(STATE_DEATH_MATCH_MENU);
    CTestMenu menu(&client);
    ASSERT_TRUE(menu.Load());
    menu.Update(kStep);
    menu.Update(kStep);
    EXPECT_EQ(Current(menu), STATE_DEATH_MATCH_MENU);
    // Going back proves the main menu was put beneath the multiplayer screen.
    menu.GoBack();
    EXPECT_EQ(Current(menu), STATE_MAIN_MENU);
}

TEST_F(MenuMode, AnOutsideLobbyJoinOpensTheMultiplayerScreenOnceAndNotInTheNextMenus)
{
    GetStartRequests().lobbyJoin.pending = true;
    {
        CTestMenu menu(&client);
        ASSERT_TRUE(menu.Load());
        menu.Update(kStep);
        menu.Update(kStep);
        EXPECT_EQ(Current(menu), STATE_DEATH_MATCH_MENU);
        EXPECT_EQ(menu.GetHistorySize(), 2u);
        EXPECT_FALSE(GetStartRequests().lobbyJoin.pending);
        // The request was consumed by the steps above, so asking again finds nothing to join.
        EXPECT_FALSE(menu.HandlePendingJoin());
    }
    CTestMenu again(&client);
    ASSERT_TRUE(again.Load());
    again.Update(kStep);
    again.Update(kStep);
    EXPECT_EQ(Current(again), STATE_MAIN_MENU);
}

TEST_F(MenuMode, WithoutTheMultiplayerScreenAnOutsideJoinIsDropped)
{
    // Load is not called, so no screens were made and the requests have nowhere to go.
    CTestMenu menu(&client);
    GetStartRequests().connect.pending = true;
    GetStartRequests().lobbyJoin.pending = true;
    EXPECT_FALSE(menu.HandlePendingJoin());
    EXPECT_FALSE(GetStartRequests().connect.pending);
    EXPECT_FALSE(GetStartRequests().lobbyJoin.pending);
}

TEST_F(MenuMode, TheHeadFollowsTheProfilesMaskAtTheNextStepAndIgnoresAMaskPastTheTable)
{
    CTestMenu menu(&client);
    menu.masks = 4;
    services.GetProfileData().selectedMask = 2;
    ASSERT_TRUE(menu.Load());
    // No model manager here, so no character: the head comes at the first step.
    EXPECT_EQ(menu.GetHeadMask(), -1);
    menu.Update(kStep);
    EXPECT_EQ(menu.GetHeadMask(), 2);
    services.GetProfileData().selectedMask = 3;
    menu.Update(kStep);
    EXPECT_EQ(menu.GetHeadMask(), 3);
    // Four masks are numbered 0 to 3, so 4 is the first index past the table and the head stays at
    // 3.
    services.GetProfileData().selectedMask = 4;
    menu.Update(kStep);
    EXPECT_EQ(menu.GetHeadMask(), 3);
}

TEST_F(MenuMode, AMissingFontFailsTheMenusAndAMissingSceneDoesNot)
{
    CMenuGameMode plain(&client); // no font manager here
    EXPECT_FALSE(plain.Load());
    CTestMenu menu(&client);
    ASSERT_TRUE(menu.Load());
    ASSERT_NE(menu.GetScene(), nullptr);
    EXPECT_FALSE(menu.GetScene()->IsLoaded());
    EXPECT_TRUE(menu.Init());
    // A frame must also run with a scene that did not load.
    menu.Interpolate(kStep, 0.5f);
    menu.Render();
    menu.Shutdown();
    EXPECT_EQ(menu.GetScene(), nullptr);
    EXPECT_EQ(menu.GetFont(), -1);
}

TEST_F(MenuMode, TheHalloweenTestPicksItsDateAndCanBeSwitched)
{
    EXPECT_TRUE(IsHalloweenDate(2026, 10, 31));
    EXPECT_FALSE(IsHalloweenDate(2026, 12, 29));
    CMenuGameMode::SetHalloweenTest([] { return true; });
    EXPECT_TRUE(CMenuGameMode::IsHalloween());
    CMenuGameMode::SetHalloweenTest([] { return false; });
    EXPECT_FALSE(CMenuGameMode::IsHalloween());
}

TEST_F(MenuMode, IpServerModeFollowsTheStartRequests)
{
    EXPECT_FALSE(CMenuGameMode::IsIpServerMode());
    // The mode is asked again after the flag changes, so the answer is not fixed at the first
    // call.
    GetStartRequests().directAddress = true;
    EXPECT_TRUE(CMenuGameMode::IsIpServerMode());
}

} // namespace
