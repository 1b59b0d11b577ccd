/*
 * Serves the client's requests from the running program's managers and falls back to
 * CStandinClientServices in many places where a manager is missing. Message boxes are opened
 * through the GUI manager, remembered here, and closed once their result arrives in
 * OnMsgBoxResult. Profile syncing runs from InitProfileSync to ReleaseProfileSync, and the calls
 * in between depend on whether a sync exists. ReadControls gathers pad, keyboard, mouse and camera
 * into one state for the playing screen. InstallFrontEnd puts these services into a client, while
 * the local server starter and the application are plain pointers registered separately.
 */
#include "frontend/FrontEndServices.h"

#include "core/TextTable.h"
#include "core/input/InputManager.h"
#include "core/math/MathUtils.h"
#include "core/math/Plane.h"
#include "frontend/GameModeFactory.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RasterizerContext.h"
#include "engine/scene/nodes/Camera.h"
#include "game/presentation/GameCamera.h"
#include "game/session/PlayerProfile.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientWorld.h"
#include "gui/Control.h"
#include "gui/GUIManager.h"
#include "gui/controls/Bitmap.h"
#include "net/Client.h"
#include "net/ClientConsole.h"
#include "net/GameModeHost.h"
#include "net/GameMode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

CFrontEndClientServices::CFrontEndClientServices() = default;

CFrontEndClientServices::~CFrontEndClientServices()
{
    // The boxes must not answer to services that are gone.
    if (GUI::CGUIManager* gui = BoxManager()) {
        // Closed directly through the manager: CloseBox erases from errorBoxes, which would
        // invalidate this loop's iterators.
        for (GUI::CMsgBox* box : errorBoxes)
            gui->CloseMsgBox(box);
        gui->CloseMsgBox(questBox);
    }
}

// Box pointers are valid only for the manager that opened them. When the current manager differs
// from the remembered one, the records are dropped without closing anything, so no box of the
// former manager is touched again. Code that uses questBox or errorBoxes has to call this first.
GUI::CGUIManager* CFrontEndClientServices::BoxManager()
{
    GUI::CGUIManager* gui = GetGUIManager();
    if (gui != boxManager) {
        questBox = nullptr;
        errorBoxes.clear();
        boxManager = gui;
    }
    return gui;
}

namespace {

// A mode that cannot load closes the game right after its message: only the
// platform's modal box is still read then.
bool ClosesTheGame(const char* textKey)
{
    if (!textKey)
        return false;
    // Compares the text itself, not the pointer, with the failure text of each mode id in turn.
    // The loop relies on MODE_NONE and MODE_TEST being the ends of the range; an id added outside
    // them would not be recognised.
    for (std::int32_t mode = MODE_NONE; mode <= MODE_TEST; ++mode)
        if (std::strcmp(textKey, CGameModeHost::GetModeFailedText(mode)) == 0)
            return true;
    return false;
}

} // namespace

void CFrontEndClientServices::ShowMessageBox(const char* textKey)
{
    // A null manager here leads to the platform's box below. That path serves three cases: a
    // message that ends the game, no GUI manager, and a box that could not be opened.
    GUI::CGUIManager* gui = ClosesTheGame(textKey) ? nullptr : BoxManager();
    GUI::CMsgBox* box =
        gui ? gui->OpenMsgBox(0, this, textKey ? textKey : "", true, GUI::MSGBOX_OK, kBoxPriority, 0.0f) : nullptr;
    if (!box) {
        CStandinClientServices::ShowMessageBox(textKey);
        return;
    }
    // Recorded before it is shown, because CloseBox ignores a box it finds neither here nor in
    // questBox.
    errorBoxes.push_back(box);
    box->Show();
    // The log keeps what the player was told, as the platform's box does.
    std::string text = textKey ? textKey : "";
    // Without a text table the log line carries the key itself.
    if (const CTextTable* table = GetTextTable()) {
        const std::u16string wide = table->GetText(text.c_str());
        WideToNarrow(wide.data(), wide.size(), text);
    }
    std::fprintf(stderr, "Full Juvo Tavorak: %s\n", text.c_str());
}

