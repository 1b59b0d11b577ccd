// The first level of a run as its player meets it: the main mode with its
// own local server on the built content, the run map's first node entered
// as a player enters it (fixed seeds). The player is set down beside each
// thing in turn, as walking there would leave them, and acts with the
// profile's interact key: the lever's prompt and its timed fill, the lamp it
// switches, the talking shrine's speech, the vendor's window, the torches'
// lights, the bumper that throws the player back from the magnet, and the
// door out that asks first. With FJT_FIRST_LEVEL_FRAMES=<folder> the frames
// of each meeting are written there.

#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/e2e/content/GameHarness.h"
#include "tests/e2e/hud/HUDPlayUtil.h"

#include "client/components/ClientPanel.h"
#include "client/components/ComponentBumperClient.h"
#include "client/components/ComponentDialogClient.h"
#include "client/components/ComponentDoorClient.h"
#include "client/components/ComponentLight.h"
#include "client/components/ComponentPlayerGUI.h"
#include "client/components/ComponentUsableCompoundClient.h"
#include "client/components/ComponentUsableLightClient.h"
#include "client/components/ComponentUsableVendorClient.h"
#include "platform/input/Input.h"
#include "engine/pipeline/lights/Light.h"
#include "engine/scene/nodes/EngineLightWrapper.h"
#include "game/session/PlayerProfile.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/world/Archetype.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientWorld.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "gui/GUIControlWrapper.h"
#include "net/Client.h"
#include "net/GameMode.h"
#include "net/Server.h"
#include "net/ServerThread.h"
#include "tests/support/Files.h"
#include "tests/support/Png.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace HUDPlay;

using FirstLevel = ContentTest::CScratchTest;

// The interact key's row of the profile's bindings.
constexpr int kInteractRow = CComponentUsableCompoundClient::kInteractBindingRow;

