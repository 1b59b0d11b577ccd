// The first level of a run as its player meets it: the main mode with its
// own local server on the built content, the run map's first node entered
// as a player enters it (fixed seeds). The player walks from the hall
// through the corridor into the machine room with the profile's movement
// keys; for the other meetings they are set down beside each thing in turn,
// as walking there would leave them, and act with the profile's interact
// key: the lever's prompt and its timed fill, the lamp it switches, the
// talking shrine's speech and the answers clicked in its box, the vendor's
// window and a sale clicked in it, the chest that dissolves once opened,
// the torches' lights, the bumper that throws the player back from the
// magnet, the magnet's pull and the launching pad's throw on the local
// player, the laser tower's beam, the quake stone's rings, the poison pool
// and the fence, and the door out that asks first. With
// FJT_FIRST_LEVEL_FRAMES=<folder> the frames of each meeting are written
// there.

#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/e2e/content/GameHarness.h"
#include "tests/e2e/hud/HUDPlayUtil.h"

#include "app/VirtualInput.h"
#include "client/components/ClientPanel.h"
#include "client/components/ComponentAcceleratorClient.h"
#include "client/components/ComponentAutomaticDoorClient.h"
#include "client/components/ComponentBumperClient.h"
#include "client/components/ComponentDialogClient.h"
#include "client/components/ComponentDoorClient.h"
#include "client/components/ComponentElectricFenceClient.h"
#include "client/components/ComponentIncreasingAreaClient.h"
#include "client/components/ComponentLight.h"
#include "client/components/ComponentMagnetClient.h"
#include "client/components/ComponentPlayerGUI.h"
#include "client/components/ComponentRayClient.h"
#include "client/components/ComponentShockwaveClient.h"
#include "client/components/ComponentUpdateMinimap.h"
#include "client/components/ComponentUsableCompoundClient.h"
#include "client/components/ComponentUsableLightClient.h"
#include "client/components/ComponentUsableVendorClient.h"
#include "client/components/ComponentVisualization.h"
#include "engine/pipeline/lights/Light.h"
#include "engine/scene/nodes/EngineLightWrapper.h"
#include "game/session/PlayerProfile.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/world/Archetype.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientWorld.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/controls/Console.h"
#include "net/ClientConsole.h"
#include "net/Client.h"
#include "net/GameMode.h"
#include "net/Server.h"
#include "net/ServerThread.h"
#include "tests/support/Files.h"
#include "tests/support/Png.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace HUDPlay;

// The interact key's row of the profile's bindings.
constexpr int kInteractRow = CComponentUsableCompoundClient::kInteractBindingRow;
// The shipped player's walk, in units a second.
constexpr float kWalkSpeed = 4.5f;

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

// A part of the level's entity of an archetype nearest to a point, found
// afresh each time: the client may make a thing's mirror anew (its room
// waking), so nothing found is kept across frames.
template <typename T> T* PartNear(const char* archetype, EComponentType type, const CVector3& near)
{
    return Part<T>(Find(archetype, near), type);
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

// The local player's place on the server; false without one.
bool ServerPlayerPosition(CVector3& out)
{
    CClientEntity* local = LocalPlayer();
    if (!local)
        return false;
    bool found = false;
    LockServer();
    if (CServer* server = GetLocalServerForTest()) {
        CEntityManager* entities = server->GetWorld() ? server->GetWorld()->GetEntityManager() : nullptr;
        if (const CEntity* player = entities ? entities->GetEntityById(local->GetId()).Get() : nullptr) {
            out = player->GetPosition();
            found = true;
        }
    }
    UnlockServer();
    return found;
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

// The local player's entity on the server, for what this file asks of it
// while the server is locked; null without one.
CEntity* ServerPlayer()
{
    CClientEntity* local = LocalPlayer();
    CServer* server = GetLocalServerForTest();
    CEntityManager* entities = server && server->GetWorld() ? server->GetWorld()->GetEntityManager() : nullptr;
    return local && entities ? entities->GetEntityById(local->GetId()).Get() : nullptr;
}

// The gold the player would have gathered by now, set on the server, which
// mirrors it to the HUD.
bool SetPlayersGold(std::uint32_t gold)
{
    bool set = false;
    LockServer();
    CEntity* player = ServerPlayer();
    if (auto* inventory = player ? dynamic_cast<CComponentInventory*>(player->GetComponent(COMPONENT_INVENTORY)) : nullptr) {
        inventory->SetGold(gold);
        set = true;
    }
    UnlockServer();
    return set;
}

// The player's inventory holds an item of the archetype, on the server.
bool PlayerCarries(const std::string& archetype)
{
    bool carries = false;
    LockServer();
    CEntity* player = ServerPlayer();
    if (auto* inventory = player ? dynamic_cast<CComponentInventory*>(player->GetComponent(COMPONENT_INVENTORY)) : nullptr)
        carries = inventory->HasItemNamed(archetype);
    UnlockServer();
    return carries;
}

// The lines of the client's console that hold a text, counted.
int ConsoleLinesWith(const std::u16string& text)
{
    CClient* client = GetMainApp().GetClient();
    auto* console = client ? dynamic_cast<CClientConsole*>(client->GetConsole()) : nullptr;
    GUI::CGUIControlWrapper* layout = console ? console->GetLayout() : nullptr;
    auto* output = layout ? dynamic_cast<GUI::CConsole*>(layout->GetControl()) : nullptr;
    if (!output)
        return -1;
    int count = 0;
    for (const GUI::ConsoleRow& row : output->GetRows()) {
        std::u16string line;
        for (const GUI::SConsoleSegment& segment : row)
            line += segment.text;
        if (line.find(text) != std::u16string::npos)
            ++count;
    }
    return count;
}

// A key of the profile's bindings pressed or let go on the game's window,
// as the keyboard sends it.
void Key(int row, bool down)
{
    const CPlayerProfile* profile = GetPlayerProfile();
    if (!profile)
        return;
    const std::int32_t scancode = VirtualInput::ScancodeOfVirtualKey(profile->GetData().keyBindings.code[row]);
    if (scancode >= 0 && VirtualInput::GameWindowId() != 0)
        VirtualInput::PushKey(scancode, down);
}

void Interact(bool down) { Key(kInteractRow, down); }

// The game's own loop, whose pace the local server keeps: a frame at most
// every 1/30 s of the wall clock, each stepping the client by the wall time
// since the one before (a tenth of a second at most). Frames of a fixed
// 1/30 s would run ahead of the server's wall-clock steps on a fast machine
// and behind them on a loaded one, where a walk overshoots its mark.
std::chrono::steady_clock::time_point& LastStep()
{
    static std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    return last;
}

// A frame's step at most: a loaded machine draws a frame in a fifth of a
// second, and the local server walks the player on meanwhile.
constexpr float kLongestStep = 0.25f;

// The seconds the last frame stepped.
float& LastStepSeconds()
{
    static float seconds = kFrameSeconds;
    return seconds;
}

float NextStepSeconds()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point due = LastStep() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(kFrameSeconds));
    if (Clock::now() < due)
        std::this_thread::sleep_until(due);
    const Clock::time_point now = Clock::now();
    const float seconds = std::chrono::duration<float>(now - LastStep()).count();
    LastStep() = now;
    LastStepSeconds() = std::clamp(seconds, kFrameSeconds, kLongestStep);
    return LastStepSeconds();
}