void CFrontEndClientServices::ShowQuestMessage(const std::string& image, const std::string& text, bool unlocked)
{
    GUI::CGUIManager* gui = BoxManager();
    if (!gui)
        return;
    // There is one quest box at a time. The old one is closed before questBox is overwritten, or
    // its pointer would be lost and its result ignored. A null questBox is fine here.
    CloseBox(questBox);
    questBox = gui->OpenMsgBox(kEndOfQuestLayout, this, text, true, GUI::MSGBOX_OK, kBoxPriority, 0.0f);
    if (!questBox)
        return;
    // The cast also covers a layout where MSG_IMAGE is absent or is another kind of control: the
    // picture is then skipped and the box still opens.
    if (auto* picture = dynamic_cast<GUI::CBitmap*>(questBox->FindControl("MSG_IMAGE")))
        picture->SetTexture(image);
    // Showing the box shows its whole tree: the line is set after.
    questBox->Show();
    if (GUI::CControl* unlock = questBox->FindControl("MSG_UNLOCK"))
        unlock->SetVisible(unlocked);
}

// Error boxes and the quest box both report here. The result value is ignored, since they offer
// only OK.
void CFrontEndClientServices::OnMsgBoxResult(GUI::CMsgBox* box, std::int32_t)
{
    CloseBox(box);
}

// Closes a box only if it is on record. A null box, one already closed, or one whose manager has
// been replaced is left alone, so calling twice does no harm.
void CFrontEndClientServices::CloseBox(GUI::CMsgBox* box)
{
    GUI::CGUIManager* gui = BoxManager();
    if (!box || !gui)
        return;
    // Searched only after BoxManager has run, as that call may just have emptied the records.
    const auto found = std::find(errorBoxes.begin(), errorBoxes.end(), box);
    if (found != errorBoxes.end())
        errorBoxes.erase(found);
    else if (box == questBox)
        questBox = nullptr;
    else
        return;
    // The record is gone by now, so no pointer to the closed box stays behind, and a second call
    // for it would return early.
    gui->CloseMsgBox(box);
}

// With a worldFactory set, the base class makes the world. Otherwise the world is given pointers
// to the caller's client and to engineWorldServices, without owning either. If initialisation
// fails, the unfinished world is destroyed and null returned.
std::unique_ptr<CClientWorld> CFrontEndClientServices::CreateClientWorld(IClientWorldClient& worldClient)
{
    if (worldFactory)
        return CStandinClientServices::CreateClientWorld(worldClient);
    auto world = std::make_unique<CClientWorld>(&worldClient, &engineWorldServices);
    if (!world->InitClientWorld())
        return nullptr;
    return world;
}

// Created on first use and kept, so later calls return the same context. While there is no
// rasterizer the result is null and the next call tries again. The caller must not delete it.
IRasterizerContext* CFrontEndClientServices::GetLoaderContext()
{
    if (!loaderContext) {
        if (Engine::CRasterizer* rasterizer = Engine::GetRasterizer())
            loaderContext.reset(rasterizer->CreateContext());
    }
    return loaderContext.get();
}

std::unique_ptr<IGameMode> CFrontEndClientServices::CreateGameMode(std::int32_t id, CClient& client)
{
    return CreateFrontEndGameMode(id, client);
}

std::unique_ptr<IClientConsole> CFrontEndClientServices::CreateConsole(CClient& client)
{
    // Without its layout the client goes on without a console.
    auto console = std::make_unique<CClientConsole>(&client);
    if (!console->Open())
        return nullptr;
    return console;
}

bool CFrontEndClientServices::InitProfileSync(CClientWorld& world)
{
    CPlayerProfile* profile = GetPlayerProfile();
    if (!profile)
        return CStandinClientServices::InitProfileSync(world);
    // Set before the sync is built and initialised. The profile only borrows this information from
    // the world, so ReleaseProfileSync has to run before the world goes.
    profile->SetGameInfo(world.GetArchetypeManager().GetGameInfo());
    profileSync.emplace(profile);
    // profileSync stays set even when this returns false; ReleaseProfileSync is what drops it and
    // the game info.
    return profileSync->Init();
}

void CFrontEndClientServices::UpdateProfileSync(float dt)
{
    if (profileSync)
        profileSync->Update(dt);
}

// Decided by the sync and not by the profile, so snapshots follow the way InitProfileSync took:
// without a profile it set up the base class instead.
void CFrontEndClientServices::OnProfileUpdate(const CSnapshot& snapshot)
{
    if (profileSync)
        profileSync->OnProfileUpdate(snapshot);
    else
        CStandinClientServices::OnProfileUpdate(snapshot);
}

void CFrontEndClientServices::OnOnlineCommand(std::uint16_t commandId, const std::uint8_t* payload, std::size_t size)
{
    if (profileSync)
        profileSync->OnOnlineCommand(commandId, payload, size);
    else
        CStandinClientServices::OnOnlineCommand(commandId, payload, size);
}