float FlatDistance(const CVector3& a, const CVector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The level's entity of an archetype nearest to a point.
CClientEntity* Find(const char* archetype, const CVector3& near = {})
{
    CClientWorld* world = World();
    if (!world)
        return nullptr;
    CClientEntity* best = nullptr;
    for (const auto& [id, entity] : world->GetEntityManager().GetEntities()) {
        if (!entity || !entity->GetArchetype() || entity->GetArchetype()->GetName() != archetype)
            continue;
        if (!best || FlatDistance(entity->GetPosition(), near) < FlatDistance(best->GetPosition(), near))
            best = entity;
    }
    return best;
}

template <typename T> T* Part(CClientEntity* entity, EComponentType type)
{
    if (!entity)
        return nullptr;
    if (auto* direct = dynamic_cast<T*>(entity->GetComponent(type)))
        return direct;
    for (const EComponentType container : {COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND}) {
        if (IClientComponent* compound = entity->GetComponent(container)) {
            if (auto* found = dynamic_cast<T*>(compound))
                return found;
            if (auto* found = dynamic_cast<T*>(compound->FindComponent(COMPONENT_USABLE, type)))
                return found;
        }
    }
    return nullptr;
}

// Where a walk would have left the player: set down on the server, which
// tells the client of the jump.
bool PutLocalPlayerAt(const CVector3& at)
{
    CClientEntity* local = LocalPlayer();
    if (!local)
        return false;
    bool placed = false;
    LockServer();
    if (CServer* server = GetLocalServerForTest()) {
        CEntityManager* entities = server->GetWorld() ? server->GetWorld()->GetEntityManager() : nullptr;
        if (CEntity* player = entities ? entities->GetEntityById(local->GetId()).Get() : nullptr) {
            player->Teleport(CVector3(at.x, player->GetPosition().y, at.z));
            placed = true;
        }
    }
    UnlockServer();
    return placed;
}

// The fight the player would win first: every enemy with health in the
// player's room falls, on the server.
void ClearThePlayersRoom()
{
    CClientEntity* local = LocalPlayer();
    if (!local)
        return;
    LockServer();
    if (CServer* server = GetLocalServerForTest()) {
        CEntityManager* entities = server->GetWorld() ? server->GetWorld()->GetEntityManager() : nullptr;
        const CEntity* player = entities ? entities->GetEntityById(local->GetId()).Get() : nullptr;
        for (std::uint32_t id = 0; player && id < 0xFFFF; ++id) {
            CEntity* entity = entities->GetEntityById(static_cast<std::uint16_t>(id)).Get();
            auto* health = entity ? dynamic_cast<CComponentTakeDamage*>(entity->GetComponent(COMPONENT_TAKE_DAMAGE))
                                  : nullptr;
            if (health && entity->IsEnemyTeam() && entity->GetZoneId() == player->GetZoneId())
                health->Kill(CHandle<CEntity>());
        }
    }
    UnlockServer();
}

// A key of the profile's bindings pressed or let go on the game's window,
// as the keyboard sends it.
void Key(int row, bool down)
{
    const CPlayerProfile* profile = GetPlayerProfile();
    if (!profile)
        return;
    const int code = profile->GetData().keyBindings.code[row];
    int scancode = -1;
    for (int s = 0; s < SDL_NUM_SCANCODES && scancode < 0; ++s)
        if (Platform::VirtualKeyFromScancode(s) == code)
            scancode = s;
    std::uint32_t window = 0;
    for (std::uint32_t id = 1; id <= 64 && window == 0; ++id)
        if (SDL_GetWindowFromID(id))
            window = id;
    if (scancode < 0 || window == 0)
        return;
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    event.key.windowID = window;
    SDL_PushEvent(&event);
}

void Interact(bool down) { Key(kInteractRow, down); }

bool Frames(ContentTest::CGameHarness& game, int count)
{
    for (int i = 0; i < count; ++i)
        if (!game.RunFrame(kFrameSeconds))
            return false;
    return true;
}

// A short press of the interact key, as a player taps it.
void Press(ContentTest::CGameHarness& game)
{
    Interact(true);
    Frames(game, 6);
    Interact(false);
}

// The movement keys of the profile's rows 1 to 4 (up, down, left, right
// on the screen) that x and z name.
void Move(int x, int z, bool down)
{
    if (z > 0)
        Key(1, down);
    if (z < 0)
        Key(2, down);
    if (x < 0)
        Key(3, down);
    if (x > 0)
        Key(4, down);
}

float CompassDegrees(float x, float z) { return std::atan2(x, z) * 57.2957795f; }

float AngleBetween(float a, float b)
{
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

// The camera's yaw as the movement keys feel it: up on the screen walks
// this compass angle of the world.
::testing::AssertionResult FeelTheCamera(ContentTest::CGameHarness& game, float& yaw)
{
    // The keys steer only once the playing screen is up.
    if (!RunUntil(game, 600, [] {
            const IGameMode* mode = GetMainApp().GetClient() ? GetMainApp().GetClient()->GetGameMode() : nullptr;
            return mode && mode->GetCurrentState() && mode->GetCurrentState()->GetStateId() == STATE_PLAYING;
        }))
        return ::testing::AssertionFailure() << "the playing screen never came";
    const CVector3 before = LocalPlayer()->GetPosition();
    Move(0, 1, true);
    const bool walked = RunUntil(game, 90, [&] { return FlatDistance(LocalPlayer()->GetPosition(), before) > 1.0f; });
    Move(0, 1, false);
    const CVector3 way = LocalPlayer()->GetPosition() - before;
    if (!walked || !Frames(game, 10))
        return ::testing::AssertionFailure() << "the up key walked the player only " << std::hypot(way.x, way.z);
    yaw = CompassDegrees(way.x, way.z);
    return ::testing::AssertionSuccess();
}

// A walk into a thing, as a player makes it: set down a little way from it
// on the side of a point (free floor), then the movement keys held towards
// it until done holds or the frames run out, then thenWhileHeld still
// leaning on it; the keys are let go after.
bool WalkInto(ContentTest::CGameHarness& game, float yaw, const CClientEntity& thing, const CVector3& side,
              float reach, int frames, const std::function<bool()>& done, const std::function<void()>& thenWhileHeld = {})
{
    const CVector3 toSide = side - thing.GetPosition();
    const float wanted = CompassDegrees(-toSide.x, -toSide.z);
    // Of the eight ways the keys walk, the nearest to the wanted one.
    int bestX = 0;
    int bestZ = 1;
    float bestAngle = yaw;
    for (int x = -1; x <= 1; ++x) {
        for (int z = -1; z <= 1; ++z) {
            const float angle = CompassDegrees(static_cast<float>(x), static_cast<float>(z)) + yaw;
            if ((x != 0 || z != 0) && AngleBetween(angle, wanted) < AngleBetween(bestAngle, wanted)) {
                bestX = x;
                bestZ = z;
                bestAngle = angle;
            }
        }
    }
    const float back = (bestAngle + 180.0f) / 57.2957795f;
    const CVector3 from = thing.GetPosition() + CVector3(std::sin(back), 0.0f, std::cos(back)) * reach;
    if (!PutLocalPlayerAt(from) ||
        !RunUntil(game, 90, [&] { return FlatDistance(LocalPlayer()->GetPosition(), from) < 1.5f; }))
        return false;
    Move(bestX, bestZ, true);
    const bool reached = RunUntil(game, frames, done);
    if (reached && thenWhileHeld)
        thenWhileHeld();
    Move(bestX, bestZ, false);
    return reached;
}

// The frame after the check, written out on request.
void KeepFrame(ContentTest::CGameHarness& game, const char* name)
{
    const char* folder = std::getenv("FJT_FIRST_LEVEL_FRAMES");
    if (!folder)
        return;
    TestSupport::SImage image;
    if (game.RunFrame(kFrameSeconds, &image))
        TestSupport::WritePng(std::string(folder) + "/" + name + ".png", image);
}

// The run's first node entered from its map, the player's HUD up and the
// level's things arrived; false (with the reason) when it did not get there.
::testing::AssertionResult IntoTheFirstLevel(ContentTest::CGameHarness& game)
{
    if (!game.GetFailure().empty())
        return ::testing::AssertionFailure() << "the game did not start: " << game.GetFailure();
    if (!ContentTest::PlayIntoALevel(game, kFrameSeconds, 1500))
        return ::testing::AssertionFailure() << "the run never left its map for a level";
    const bool ready = RunUntil(game, 600, [] {
        CClientEntity* player = LocalPlayer();
        const auto* hud = player ? dynamic_cast<const CComponentPlayerGUI*>(player->GetComponent(COMPONENT_PLAYER_GUI))
                                 : nullptr;
        return hud && hud->IsHUDVisible() && Find("VENDOR") && Find("EXIT_DOOR_PROMPT");
    });
    if (!ready) {
        std::string seen;
        if (CClientWorld* world = World())
            for (const auto& [id, entity] : world->GetEntityManager().GetEntities())
                if (entity && entity->GetArchetype())
                    seen += " " + entity->GetArchetype()->GetName();
        return ::testing::AssertionFailure() << "the first level's player or things never came; seen:" << seen;
    }
    return ::testing::AssertionSuccess();
}

const char* const kConfig = "*DEFAULT_GAME_MODE \"MAIN\"\n*CREATE_SERVER 1\n*CREATE_CLIENT 1\n*RANDOM_SEED 0\n";

} // namespace

TEST_F(FirstLevel, TheTorchesBurnAndTheLeverFillsItsBarAndPutsItsLampOut)
{
    TestSupport::WriteFile(scratch / "home/Quarnel/Full Juvo Tavorak/Config.cfg", kConfig);
    ContentTest::CGameHarness game(scratch, kWindowed);
    ASSERT_TRUE(IntoTheFirstLevel(game));
    const CVector3 start = LocalPlayer()->GetPosition();

    // The torches burn: each has its flickering point light, switched on.
    CClientEntity* torch = Find("TORCH", start);
    ASSERT_NE(torch, nullptr) << "no torch in the first level";
    auto* torchLight = Part<CComponentLight>(torch, COMPONENT_LIGHT);
    ASSERT_NE(torchLight, nullptr);
    ASSERT_NE(torchLight->GetLight(), nullptr);
    EXPECT_TRUE(torchLight->GetLight()->GetNode()->IsOn());
    EXPECT_GT(torchLight->GetLight()->GetPendingMultiplier(), 0.0f);
    EXPECT_GT(torchLight->GetLight()->GetPendingDiffuseTint().r, 0.0f);
    float yaw = 0.0f;
    ASSERT_TRUE(FeelTheCamera(game, yaw));

    // The lever lamp: lit while ready, its prompt on touching it, a timed
    // fill under the held key, and then it goes dark.
    CClientEntity* lever = Find("LEVER_LIGHT", start);
    ASSERT_NE(lever, nullptr);
    auto* leverUse = Part<CComponentUsableCompoundClient>(lever, COMPONENT_USABLE_COMPOUND);
    auto* leverLamp = Part<CComponentUsableLightClient>(lever, COMPONENT_USABLE_LIGHT);
    auto* leverLight = Part<CComponentLight>(lever, COMPONENT_LIGHT);
    ASSERT_NE(leverUse, nullptr);
    ASSERT_NE(leverLamp, nullptr);
    ASSERT_NE(leverLight, nullptr);
    ASSERT_NE(leverLight->GetLight(), nullptr);
    ASSERT_TRUE(RunUntil(game, 90, [&] { return leverLamp->GetLevel() >= 1.0f; })) << "the lamp never burned";
    EXPECT_NEAR(leverLight->GetLight()->GetPendingMultiplier(), 2.0f, 1e-3f) << "the lamp's light is not at full";
    ASSERT_TRUE(WalkInto(game, yaw, *lever, start, 2.2f, 90, [&] {
        return leverUse->IsPromptOn() && leverUse->GetPromptPanel() && leverUse->GetPromptPanel()->IsVisible();
    })) << "the lever's prompt never showed on walking into it";
    ASSERT_TRUE(Frames(game, 5));
    EXPECT_TRUE(leverUse->IsPromptOn()) << "the prompt went when the player stopped against the lever";
    KeepFrame(game, "lever-prompt");
    // The server's second of use runs on its own clock and may pass in one
    // or two of this client's frames on a loaded machine: what counts is that
    // the bar showed while the key was held.
    Interact(true);
    bool filling = false;
    TestSupport::SImage fillingFrame;
    for (int frame = 0; frame < 90 && !filling && leverLamp->IsLit(); ++frame) {
        TestSupport::SImage image;
        ASSERT_TRUE(game.RunFrame(kFrameSeconds, std::getenv("FJT_FIRST_LEVEL_FRAMES") ? &image : nullptr));
        filling = leverUse->IsInUse() && leverUse->GetProgressPanel() && leverUse->GetProgressPanel()->IsVisible();
        if (filling) {
            fillingFrame = image;
            EXPECT_TRUE(leverUse->IsPromptHidden()) << "the prompt stays up while the bar fills";
        }
    }
    ASSERT_TRUE(filling) << "the held key never showed the lever's bar (the lamp "
                         << (leverLamp->IsLit() ? "still lit)" : "out already)");
    if (const char* folder = std::getenv("FJT_FIRST_LEVEL_FRAMES"))
        TestSupport::WritePng(std::string(folder) + "/lever-using.png", fillingFrame);
    ASSERT_TRUE(RunUntil(game, 120, [&] { return !leverLamp->IsLit(); })) << "the pulled lever never put the lamp out";
    Interact(false);
    ASSERT_TRUE(RunUntil(game, 30, [&] { return leverLamp->GetLevel() < 0.9f; }));
    EXPECT_LT(leverLight->GetLight()->GetPendingMultiplier(), 1.8f) << "the lamp's light does not follow the lever";
    EXPECT_FALSE(leverUse->GetProgressPanel()->IsVisible());
}

TEST_F(FirstLevel, TheTalkingShrineSpeaksWhenUsed)
{
    TestSupport::WriteFile(scratch / "home/Quarnel/Full Juvo Tavorak/Config.cfg", kConfig);
    ContentTest::CGameHarness game(scratch, kWindowed);
    ASSERT_TRUE(IntoTheFirstLevel(game));
    const CVector3 start = LocalPlayer()->GetPosition();
    float yaw = 0.0f;
    ASSERT_TRUE(FeelTheCamera(game, yaw));
    CClientEntity* shrine = Find("TALKING_SHRINE", start);
    ASSERT_NE(shrine, nullptr);
    auto* shrineUse = Part<CComponentUsableCompoundClient>(shrine, COMPONENT_USABLE_COMPOUND);
    auto* dialog = Part<CComponentDialogClient>(shrine, COMPONENT_DIALOG);
    ASSERT_NE(shrineUse, nullptr);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->GetSpeakerBox(), nullptr);
    EXPECT_FALSE(dialog->IsSpeaking());
    ASSERT_TRUE(WalkInto(game, yaw, *shrine, start, 2.5f, 90, [&] { return shrineUse->IsPromptOn(); }, [&] { Press(game); }))
        << "the shrine's prompt never showed on walking into it";
    ASSERT_TRUE(RunUntil(game, 120, [&] { return dialog->IsSpeaking() && dialog->GetCurrentStep(); }))
        << "the shrine never spoke";
    KeepFrame(game, "shrine-speaks");
}