// One frame of the game's loop; the seconds it stepped in stepped.
bool Step(ContentTest::CGameHarness& game, TestSupport::SImage* image = nullptr, float* stepped = nullptr)
{
    const float seconds = NextStepSeconds();
    if (stepped)
        *stepped = seconds;
    return game.RunFrame(seconds, image);
}

// Frames until done holds (true), or the frames' time runs out or one
// fails (false).
bool Until(ContentTest::CGameHarness& game, int frames, const std::function<bool()>& done)
{
    for (float left = static_cast<float>(frames) * kFrameSeconds; left > 0.0f;) {
        float stepped = 0.0f;
        if (!Step(game, nullptr, &stepped))
            return false;
        if (done())
            return true;
        left -= stepped;
    }
    return false;
}

// Frames for the time of count fixed ones; false when one fails.
bool Frames(ContentTest::CGameHarness& game, int count)
{
    for (float left = static_cast<float>(count) * kFrameSeconds; left > 0.0f;) {
        float stepped = 0.0f;
        if (!Step(game, nullptr, &stepped))
            return false;
        left -= stepped;
    }
    return true;
}

// The interact key pressed and held until done holds (true) or the frames
// run out (false), then let go: the server takes the press at its own pace.
bool PressUntil(ContentTest::CGameHarness& game, int frames, const std::function<bool()>& done)
{
    Interact(true);
    const bool happened = Until(game, frames, done);
    Interact(false);
    return happened;
}

// Frames until the player stands still on the server too. The server
// takes a frame's inputs one tick at a time but a command at once, so on a
// loaded machine a use pressed just after the walk keys were let go starts
// while the server still walks the player on, past the thing's reach.
bool StandStill(ContentTest::CGameHarness& game, int frames)
{
    CVector3 last;
    if (!ServerPlayerPosition(last))
        return false;
    int still = 0;
    return Until(game, frames, [&] {
        CVector3 now;
        if (!ServerPlayerPosition(now))
            return false;
        still = FlatDistance(now, last) < 0.01f ? still + 1 : 0;
        last = now;
        return still >= 2;
    });
}

// A left click in the middle of a control, the cursor first.
bool Click(ContentTest::CGameHarness& game, GUI::CControl* control)
{
    return HUDPlay::ClickCentre(*control, [&](int count) { return Frames(game, count); });
}

// A left click on one of the speaker box's buttons, once the box shows it.
bool ClickDialogButton(ContentTest::CGameHarness& game, const CComponentDialogClient& dialog, const char* name)
{
    GUI::CGUIControlWrapper* box = dialog.GetSpeakerBox();
    GUI::CGUIControlWrapper* back = box ? box->FindChild("DialogBackground") : nullptr;
    GUI::CGUIControlWrapper* button = back ? back->FindChild(name) : nullptr;
    if (!button || !Until(game, 150, [&] { return button->GetControl()->IsVisible(); }))
        return false;
    return Click(game, button->GetControl());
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

void LetGoOfTheMovementKeys()
{
    for (int row = 1; row <= 4; ++row)
        Key(row, false);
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
    if (!Until(game, 600, [] {
            const IGameMode* mode = GetMainApp().GetClient() ? GetMainApp().GetClient()->GetGameMode() : nullptr;
            return mode && mode->GetCurrentState() && mode->GetCurrentState()->GetStateId() == STATE_PLAYING;
        }))
        return ::testing::AssertionFailure() << "the playing screen never came";
    const CVector3 before = LocalPlayer()->GetPosition();
    Move(0, 1, true);
    const bool walked = Until(game, 90, [&] { return FlatDistance(LocalPlayer()->GetPosition(), before) > 1.0f; });
    Move(0, 1, false);
    const CVector3 way = LocalPlayer()->GetPosition() - before;
    if (!walked || !Frames(game, 10))
        return ::testing::AssertionFailure() << "the up key walked the player only " << std::hypot(way.x, way.z);
    yaw = CompassDegrees(way.x, way.z);
    return ::testing::AssertionSuccess();
}

// One of the eight ways the movement keys walk: the keys x and z name, and
// the compass angle of the world it walks.
struct SKeyWay {
    int x = 0;
    int z = 0;
    float angle = 0.0f;
};

// Of the eight ways the keys walk under the camera's yaw, the nearest to a
// wanted compass angle.
SKeyWay NearestKeyWay(float yaw, float wanted)
{
    SKeyWay best{0, 1, yaw};
    for (int x = -1; x <= 1; ++x) {
        for (int z = -1; z <= 1; ++z) {
            const float angle = CompassDegrees(static_cast<float>(x), static_cast<float>(z)) + yaw;
            if ((x != 0 || z != 0) && AngleBetween(angle, wanted) < AngleBetween(best.angle, wanted))
                best = {x, z, angle};
        }
    }
    return best;
}

// A walk into a thing at a place, as a player makes it: set down a little way from it
// on the side of a point (free floor), then the movement keys held towards
// it until done holds or the frames run out, then thenWhileHeld still
// leaning on it; the keys are let go after.
bool WalkInto(ContentTest::CGameHarness& game, float yaw, const CVector3& thing, const CVector3& side, float reach,
              int frames, const std::function<bool()>& done, const std::function<void()>& thenWhileHeld = {})
{
    const CVector3 toSide = side - thing;
    const SKeyWay way = NearestKeyWay(yaw, CompassDegrees(-toSide.x, -toSide.z));
    const float back = (way.angle + 180.0f) / 57.2957795f;
    const CVector3 from = thing + CVector3(std::sin(back), 0.0f, std::cos(back)) * reach;
    if (!PutLocalPlayerAt(from) ||
        !Until(game, 90, [&] { return FlatDistance(LocalPlayer()->GetPosition(), from) < 1.5f; }))
        return false;
    Move(way.x, way.z, true);
    const bool reached = Until(game, frames, done);
    if (reached && thenWhileHeld)
        thenWhileHeld();
    Move(way.x, way.z, false);
    return reached;
}

// The side of a box-shaped thing's nearest face towards side: walked into
// square on, the player stops against the face instead of sliding round a
// corner and out of reach while the server plays the last frame's walk.
CVector3 FaceSide(const CVector3& thing, const CVector3& side)
{
    const CVector3 to = side - thing;
    if (std::fabs(to.x) > std::fabs(to.z))
        return thing + CVector3(to.x > 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f);
    return thing + CVector3(0.0f, 0.0f, to.z > 0.0f ? 1.0f : -1.0f);
}

// A usable used as a player uses it: walked into square on until its prompt
// shows, the keys let go, and once the player stands still on the server,
// the use key held until used holds. A walk that a long step carried past
// the thing, or that slid the player out of its reach, is made again (three
// tries); prompted says whether the prompt ever stayed up.
bool WalkUpAndUse(ContentTest::CGameHarness& game, float yaw, const CVector3& thing, const CVector3& side, float reach,
                  const std::function<bool()>& prompt, const std::function<bool()>& used, bool& prompted)
{
    prompted = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!WalkInto(game, yaw, thing, FaceSide(thing, side), reach, 90, prompt))
            continue;
        if (!StandStill(game, 90) || !prompt())
            continue;
        prompted = true;
        if (PressUntil(game, 60, used))
            return true;
    }
    return false;
}