void CFrontEndClientServices::ReleaseProfileSync()
{
    if (!profileSync)
        return CStandinClientServices::ReleaseProfileSync();
    // The sync goes first, so it no longer exists when the profile loses its game info.
    profileSync.reset();
    // The tables go with the client world.
    if (CPlayerProfile* profile = GetPlayerProfile())
        profile->SetGameInfo(nullptr);
}

// This and the profile calls below choose their target each time: the player's profile if there is
// one, else the base class's. A reference obtained from GetProfile therefore belongs to whichever
// was current at that call.
void CFrontEndClientServices::RequestProfileLoad()
{
    if (CPlayerProfile* profile = GetPlayerProfile())
        profile->RequestLoad();
    else
        CStandinClientServices::RequestProfileLoad();
}

bool CFrontEndClientServices::IsProfileLoadDone() const
{
    const CPlayerProfile* profile = GetPlayerProfile();
    return profile ? profile->IsLoadDone() : CStandinClientServices::IsProfileLoadDone();
}

const SProfileData& CFrontEndClientServices::GetProfile() const
{
    const CPlayerProfile* profile = GetPlayerProfile();
    return profile ? profile->GetData() : CStandinClientServices::GetProfile();
}

// Gives write access to the data; writing through the reference does not request a save, which is
// left to RequestProfileSave.
SProfileData& CFrontEndClientServices::GetProfileData()
{
    CPlayerProfile* profile = GetPlayerProfile();
    return profile ? profile->GetData() : CStandinClientServices::GetProfileData();
}

void CFrontEndClientServices::RequestProfileSave()
{
    if (CPlayerProfile* profile = GetPlayerProfile())
        profile->RequestSave();
    else
        CStandinClientServices::RequestProfileSave();
}

void CFrontEndClientServices::SetProfileGold(std::uint32_t gold)
{
    if (CPlayerProfile* profile = GetPlayerProfile())
        profile->SetGold(gold);
    else
        CStandinClientServices::SetProfileGold(gold);
}

void CFrontEndClientServices::SetProfileMedals(std::uint32_t medals)
{
    if (CPlayerProfile* profile = GetPlayerProfile())
        profile->SetMedals(medals);
    else
        CStandinClientServices::SetProfileMedals(medals);
}

void CFrontEndClientServices::UpdateInput(float dt)
{
    CStandinClientServices::UpdateInput(dt);
    if (CInputManager* input = GetInputManager())
        input->Update(dt);
}

// Needs both an input manager and the client given through SetClient. A client without a game mode
// passes a null state on, which yields neutral controls.
void CFrontEndClientServices::ReadControls(SControlsState& out)
{
    CInputManager* input = GetInputManager();
    if (!input || !client) {
        CStandinClientServices::ReadControls(out);
        return;
    }
    const IGameMode* mode = client->GetGameMode();
    ReadPlayControls(*input, mode ? mode->GetCurrentState() : nullptr, client->GetClientWorld(), out);
}