TEST_F(FirstLevel, TheVendorOpensTheShopWithItsOffers)
{
    TestSupport::WriteFile(scratch / "home/Quarnel/Full Juvo Tavorak/Config.cfg", kConfig);
    ContentTest::CGameHarness game(scratch, kWindowed);
    ASSERT_TRUE(IntoTheFirstLevel(game));
    const CVector3 start = LocalPlayer()->GetPosition();
    float yaw = 0.0f;
    ASSERT_TRUE(FeelTheCamera(game, yaw));
    CClientEntity* vendor = Find("VENDOR", start);
    ASSERT_NE(vendor, nullptr);
    auto* vendorUse = Part<CComponentUsableCompoundClient>(vendor, COMPONENT_USABLE_COMPOUND);
    auto* shop = Part<CComponentUsableVendorClient>(vendor, COMPONENT_USABLE_VENDOR);
    ASSERT_NE(vendorUse, nullptr);
    ASSERT_NE(shop, nullptr);
    EXPECT_FALSE(shop->IsOpen());
    ASSERT_TRUE(WalkInto(game, yaw, *vendor, start, 2.5f, 90, [&] { return vendorUse->IsPromptOn(); }, [&] { Press(game); }))
        << "the vendor's prompt never showed on walking into him";
    ASSERT_TRUE(RunUntil(game, 150, [&] { return shop->IsOpen() && shop->AreItemsFilled() && shop->GetWindowAlpha() > 0.99f; }))
        << "the vendor's window never opened with its offers: open " << shop->IsOpen() << ", filled "
        << shop->AreItemsFilled() << ", alpha " << shop->GetWindowAlpha();
    KeepFrame(game, "vendor-window");
}