// A walk to a point with the movement keys alone, as a player lines up on
// a doorway: each frame the up and down keys close what is left along the
// screen's height and the left and right keys what is left across it, each
// let go once within what a frame's walk would overshoot; true once within
// reach of it.
bool WalkTo(ContentTest::CGameHarness& game, float yaw, const CVector3& to, float reach, int frames,
            const std::function<void()>& eachFrame = {})
{
    const float up = yaw / 57.2957795f;
    const CVector3 upWay(std::sin(up), 0.0f, std::cos(up));
    const CVector3 rightWay(upWay.z, 0.0f, -upWay.x);
    SKeyWay held;
    const bool arrived = Until(game, frames, [&] {
        if (eachFrame)
            eachFrame();
        const CVector3 left = to - LocalPlayer()->GetPosition();
        const float along = left.x * upWay.x + left.z * upWay.z;
        const float across = left.x * rightWay.x + left.z * rightWay.z;
        if (std::hypot(along, across) < reach) {
            Move(held.x, held.z, false);
            held = {};
            return true;
        }
        // A frame's walk at the player's walking speed overshoots a
        // tighter mark.
        const float tolerance = std::max(0.2f, 0.4f * kWalkSpeed * LastStepSeconds());
        SKeyWay way;
        way.z = along > tolerance ? 1 : along < -tolerance ? -1 : 0;
        way.x = across > tolerance ? 1 : across < -tolerance ? -1 : 0;
        if (way.x != held.x || way.z != held.z) {
            Move(held.x, held.z, false);
            Move(way.x, way.z, true);
            held = way;
        }
        return false;
    });
    Move(held.x, held.z, false);
    return arrived;
}