// Fills the state in stages, and each early return leaves the later fields at their defaults:
// first the reset, then pad, keys and mouse, and last the camera yaw and aim point, which need a
// world.
void ReadPlayControls(CInputManager& input, const IGameModeState* state, CClientWorld* world, SControlsState& out)
{
    // Reset before any return, so a key or stick held in the previous read cannot linger once a
    // menu opens.
    out = SControlsState();
    // Only the playing screen steers the avatar: a menu over the game keeps
    // the keys it takes for itself.
    if (!input.IsActive() || !state || state->GetStateId() != STATE_PLAYING)
        return;

    out.usingPad = input.IsUsingGamepad();
    const std::int32_t activePad = input.GetActivePad();
    // The range test keeps the index valid for GetPad; with no usable pad the stick fields stay
    // neutral.
    if (activePad >= 0 && activePad < kMaxGamepads) {
        const SPadState& pad = input.GetPad(activePad);
        const float deadZone = GetStickDeadZone();
        // The dead zone only gates the stick and is not subtracted. With a dead zone of 0.25, a
        // magnitude of 0.25 is ignored, 0.3 is passed on as 0.3, and 1.2 is capped to 1.0.
        if (pad.connected && pad.leftMagnitude > deadZone) {
            out.moveAngle = pad.leftAngle;
            out.moveMagnitude = std::min(pad.leftMagnitude, 1.0f);
        }
        if (pad.connected && pad.rightMagnitude > deadZone) {
            out.fireAngle = pad.rightAngle;
            out.fireMagnitude = std::min(pad.rightMagnitude, 1.0f);
        }
    }

    out.keys = input.GetKeyState();
    const SMouseState& mouse = input.GetCursorPositionRef();
    // The mouse buttons as their virtual keys too: bindings name either.
    constexpr int kLeftButtonKey = 1;
    constexpr int kRightButtonKey = 2;
    constexpr int kMiddleButtonKey = 4;
    // The slots run left, middle, right from 1, unlike the key codes above, where right is 2 and
    // middle is 4.
    out.mouseButtons[1] = mouse.leftHeld;
    out.mouseButtons[2] = mouse.middleHeld;
    out.mouseButtons[3] = mouse.rightHeld;
    // Combined with the key's own state, so a button the keyboard state already reports as held is
    // not cleared by the mouse state.
    out.keys.set(kLeftButtonKey, out.keys.test(kLeftButtonKey) || mouse.leftHeld);
    out.keys.set(kRightButtonKey, out.keys.test(kRightButtonKey) || mouse.rightHeld);
    out.keys.set(kMiddleButtonKey, out.keys.test(kMiddleButtonKey) || mouse.middleHeld);

    if (!world)
        return;
    if (const CGameCamera* camera = world->GetGameCamera()) {
        // Up the screen on the ground is the right axis turned a quarter to the left.
        const CVector3 right = camera->GetAxisX();
        // An axis with no ground component has no direction, so the yaw keeps its default. A right
        // axis of (1, 0, 0) gives 0 degrees, and (0, 0, -1) gives atan2(1, 0), or 90.
        if (right.x != 0.0f || right.z != 0.0f)
            out.cameraYaw = RadToDeg(std::atan2(-right.z, right.x));
    }
    Engine::CCamera* view = Engine::GetActiveCamera();
    const CVector2 cursor = input.GetCursorPosition();
    // The bound keeps the casts to int32 below in range, and it also rejects NaN and infinite
    // cursor values, because those comparisons are false.
    if (world->GetLocalPlayerEntity() && view && std::fabs(cursor.x) < 1.0e6f && std::fabs(cursor.y) < 1.0e6f) {
        out.playerPosition = world->GetLocalPlayerPosition();
        // A level plane taken from the player's own height, so the aim point lies on the ground
        // the player stands at and not at a fixed world height.
        const CPlane ground(CVector3(0.0f, 1.0f, 0.0f), out.playerPosition.y);
        // Read aimPoint only when hasAimPoint is set, as the flag takes the result of this call.
        out.hasAimPoint = view->ScreenPointToRay(static_cast<std::int32_t>(cursor.x),
                                                 static_cast<std::int32_t>(cursor.y), ground, out.aimPoint);
    }
}

void InstallFrontEnd(CClient& client)
{
    SetGameModeStateFactory(&CreateFrontEndState);
    auto services = std::make_unique<CFrontEndClientServices>();
    // Done before the move, which leaves the local pointer empty. Without the client, ReadControls
    // falls back to the base class.
    services->SetClient(&client);
    client.AdoptServices(std::move(services));
}

namespace {

FStartLocalServer localServerStarter = nullptr;
// Borrowed and never freed here: whoever registers an application must keep it alive or register
// null before it goes.
IFrontEndApplication* frontEndApplication = nullptr;

} // namespace

void SetLocalServerStarter(FStartLocalServer starter)
{
    localServerStarter = starter;
}

bool StartLocalServer(const SLocalServerStart& values)
{
    // Returns false when no starter is registered, the same answer as for a starter that fails.
    // Registering null turns local servers off again.
    return localServerStarter && localServerStarter(values);
}

void SetFrontEndApplication(IFrontEndApplication* application)
{
    frontEndApplication = application;
}

IFrontEndApplication* GetFrontEndApplication()
{
    return frontEndApplication;
}

// The answer for an application that does not override this: a value-initialised address. It is
// static so that the returned reference stays valid after the call.
const SIPv4SockAddr& IFrontEndApplication::GetDirectServerAddress() const
{
    static const SIPv4SockAddr none{};
    return none;
}

// The world is handed over only here. ShowChallenge and ShowChallengeResult pass ids alone, so
// this has to come before them.
bool CFrontEndClientServices::InitChallengeWindow(CClientWorld& world)
{
    return challengeWindow.Init(&world);
}

void CFrontEndClientServices::ShowChallenge(std::uint32_t challengeId, std::uint8_t node)
{
    challengeWindow.ShowChallenge(challengeId, node);
}

void CFrontEndClientServices::ShowChallengeResult(std::uint32_t challengeId, std::uint32_t option)
{
    challengeWindow.ShowResult(challengeId, option);
}