TEST_F(FirstLevel, TheBumperThrowsTheLocalPlayerBack)
{
    TestSupport::WriteFile(scratch / "home/Quarnel/Full Juvo Tavorak/Config.cfg", kConfig);
    ContentTest::CGameHarness game(scratch, kWindowed);
    ASSERT_TRUE(IntoTheFirstLevel(game));
    const CVector3 start = LocalPlayer()->GetPosition();
    float yaw = 0.0f;
    ASSERT_TRUE(FeelTheCamera(game, yaw));

    // Into the machine room, by the door out: its things come into the client's view.
    CClientEntity* exit = Find("EXIT_DOOR_PROMPT", start);
    ASSERT_NE(exit, nullptr);
    CVector3 inward = start - exit->GetPosition();
    inward.y = 0.0f;
    ASSERT_TRUE(PutLocalPlayerAt(exit->GetPosition() + inward * (4.0f / inward.Length())));
    ASSERT_TRUE(RunUntil(game, 300, [] { return Find("BUMPER") && Find("MAGNET"); })) << "the machine room never showed";

    // A walk into the bumper from the room's middle: it throws the player back.
    CClientEntity* bumper = Find("BUMPER", start);
    ASSERT_NE(bumper, nullptr);
    auto* bumps = Part<CComponentBumperClient>(bumper, COMPONENT_BUMPER);
    ASSERT_NE(bumps, nullptr);
    ClearThePlayersRoom();
    const std::uint32_t flashesBefore = bumps->GetFlashCount();
    // Walking on into it, the player comes within touch and is thrown back
    // against the held keys.
    float nearest = 1e9f;
    float thrown = 0.0f;
    ASSERT_TRUE(WalkInto(game, yaw, *bumper, exit->GetPosition(), 2.5f, 120, [&] {
        const float now = FlatDistance(LocalPlayer()->GetPosition(), bumper->GetPosition());
        nearest = std::min(nearest, now);
        if (nearest < 1.6f)
            thrown = std::max(thrown, now - nearest);
        return thrown > 1.5f;
    })) << "the bumper never threw the player back; nearest " << nearest << ", thrown " << thrown;
    EXPECT_GT(bumps->GetFlashCount(), flashesBefore) << "the bumper did not flash";
    KeepFrame(game, "bumper");
}