// The frame after the check, written out on request.
void KeepFrame(ContentTest::CGameHarness& game, const char* name)
{
    const char* folder = std::getenv("FJT_FIRST_LEVEL_FRAMES");
    if (!folder)
        return;
    TestSupport::SImage image;
    if (Step(game, &image))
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
    const bool ready = Until(game, 600, [] {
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

// The shop's offers as its window shows them: each button carries its
// item's archetype id and price.
std::vector<GUI::CControl*> OfferButtons(const CComponentUsableVendorClient& shop)
{
    std::vector<GUI::CControl*> buttons;
    GUI::CGUIControlWrapper* window = shop.GetShopWindow();
    const GUI::CControl* root = window ? window->GetControl() : nullptr;
    if (!root)
        return buttons;
    for (const auto& [name, entry] : root->GetChildren())
        if (GUI::CControl* button = entry ? entry->FindChild("ItemButton") : nullptr)
            buttons.push_back(button);
    return buttons;
}

const char* const kConfig = "*DEFAULT_GAME_MODE \"MAIN\"\n*CREATE_SERVER 1\n*CREATE_CLIENT 1\n*RANDOM_SEED 0\n";

// A point a distance from a place, on the side away from another.
CVector3 AwayFrom(const CVector3& place, const CVector3& other, float distance)
{
    CVector3 away = place - other;
    away.y = 0.0f;
    const float length = away.Length();
    away = length < 1e-3f ? CVector3(1.0f, 0.0f, 0.0f) : away * (1.0f / length);
    return place + away * distance;
}

class FirstLevel : public ContentTest::CScratchTest {
protected:
    void TearDown() override
    {
        // Every key let go, and the game told before it goes: the input
        // layer's key states outlive the session, and a key it still holds
        // down would swallow the next test's press.
        if (harness) {
            LetGoOfTheMovementKeys();
            Interact(false);
            Frames(*harness, 3);
        }
        harness.reset();
        ContentTest::CScratchTest::TearDown();
    }

    // The game started in the main mode, the run's first level entered from
    // its map and the camera felt with the up key.
    ::testing::AssertionResult Enter()
    {
        TestSupport::WriteFile(scratch / "home/Quarnel/Full Juvo Tavorak/Config.cfg", kConfig);
        harness.emplace(scratch, kWindowed);
        ::testing::AssertionResult entered = IntoTheFirstLevel(*harness);
        if (!entered)
            return entered;
        LastStep() = std::chrono::steady_clock::now();
        start = LocalPlayer()->GetPosition();
        return FeelTheCamera(*harness, yaw);
    }

    // Set down four units into the machine room from the door out, its
    // things in the client's view.
    ::testing::AssertionResult IntoTheMachineRoom()
    {
        const CClientEntity* exit = Find("EXIT_DOOR_PROMPT", start);
        if (!exit)
            return ::testing::AssertionFailure() << "no door out in the first level";
        exitAt = exit->GetPosition();
        if (!PutLocalPlayerAt(AwayFrom(exitAt, exitAt * 2.0f - start, 4.0f)) ||
            !Until(*harness, 300, [] { return Find("BUMPER") && Find("MAGNET") && Find("LASER_TOWER"); }))
            return ::testing::AssertionFailure() << "the machine room never showed";
        return ::testing::AssertionSuccess();
    }

    std::optional<ContentTest::CGameHarness> harness;
    CVector3 start;
    float yaw = 0.0f;
    CVector3 exitAt;
};

} // namespace

TEST_F(FirstLevel, TheTorchesBurnAndTheLeverFillsItsBarAndPutsItsLampOut)
{
    ASSERT_TRUE(Enter());
    ContentTest::CGameHarness& game = *harness;

    // The torches burn: each has its flickering point light, switched on.
    CClientEntity* torch = Find("TORCH", start);
    ASSERT_NE(torch, nullptr) << "no torch in the first level";
    auto* torchLight = Part<CComponentLight>(torch, COMPONENT_LIGHT);
    ASSERT_NE(torchLight, nullptr);
    ASSERT_NE(torchLight->GetLight(), nullptr);
    EXPECT_TRUE(torchLight->GetLight()->GetNode()->IsOn());
    EXPECT_GT(torchLight->GetLight()->GetPendingMultiplier(), 0.0f);
    EXPECT_GT(torchLight->GetLight()->GetPendingDiffuseTint().r, 0.0f);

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
    ASSERT_TRUE(Until(game, 90, [&] { return leverLamp->GetLevel() >= 1.0f; })) << "the lamp never burned";
    EXPECT_NEAR(leverLight->GetLight()->GetPendingMultiplier(), 2.0f, 1e-3f) << "the lamp's light is not at full";
    ASSERT_TRUE(WalkInto(game, yaw, lever->GetPosition(), FaceSide(lever->GetPosition(), start), 2.2f, 90, [&] {
        return leverUse->IsPromptOn() && leverUse->GetPromptPanel() && leverUse->GetPromptPanel()->IsVisible();
    })) << "the lever's prompt never showed on walking into it";
    ASSERT_TRUE(StandStill(game, 90)) << "the player never stood still against the lever";
    EXPECT_TRUE(leverUse->IsPromptOn()) << "the prompt went when the player stopped against the lever";
    KeepFrame(game, "lever-prompt");
    // The server's second of use runs on its own clock and may pass in one
    // or two of this client's frames on a loaded machine: what counts is that
    // the bar showed while the key was held.
    Interact(true);
    bool filling = false;
    TestSupport::SImage fillingFrame;
    const bool wantFrames = std::getenv("FJT_FIRST_LEVEL_FRAMES") != nullptr;
    Until(game, 150, [&] {
        if (!leverLamp->IsLit())
            return true;
        filling = leverUse->IsInUse() && leverUse->GetProgressPanel() && leverUse->GetProgressPanel()->IsVisible();
        if (filling) {
            EXPECT_TRUE(leverUse->IsPromptHidden()) << "the prompt stays up while the bar fills";
            if (wantFrames)
                Step(game, &fillingFrame);
        }
        return filling;
    });
    ASSERT_TRUE(filling) << "the held key never showed the lever's bar (the lamp "
                         << (leverLamp->IsLit() ? "still lit)" : "out already)");
    if (const char* folder = std::getenv("FJT_FIRST_LEVEL_FRAMES"))
        TestSupport::WritePng(std::string(folder) + "/lever-using.png", fillingFrame);
    ASSERT_TRUE(Until(game, 120, [&] { return !leverLamp->IsLit(); })) << "the pulled lever never put the lamp out";
    Interact(false);
    ASSERT_TRUE(Until(game, 30, [&] { return leverLamp->GetLevel() < 0.9f; }));
    EXPECT_LT(leverLight->GetLight()->GetPendingMultiplier(), 1.8f) << "the lamp's light does not follow the lever";
    EXPECT_FALSE(leverUse->GetProgressPanel()->IsVisible());
}

TEST_F(FirstLevel, TheTalkingShrineSpeaksWhenUsedAndTakesOneAnswerPerClick)
{
    ASSERT_TRUE(Enter());
    ContentTest::CGameHarness& game = *harness;
    CClientEntity* shrine = Find("TALKING_SHRINE", start);
    ASSERT_NE(shrine, nullptr);
    auto* shrineUse = Part<CComponentUsableCompoundClient>(shrine, COMPONENT_USABLE_COMPOUND);
    auto* dialog = Part<CComponentDialogClient>(shrine, COMPONENT_DIALOG);
    ASSERT_NE(shrineUse, nullptr);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->GetSpeakerBox(), nullptr);
    EXPECT_FALSE(dialog->IsSpeaking());
    bool spoke = false;
    ASSERT_TRUE(WalkInto(game, yaw, shrine->GetPosition(), start, 2.5f, 90, [&] { return shrineUse->IsPromptOn(); }, [&] {
        spoke = PressUntil(game, 150, [&] { return dialog->IsSpeaking() && dialog->GetCurrentStep(); });
    })) << "the shrine's prompt never showed on walking into it";
    ASSERT_TRUE(spoke) << "the shrine never spoke";
    KeepFrame(game, "shrine-speaks");

    // The greeting's three lines: each click on NEXT moves the speech on by
    // one line, and OK on the last ends it. The index counts the lines shown.
    ASSERT_EQ(dialog->GetLineIndex(), 1);
    for (int line = 2; line <= 3; ++line) {
        ASSERT_TRUE(ClickDialogButton(game, *dialog, "NEXT")) << "no NEXT to click for line " << line;
        ASSERT_TRUE(Until(game, 90, [&] { return dialog->GetLineIndex() >= line; }))
            << "NEXT did not move the speech on to line " << line;
        ASSERT_TRUE(Frames(game, 20));
        EXPECT_EQ(dialog->GetLineIndex(), line) << "one click moved the speech on by more than one line";
    }
    ASSERT_TRUE(ClickDialogButton(game, *dialog, "OK")) << "no OK on the last line";
    EXPECT_TRUE(Until(game, 90, [&] { return !dialog->IsSpeaking(); })) << "OK did not end the speech";
}

TEST_F(FirstLevel, TheVendorOpensTheShopWithItsOffers)
{
    ASSERT_TRUE(Enter());
    ContentTest::CGameHarness& game = *harness;
    CClientEntity* vendor = Find("VENDOR", start);
    ASSERT_NE(vendor, nullptr);
    auto* vendorUse = Part<CComponentUsableCompoundClient>(vendor, COMPONENT_USABLE_COMPOUND);
    auto* shop = Part<CComponentUsableVendorClient>(vendor, COMPONENT_USABLE_VENDOR);
    ASSERT_NE(vendorUse, nullptr);
    ASSERT_NE(shop, nullptr);
    EXPECT_FALSE(shop->IsOpen());
    ASSERT_TRUE(WalkInto(game, yaw, vendor->GetPosition(), start, 2.5f, 90, [&] { return vendorUse->IsPromptOn(); }, [&] {
        PressUntil(game, 60, [&] { return shop->IsOpen(); });
    })) << "the vendor's prompt never showed on walking into him";
    ASSERT_TRUE(Until(game, 150, [&] { return shop->IsOpen() && shop->AreItemsFilled() && shop->GetWindowAlpha() > 0.99f; }))
        << "the vendor's window never opened with its offers: open " << shop->IsOpen() << ", filled "
        << shop->AreItemsFilled() << ", alpha " << shop->GetWindowAlpha();
    KeepFrame(game, "vendor-window");
}

TEST_F(FirstLevel, TheVendorTurnsAwayAPoorBuyerAndSellsForTheOffersPrice)
{
    ASSERT_TRUE(Enter());
    ContentTest::CGameHarness& game = *harness;
    CClientEntity* vendor = Find("VENDOR", start);
    ASSERT_NE(vendor, nullptr);
    const CVector3 vendorAt = vendor->GetPosition();
    auto* vendorUse = Part<CComponentUsableCompoundClient>(vendor, COMPONENT_USABLE_COMPOUND);
    auto* shop = Part<CComponentUsableVendorClient>(vendor, COMPONENT_USABLE_VENDOR);
    ASSERT_NE(vendorUse, nullptr);
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(SetPlayersGold(0));
    bool prompted = false;
    WalkUpAndUse(game, yaw, vendorAt, start, 2.5f, [&] { return vendorUse->IsPromptOn(); },
                 [&] { return shop->IsOpen(); }, prompted);
    ASSERT_TRUE(prompted) << "the vendor's prompt never showed on walking into him";
    ASSERT_TRUE(Until(game, 150, [&] { return shop->IsOpen() && shop->AreItemsFilled() && shop->GetWindowAlpha() > 0.99f; }))
        << "the vendor's window never opened with its offers";
    ASSERT_TRUE(Until(game, 60, [&] { return shop->GetGold() == 0; })) << "the HUD shows gold the player lacks";

    // The cheapest offer, and what it is.
    const std::vector<GUI::CControl*> offers = OfferButtons(*shop);
    ASSERT_FALSE(offers.empty()) << "the window shows no offer to click";
    GUI::CControl* offer = *std::min_element(offers.begin(), offers.end(), [](const GUI::CControl* a, const GUI::CControl* b) {
        return a->GetLogicParam2() < b->GetLogicParam2();
    });
    const auto price = static_cast<std::int32_t>(offer->GetLogicParam2());
    ASSERT_GT(price, 0);
    const CArchetype* item = World()->GetArchetypeManager().GetArchetype(static_cast<std::uint16_t>(offer->GetLogicParam1()));
    ASSERT_NE(item, nullptr) << "the offer names no archetype the client knows";
    const std::string itemName = item->GetName();
    const CVector3 dropAt = vendorAt + CVector3(4.0f, 0.0f, -2.2f);
    const auto sold = [&]() -> CClientEntity* {
        CClientEntity* found = Find(itemName.c_str(), dropAt);
        return found && FlatDistance(found->GetPosition(), dropAt) < 4.0f ? found : nullptr;
    };
    ASSERT_EQ(sold(), nullptr) << itemName << " lies by the vendor before any sale";

    // Without the gold: the console says so and nothing is sold.
    const std::u16string refusal = u"No tienes oro suficiente";
    const int refusalsBefore = ConsoleLinesWith(refusal);
    ASSERT_GE(refusalsBefore, 0) << "the client has no console";
    ASSERT_TRUE(Click(game, offer));
    EXPECT_TRUE(Until(game, 60, [&] { return ConsoleLinesWith(refusal) > refusalsBefore; }))
        << "a click without the gold wrote nothing to the console";
    ASSERT_TRUE(Frames(game, 30));
    EXPECT_EQ(ConsoleLinesWith(refusal), refusalsBefore + 1) << "one click, one line";
    EXPECT_EQ(sold(), nullptr) << "the vendor gave " << itemName << " away";
    EXPECT_EQ(shop->GetGold(), 0);
    EXPECT_TRUE(shop->IsOpen()) << "the refusal closed the shop";

    // With the gold: it goes down by the price and the item comes out.
    const std::int32_t purse = price + 10;
    ASSERT_TRUE(SetPlayersGold(static_cast<std::uint32_t>(purse)));
    ASSERT_TRUE(Until(game, 90, [&] { return shop->GetGold() == purse; })) << "the HUD never showed the gold";
    const int thanksBefore = ConsoleLinesWith(u"Me encanta");
    ASSERT_TRUE(Click(game, offer));
    ASSERT_TRUE(Until(game, 90, [&] { return shop->GetGold() != purse; })) << "the sale took no gold";
    EXPECT_EQ(shop->GetGold(), purse - price) << "the sale took other than the price of " << price;
    ASSERT_TRUE(Until(game, 90, [&] { return sold() != nullptr; })) << "the sold " << itemName << " never came out";
    EXPECT_TRUE(Until(game, 60, [&] { return ConsoleLinesWith(u"Me encanta") > thanksBefore; }))
        << "the vendor did not thank the buyer";
    EXPECT_EQ(ConsoleLinesWith(refusal), refusalsBefore + 1) << "the sale was refused as well";
    KeepFrame(game, "vendor-sold");

    // CLOSE ends the trade; the player walks to the item and carries it off
    // for nothing more.
    GUI::CGUIControlWrapper* window = shop->GetShopWindow();
    GUI::CControl* close = window && window->GetControl() ? window->GetControl()->FindChild("CLOSE") : nullptr;
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(Click(game, close));
    ASSERT_TRUE(Until(game, 90, [&] { return !shop->IsOpen(); })) << "CLOSE left the shop open";
    ASSERT_TRUE(Until(game, 60, [&] { return shop->GetWindowAlpha() <= 0.0f; })) << "the window never faded out";
    ASSERT_NE(sold(), nullptr);
    const CVector3 itemAt = sold()->GetPosition();
    ASSERT_TRUE(WalkInto(game, yaw, itemAt, vendorAt, 2.0f, 120, [&] { return PlayerCarries(itemName); }))
        << "walking into the sold " << itemName << " never put it in the inventory";
    ASSERT_TRUE(Frames(game, 10));
    EXPECT_EQ(shop->GetGold(), purse - price) << "picking up the bought item cost more gold";
}

TEST_F(FirstLevel, TheChestDissolvesOnceOpenedAndLeavesTheMinimap)
{
    ASSERT_TRUE(Enter());
    ContentTest::CGameHarness& game = *harness;
    ASSERT_NE(Find("CHEST", start), nullptr);
    const CVector3 chestAt = Find("CHEST", start)->GetPosition();
    const auto use = [&] { return PartNear<CComponentUsableCompoundClient>("CHEST", COMPONENT_USABLE_COMPOUND, chestAt); };
    const auto look = [&] { return PartNear<CComponentVisualization>("CHEST", COMPONENT_VISUALIZATION, chestAt); };
    const auto mark = [&] { return PartNear<CComponentUpdateMinimap>("CHEST", COMPONENT_UPDATEMINIMAP, chestAt); };
    ASSERT_NE(use(), nullptr);
    ASSERT_NE(look(), nullptr);
    ASSERT_NE(mark(), nullptr);
    EXPECT_FALSE(use()->IsExhausted());
    EXPECT_FALSE(look()->IsHidden());
    EXPECT_EQ(look()->GetMainDissolve(), 0.0f) << "the unopened chest is dissolving";
    EXPECT_FALSE(mark()->IsHidden()) << "the unopened chest has no mark on the minimap";

    bool prompted = false;
    float nearest = 1e9f;
    const bool opened = WalkUpAndUse(game, yaw, chestAt, start, 2.2f, [&] {
        nearest = std::min(nearest, FlatDistance(LocalPlayer()->GetPosition(), chestAt));
        return use() && use()->IsPromptOn();
    }, [&] { return use() && use()->IsExhausted(); }, prompted);
    ASSERT_TRUE(prompted) << "the chest's prompt never showed on walking into it; nearest " << nearest;
    ASSERT_TRUE(opened) << "the use key never opened the chest";
    // Opened in view, it dissolves over about a second: seen part way, then
    // all gone.
    float partWay = -1.0f;
    const bool gone = Until(game, 120, [&] {
        const CComponentVisualization* visual = look();
        const float dissolve = visual ? visual->GetMainDissolve() : 0.0f;
        if (dissolve > 0.02f && dissolve < 0.98f)
            partWay = dissolve;
        return dissolve >= 0.999f;
    });
    ASSERT_TRUE(gone) << "the opened chest never dissolved away; at " << (look() ? look()->GetMainDissolve() : -1.0f);
    EXPECT_GT(partWay, 0.0f) << "the chest went without dissolving";
    EXPECT_FALSE(look()->IsHidden()) << "the chest seen opening was hidden instead of dissolved";
    EXPECT_TRUE(use()->IsExhausted());
    EXPECT_FALSE(use()->IsPromptOn()) << "the opened chest still offers itself";
    EXPECT_TRUE(mark()->IsHidden()) << "the opened chest's mark stays on the minimap";
    KeepFrame(game, "chest-gone");
}

TEST_F(FirstLevel, TheWalkFromTheHallThroughTheCorridorReachesTheMachineRoom)
{
    ASSERT_TRUE(Enter());
    ContentTest::CGameHarness& game = *harness;
    ASSERT_NE(Find("AUTOMATIC_DOOR", start), nullptr);
    const CVector3 doorAt = Find("AUTOMATIC_DOOR", start)->GetPosition();
    const auto doorState = [&] {
        const auto* door = PartNear<CComponentAutomaticDoorClient>("AUTOMATIC_DOOR", COMPONENT_AUTOMATIC_DOOR, doorAt);
        return !door ? std::string("no door") : door->IsOpen() ? std::string("open") : std::string("shut");
    };
    // The hall holds no foe: its door to the corridor opens for the party.
    ASSERT_TRUE(Until(game, 150, [&] { return doorState() == "open"; }))
        << "the hall's door to the corridor stays " << doorState();
    // The corridor runs straight on from the hall's door in the hall's end
    // wall: two units short of the door, then through it and the corridor
    // to ten units beyond it in the machine room, all with the movement keys.
    const CVector3 along(0.0f, 0.0f, doorAt.z < start.z ? -1.0f : 1.0f);
    const CVector3 beforeTheDoor = doorAt - along * 2.0f;
    const CVector3 inTheRoom = doorAt + along * 10.0f;
    ASSERT_TRUE(WalkTo(game, yaw, beforeTheDoor, 0.6f, 240))
        << "the walk never came before the hall's door; it stopped at "
        << FlatDistance(LocalPlayer()->GetPosition(), beforeTheDoor) << " units from it";
    KeepFrame(game, "corridor-door");
    // The quake stone ahead answers the walker with rings of force that grow
    // as they spread: one every three seconds while the walker is within six
    // units, watched for from the corridor on.
    float firstScale = -1.0f;
    float largestScale = 0.0f;
    bool ringGone = false;
    int ringsSeen = 0;
    TestSupport::SImage ringFrame;
    const bool wantFrames = std::getenv("FJT_FIRST_LEVEL_FRAMES") != nullptr;
    const auto watchTheRing = [&] {
        const CClientEntity* stone = Find("QUAKE_STONE", inTheRoom);
        CClientEntity* ring = stone ? Find("SHOCKWAVE", stone->GetPosition()) : nullptr;
        auto* visual = ring ? dynamic_cast<CComponentVisualization*>(ring->GetComponent(COMPONENT_VISUALIZATION)) : nullptr;
        if (!visual || !Part<CComponentShockwaveClient>(ring, COMPONENT_SHOCKWAVE)) {
            // A ring first seen late in its growth: the next one counts.
            if (firstScale >= 0.0f && !ringGone) {
                ++ringsSeen;
                ringGone = largestScale > firstScale + 1.0f;
                if (!ringGone)
                    firstScale = -1.0f;
            }
            return;
        }
        if (ringGone)
            return;
        const float scale = visual->GetScaleMultiplier().x;
        if (firstScale < 0.0f || scale > largestScale) {
            largestScale = scale;
            if (wantFrames && scale > 2.5f && scale < 4.5f)
                Step(game, &ringFrame);
        }
        if (firstScale < 0.0f)
            firstScale = scale;
    };
    ASSERT_TRUE(WalkTo(game, yaw, inTheRoom, 0.8f, 300, watchTheRing))
        << "the walk never came through the corridor; it stopped at "
        << FlatDistance(LocalPlayer()->GetPosition(), inTheRoom) << " units from the machine room, the door "
        << doorState();
    ASSERT_TRUE(Until(game, 150, [&] {
        watchTheRing();
        return Find("BUMPER") && Find("MAGNET");
    })) << "the walker stands in the machine room but its things never showed";
    KeepFrame(game, "machine-room");
    Until(game, 450, [&] {
        watchTheRing();
        return ringGone;
    });
    ASSERT_TRUE(ringGone) << "the quake stone sent no growing ring (" << ringsSeen << " seen late)";
    EXPECT_GT(largestScale, 2.5f) << "the ring stopped short";
    if (const char* folder = std::getenv("FJT_FIRST_LEVEL_FRAMES"))
        if (!ringFrame.pixels.empty())
            TestSupport::WritePng(std::string(folder) + "/quake-ring.png", ringFrame);
}

TEST_F(FirstLevel, TheLaserTowersBeamFindsThePlayerBesideThePoolAndTheFence)
{
    ASSERT_TRUE(Enter());
    ContentTest::CGameHarness& game = *harness;
    ASSERT_TRUE(IntoTheMachineRoom());
    ClearThePlayersRoom();
    ASSERT_NE(Find("LASER_TOWER", start), nullptr);
    const CVector3 towerAt = Find("LASER_TOWER", start)->GetPosition();
    // A walk towards the tower from the room's middle to four units from
    // it: the tower feels a foe that comes into its reach, not one set down
    // there standing still.
    const CVector3 middle = AwayFrom(exitAt, exitAt * 2.0f - start, 8.0f);
    ASSERT_TRUE(WalkInto(game, yaw, towerAt, middle, 6.5f, 120,
                         [&] { return FlatDistance(LocalPlayer()->GetPosition(), towerAt) < 4.5f; }))
        << "the walk never came within the tower's reach";
    std::string seen = "no beam";
    const bool found = Until(game, 360, [&] {
        auto* beam = PartNear<CComponentRayClient>("PROJ_TOWER_LASER", COMPONENT_RAY, towerAt);
        if (!beam || !beam->IsOn() || !beam->GetBeam())
            return false;
        const float missed = FlatDistance(beam->GetEndPoint(), LocalPlayer()->GetPosition());
        seen = "its end " + std::to_string(missed) + " units from the player, " +
               (beam->IsAttached() ? "from the tower's top" : "not on the tower");
        return missed < 1.5f && beam->IsAttached();
    });
    ASSERT_TRUE(found) << "the tower's beam never ended on the player: " << seen;
    KeepFrame(game, "laser-beam");

    // The pool of poison spreads as a decal on the floor.
    auto* area = PartNear<CComponentIncreasingAreaClient>("POISON_AREA", COMPONENT_INCREASING_AREA, towerAt);
    ASSERT_NE(area, nullptr) << "the pool of poison dried up before the player came";
    EXPECT_NE(area->GetDecal(), nullptr);
    EXPECT_GT(area->GetRadius(), 0.5f);
    // The fence's square stands in four rays.
    auto* rays = PartNear<CComponentElectricFenceClient>("ELECTRIC_FENCE", COMPONENT_ELECTRIC_FENCE, towerAt);
    ASSERT_NE(rays, nullptr);
    EXPECT_EQ(rays->GetRayCount(), 4u);
}

TEST_F(FirstLevel, TheBumperThrowsTheLocalPlayerBack)
{
    ASSERT_TRUE(Enter());
    ContentTest::CGameHarness& game = *harness;
    ASSERT_TRUE(IntoTheMachineRoom());

    // A walk into the bumper from the room's middle: it throws the player back.
    ASSERT_NE(PartNear<CComponentBumperClient>("BUMPER", COMPONENT_BUMPER, start), nullptr);
    const CVector3 bumperAt = Find("BUMPER", start)->GetPosition();
    const auto flashes = [&] {
        const auto* bumps = PartNear<CComponentBumperClient>("BUMPER", COMPONENT_BUMPER, bumperAt);
        return bumps ? bumps->GetFlashCount() : 0u;
    };
    ClearThePlayersRoom();
    const std::uint32_t flashesBefore = flashes();
    // Walking on into it, the player comes within touch and is thrown back
    // against the held keys: nothing else moves him away from it. A slow
    // machine's long steps may see him last just short of touching.
    float nearest = 1e9f;
    float thrown = 0.0f;
    ASSERT_TRUE(WalkInto(game, yaw, bumperAt, exitAt, 2.5f, 120, [&] {
        const float now = FlatDistance(LocalPlayer()->GetPosition(), bumperAt);
        nearest = std::min(nearest, now);
        if (nearest < 2.0f)
            thrown = std::max(thrown, now - nearest);
        return thrown > 1.5f;
    })) << "the bumper never threw the player back; nearest " << nearest << ", thrown " << thrown;
    EXPECT_GT(flashes(), flashesBefore) << "the bumper did not flash";
    KeepFrame(game, "bumper");
}

TEST_F(FirstLevel, TheMagnetPullsTheLocalPlayerIn)
{
    ASSERT_TRUE(Enter());
    ContentTest::CGameHarness& game = *harness;
    ASSERT_TRUE(IntoTheMachineRoom());
    ClearThePlayersRoom();
    ASSERT_TRUE(Until(game, 150, [&] {
        const auto* pull = PartNear<CComponentMagnetClient>("MAGNET", COMPONENT_MAGNET, start);
        return pull && pull->IsActive();
    })) << "the magnet never came on";
    const CVector3 magnetAt = Find("MAGNET", start)->GetPosition();
    const CVector3 bumperAt = Find("BUMPER", start)->GetPosition();
    // From the side away from the bumper, the player walks in and lets go of
    // the keys at the edge of the magnet's four units: a player standing
    // still there goes on towards the magnet. A frame's walk on a loaded
    // machine carries the player a unit on, short of the edge or up against
    // the magnet: such a try starts again.
    float before = 0.0f;
    float nearest = 1e9f;
    const auto pullable = [&] { return before > 1.6f && before < 3.9f; };
    for (int attempt = 0; attempt < 4 && !pullable(); ++attempt) {
        ASSERT_TRUE(WalkInto(game, yaw, magnetAt, AwayFrom(magnetAt, bumperAt, 3.0f), 6.0f, 120,
                             [&] { return FlatDistance(LocalPlayer()->GetPosition(), magnetAt) < 4.2f; },
                             [&] { LetGoOfTheMovementKeys(); }))
            << "the walk never came within the magnet's reach";
        ASSERT_TRUE(Frames(game, 1));
        before = FlatDistance(LocalPlayer()->GetPosition(), magnetAt);
    }
    ASSERT_TRUE(pullable()) << "no walk stopped within the magnet's reach with room to pull; the last at " << before;
    Until(game, 30, [&] {
        nearest = std::min(nearest, FlatDistance(LocalPlayer()->GetPosition(), magnetAt));
        return nearest < before - 0.5f;
    });
    EXPECT_LT(nearest, before - 0.5f) << "the magnet did not pull the local player: " << before << " then at least "
                                      << nearest << " units from it";
    KeepFrame(game, "magnet");
}

TEST_F(FirstLevel, TheLaunchingPadThrowsTheLocalPlayerOnAtOnce)
{
    ASSERT_TRUE(Enter());
    ContentTest::CGameHarness& game = *harness;
    ASSERT_TRUE(IntoTheMachineRoom());
    ClearThePlayersRoom();
    ASSERT_NE(PartNear<CComponentAcceleratorClient>("ACCELERATOR_PAD", COMPONENT_ACCELERATOR, start), nullptr);
    const CVector3 padAt = Find("ACCELERATOR_PAD", start)->GetPosition();
    // The player walks onto the pad from the side farther from the magnet,
    // the bumper and the stone, and is thrown on far faster than a walk:
    // the local player's step, as the client predicts it, shows the throw.
    const auto clearance = [&](const CVector3& at) {
        float nearest = 1e9f;
        for (const char* other : {"MAGNET", "BUMPER", "QUAKE_STONE"})
            if (const CClientEntity* thing = Find(other, padAt))
                nearest = std::min(nearest, FlatDistance(at, thing->GetPosition()));
        return nearest;
    };
    CVector3 side = padAt + CVector3(3.0f, 0.0f, 0.0f);
    for (const CVector3& way : {CVector3(-3.0f, 0.0f, 0.0f), CVector3(0.0f, 0.0f, 3.0f), CVector3(0.0f, 0.0f, -3.0f)})
        if (clearance(padAt + way) > clearance(side))
            side = padAt + way;
    // Far faster than a walk: in one step, or (a slow machine's steps being
    // long) over the whole way, more than a walk of that time could cover.
    CVector3 last;
    bool started = false;
    float fastest = 0.0f;
    float travelled = 0.0f;
    float elapsed = 0.0f;
    ASSERT_TRUE(WalkInto(game, yaw, padAt, side, 3.0f, 150, [&] {
        const CVector3 now = LocalPlayer()->GetPosition();
        if (started) {
            const float step = FlatDistance(now, last);
            fastest = std::max(fastest, step / LastStepSeconds());
            travelled += step;
            elapsed += LastStepSeconds();
        }
        last = now;
        started = true;
        return fastest > 12.0f || travelled > kWalkSpeed * elapsed + 3.0f;
    })) << "the pad never threw the player: at most " << fastest << " units a second, " << travelled
        << " units in " << elapsed << " s, walking onto it from " << FlatDistance(side, padAt) << " units away";
    KeepFrame(game, "launching-pad");
}

TEST_F(FirstLevel, TheDoorOutAsksBeforeItLetsThePlayerThrough)
{
    ASSERT_TRUE(Enter());
    ContentTest::CGameHarness& game = *harness;
    ASSERT_NE(PartNear<CComponentDoorClient>("EXIT_DOOR_PROMPT", COMPONENT_DOOR, start), nullptr);
    const CVector3 exitDoorAt = Find("EXIT_DOOR_PROMPT", start)->GetPosition();
    const auto use = [&] {
        return PartNear<CComponentUsableCompoundClient>("EXIT_DOOR_PROMPT", COMPONENT_USABLE_COMPOUND, exitDoorAt);
    };
    const auto door = [&] { return PartNear<CComponentDoorClient>("EXIT_DOOR_PROMPT", COMPONENT_DOOR, exitDoorAt); };
    ASSERT_NE(use(), nullptr);
    EXPECT_FALSE(door()->IsBoxShown());
    // The way is clear once the room's dead have fallen.
    ASSERT_TRUE(IntoTheMachineRoom());
    // The room's dead come as it wakes: each falls as it comes.
    for (int i = 0; i < 6; ++i) {
        ClearThePlayersRoom();
        ASSERT_TRUE(Frames(game, 10));
    }
    // The room's machines and late-waking dead may push the player off the
    // way: each try starts again from three units out.
    const auto boxShown = [&] { return door() && door()->IsBoxShown(); };
    bool prompted = false;
    bool asked = false;
    for (int attempt = 0; attempt < 3 && !prompted; ++attempt) {
        prompted = WalkInto(game, yaw, exitDoorAt, start, 3.0f, 90, [&] {
            ClearThePlayersRoom();
            return use() && use()->IsPromptOn() && FlatDistance(LocalPlayer()->GetPosition(), exitDoorAt) < 2.0f;
        }, [&] { asked = PressUntil(game, 120, boxShown); });
    }
    ASSERT_TRUE(prompted) << "the door's prompt never showed on walking into it";
    ASSERT_TRUE(asked) << "the door never asked; at " << FlatDistance(LocalPlayer()->GetPosition(), exitDoorAt)
                       << ", heights " << LocalPlayer()->GetPosition().y << " " << exitDoorAt.y;
    KeepFrame(game, "door-asks");
    CClient* client = GetMainApp().GetClient();
    EXPECT_EQ(client->GetClientState(), CLIENT_STATE_LEVEL) << "the door let the player out without an answer";
}