TEST_F(FirstLevel, TheDoorOutAsksBeforeItLetsThePlayerThrough)
{
    TestSupport::WriteFile(scratch / "home/Quarnel/Full Juvo Tavorak/Config.cfg", kConfig);
    ContentTest::CGameHarness game(scratch, kWindowed);
    ASSERT_TRUE(IntoTheFirstLevel(game));
    const CVector3 start = LocalPlayer()->GetPosition();
    float yaw = 0.0f;
    ASSERT_TRUE(FeelTheCamera(game, yaw));
    CClientEntity* exit = Find("EXIT_DOOR_PROMPT", start);
    ASSERT_NE(exit, nullptr);

    // The door out asks before it lets the player through.
    auto* exitUse = Part<CComponentUsableCompoundClient>(exit, COMPONENT_USABLE_COMPOUND);
    auto* door = Part<CComponentDoorClient>(exit, COMPONENT_DOOR);
    ASSERT_NE(exitUse, nullptr);
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(door->IsBoxShown());
    // The way is clear once the room's dead have fallen.
    CVector3 inward = start - exit->GetPosition();
    inward.y = 0.0f;
    ASSERT_TRUE(PutLocalPlayerAt(exit->GetPosition() + inward * (4.0f / inward.Length())));
    ASSERT_TRUE(RunUntil(game, 300, [] { return Find("BUMPER") != nullptr; })) << "the room by the door never showed";
    // The room's dead come as it wakes: each falls as it comes.
    for (int i = 0; i < 6; ++i) {
        ClearThePlayersRoom();
        ASSERT_TRUE(Frames(game, 10));
    }
    // The room's machines and late-waking dead may push the player off the
    // way: each try starts again from three units out.
    bool prompted = false;
    for (int attempt = 0; attempt < 3 && !prompted; ++attempt) {
        prompted = WalkInto(game, yaw, *exit, start, 3.0f, 90, [&] {
            ClearThePlayersRoom();
            return exitUse->IsPromptOn() && FlatDistance(LocalPlayer()->GetPosition(), exit->GetPosition()) < 2.0f;
        }, [&] { Press(game); });
    }
    ASSERT_TRUE(prompted) << "the door's prompt never showed on walking into it";
    ASSERT_TRUE(RunUntil(game, 120, [&] { return door->IsBoxShown(); }))
        << "the door never asked; prompt " << exitUse->IsPromptOn() << ", in use " << exitUse->IsInUse() << ", at "
        << FlatDistance(LocalPlayer()->GetPosition(), exit->GetPosition()) << ", heights "
        << LocalPlayer()->GetPosition().y << " " << exit->GetPosition().y << ", door open " << door->IsOpen();
    KeepFrame(game, "door-asks");
    CClient* client = GetMainApp().GetClient();
    EXPECT_EQ(client->GetClientState(), CLIENT_STATE_LEVEL) << "the door let the player out without an answer";
}
