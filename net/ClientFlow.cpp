/*
 * Moves the client between levels, the run map and restarts. Server messages are decoded and
 * checked here, then applied to the world, the profile and the client state; the player's map
 * choices go back as small records. Leaving the map waits for a successful send, and changes to
 * the profile are followed by a save request. The world, game info and main mode are fetched anew
 * for each call and tested where they may be absent. A pending flag links the end of a game to
 * showing the HUD again in the next level.
 */
#include "net/ClientFlow.h"

#include "core/StringUtils.h"
#include "core/math/Random.h"
#include "game/rules/ClientMatchManager.h"
#include "game/rules/GameInfo.h"
#include "game/runmap/RunMapTypes.h"
#include "game/session/NetMessage.h"
#include "game/world/ClientWorld.h"
#include "net/Client.h"
#include "net/ClientLevelLoader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint8_t kMatchModeCoop = 1;
constexpr const char* kActionLoadLevel = "LOAD_LEVEL";

} // namespace

void SEnterLevelFromMap::Write(std::uint8_t out[kSize]) const
{
    // Bytes 6, 7 and 17 to 19 belong to no field; clearing the buffer first sends them as zeros
    // instead of leftover memory.
    std::memset(out, 0, kSize);
    WriteLittleEndian32(out, node);
    out[4] = loadLevel ? 1 : 0;
    out[5] = enter ? 1 : 0;
    WriteLittleEndian32(out + 8, option);
    WriteLittleEndian32(out + 12, challengeId);
    out[16] = optionChosen ? 1 : 0;
    WriteLittleEndian32(out + 20, bossId);
}

// The record is built in a local state and copied out at the end, so a refused payload leaves both
// outputs untouched.
bool ReadRunMapState(const std::uint8_t* payload, std::size_t size, SRunMapState& out, std::uint8_t& questProgress)
{
    SRunInfo info;
    if (!info.Read(payload, size))
        return false;
    // The row count must match exactly, while columns may vary as long as the grid fits the fixed
    // node arrays. The product is computed in size_t.
    if (info.rows != SRunMapState::kRows || static_cast<std::size_t>(info.columns) * info.rows > SRunMapState::kMaxNodes)
        return false;
    SRunMapState state;
    // Init comes before the assignments, so nothing it sets can replace a received value.
    state.Init(info.runType);
    state.columns = info.columns;
    state.rows = info.rows;
    state.seed = info.seed;
    state.currentNode = info.currentNode;
    // The server's start level, so that the map shows the levels it plays.
    state.playerLevel = info.playerLevel;
    for (std::size_t i = 0; i < SRunMapState::kMaxNodes; ++i) {
        // One byte carries both flags: each is masked out, and the done flag is moved down one
        // bit.
        state.open[i] = info.nodeStates[i] & SRunInfo::kStateOpen;
        state.done[i] = (info.nodeStates[i] & SRunInfo::kStateDone) >> 1;
        state.challenge[i] = info.challenges[i];
    }
    out = state;
    questProgress = info.questProgress;
    return true;
}

std::uint32_t AddSaturating(std::uint32_t value, std::int32_t amount)
{
    // The sum is taken in 64 bits, where neither end can wrap. 100 with -250 gives 0, and
    // 4294967290 with 10 gives 4294967295.
    const std::int64_t sum = static_cast<std::int64_t>(value) + amount;
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(sum, 0, std::numeric_limits<std::uint32_t>::max()));
}

const STipInfo* SelectLoadingTip(const CGameInfo* info, std::uint32_t bossId, CRandom& random)
{
    if (!info)
        return nullptr;
    const std::vector<STipInfo>& tips = info->GetTips();
    // A boss with a tip of its own gets the first one listed, with no random draw. A boss without
    // one falls through to the general tips, those with boss 0. The result points into the game
    // info's list, so it must not outlive that list.
    if (bossId != 0) {
        for (const STipInfo& tip : tips) {
            if (tip.boss == bossId)
                return &tip;
        }
    }
    std::vector<const STipInfo*> general;
    for (const STipInfo& tip : tips) {
        if (tip.boss == 0)
            general.push_back(&tip);
    }
    // With an empty list, size() - 1 below would wrap to a huge index.
    if (general.empty())
        return nullptr;
    return general[random.RangeInt(0, static_cast<std::uint32_t>(general.size() - 1))];
}

// ---------------------------------------------------------------- loading screen

CGameInfo* CClientFlow::GetGameInfo() const
{
    CClientWorld* const world = client.GetClientWorld();
    return world ? world->GetArchetypeManager().GetGameInfo() : nullptr;
}

SLoadingScreenView CClientFlow::MakeLoadingView(bool withTip, std::uint32_t bossId) const
{
    SLoadingScreenView view;
    view.withTip = withTip;
    view.bossId = bossId;
    // Without a matching tip the view keeps its default text and texture, though withTip stays
    // set.
    if (withTip) {
        if (const STipInfo* tip = SelectLoadingTip(GetGameInfo(), bossId, GetGlobalRandom())) {
            view.tipText = tip->tip;
            view.tipTexture = tip->texture;
        }
    }
    return view;
}

// ---------------------------------------------------------------- fades

void CClientFlow::BeginRestart()
{
    IMainGameMode* main = client.GetModeHost().GetMainMode();
    // The fade starts only from a running level. Moving to LEVEL_ENDING makes a repeated call skip
    // this block, so the fade is not started twice. The HUD flag and the save request apply in
    // either case.
    if (client.GetClientState() == CLIENT_STATE_LEVEL && main) {
        main->SetAfterFadeAction(IMainGameMode::kAfterFadeRestart);
        main->SetFade(IMainGameMode::kFadeOut);
        client.SetClientState(CLIENT_STATE_LEVEL_ENDING);
    }
    hudShowPending = true;
    client.GetServices().RequestProfileSave();
}

void CClientFlow::EndGame()
{
    CClientWorld* const world = client.GetClientWorld();
    IMainGameMode* main = client.GetModeHost().GetMainMode();
    const CClientMatchManager* match = world ? world->GetMatchManager() : nullptr;
    // Without a match manager the game may end this way; with one, only in co-op mode. Otherwise
    // there is no fade, state change or save, and just the HUD flag is set.
    if (client.GetClientState() == CLIENT_STATE_LEVEL && main && (!match || match->GetMatchMode() == kMatchModeCoop)) {
        main->SetAfterFadeAction(IMainGameMode::kAfterFadeDisconnect);
        main->SetFade(IMainGameMode::kFadeOut);
        client.SetClientState(CLIENT_STATE_LEVEL_ENDING);
        client.GetServices().RequestProfileSave();
    }
    hudShowPending = true;
}

bool CClientFlow::SendGameRestartStart()
{
    return client.SendMessage(ENetMessage::GAME_RESTART_START, nullptr, 0);
}

void CClientFlow::UpdateHUDShow()
{
    CClientWorld* const world = client.GetClientWorld();
    // The flag stays set until the level is running and the local player's entity exists, so the
    // HUD is shown on the first later call that finds both.
    if (!hudShowPending || client.GetClientState() != CLIENT_STATE_LEVEL)
        return;
    if (CClientEntity* local = world->GetLocalPlayerEntityAnyState()) {
        client.GetServices().SetPlayerHUDVisible(*local, true);
        hudShowPending = false;
    }
}

void CClientFlow::SendLocalInfo()
{
    std::uint8_t profile[SProfileData::kSize];
    client.GetServices().GetProfile().Write(profile);
    client.SendMessage(ENetMessage::SEND_LOCAL_INFO, profile, sizeof profile);
}

// ---------------------------------------------------------------- the run map's choices

void CClientFlow::SendMapNodeChoice(std::uint8_t node)
{
    const std::uint8_t payload[2] = {node, client.GetLocalPlayerIndex()};
    client.SendMessage(ENetMessage::GOTONODE_MAP, payload, sizeof payload);
}

bool CClientFlow::SendEnterLevelFromMap(const SEnterLevelFromMap& record)
{
    std::uint8_t bytes[SEnterLevelFromMap::kSize];
    record.Write(bytes);
    return client.SendMessage(ENetMessage::CLIENT_ENTER_LEVEL_FROM_MAP, bytes, sizeof bytes);
}

void CClientFlow::LeaveMapForLevel()
{
    // The level info is closed while the client is still on the map, before the state changes and
    // the loading screen covers it.
    CClientWorld* const world = client.GetClientWorld();
    if (CDungeonMasterClient* runMap = world ? world->GetDungeonMasterClient() : nullptr)
        runMap->HideLevelInfo();
    client.SetClientState(CLIENT_STATE_MAP_CHANGE);
    client.ShowLoadingScreen(false, 0);
}

void CClientFlow::SendGoToMapNode(std::uint8_t node)
{
    CClientWorld* const world = client.GetClientWorld();
    const CDungeonMasterClient* runMap = world ? world->GetDungeonMasterClient() : nullptr;
    const SRunMapNode* found = runMap ? runMap->GetNode(node) : nullptr;
    if (!found)
        return;
    const bool challenge = found->IsChallenge();
    SEnterLevelFromMap record;
    record.node = node;
    // An ordinary node is entered at once. For a challenge, enter is false and the client waits on
    // the map; OnShowChallenge opens the window when the server's message arrives.
    record.enter = !challenge;
    if (found->IsBoss())
        record.bossId = found->bossId;
    // A challenge opens its window first: the map stays.
    if (SendEnterLevelFromMap(record) && !challenge)
        LeaveMapForLevel();
}

void CClientFlow::HandleDialogAction(std::int32_t optionIndex, std::int32_t nodeIndex)
{
    CClientWorld* const world = client.GetClientWorld();
    const CDungeonMasterClient* runMap = world ? world->GetDungeonMasterClient() : nullptr;
    // The sign is tested before the cast, as -1 would become node 4294967295.
    const SRunMapNode* found =
        runMap && nodeIndex >= 0 ? runMap->GetNode(static_cast<std::uint32_t>(nodeIndex)) : nullptr;
    if (!found || optionIndex < 0)
        return;
    const CGameInfo* info = GetGameInfo();
    const auto challengeId = static_cast<std::uint32_t>(found->challengeIndex);
    const SChallengeInfo* challenge = info ? info->GetChallengeDef(challengeId) : nullptr;
    const auto option = static_cast<std::size_t>(optionIndex);
    // An unknown challenge or an option past its list counts as not loading a level. The choice is
    // still sent, with loadLevel and enter both false, and the map stays open.
    const bool loadsLevel =
        challenge && option < challenge->options.size() && challenge->options[option].action == kActionLoadLevel;
    SEnterLevelFromMap record;
    record.node = static_cast<std::uint32_t>(nodeIndex);
    record.optionChosen = true;
    record.challengeId = challengeId;
    record.option = static_cast<std::uint32_t>(optionIndex);
    record.loadLevel = loadsLevel;
    record.enter = loadsLevel;
    // If the send fails the player remains on the map, instead of waiting at a loading screen for
    // a level nobody asked for.
    if (SendEnterLevelFromMap(record) && loadsLevel)
        LeaveMapForLevel();
}

void CClientFlow::HandleDialogAction(std::int32_t option, std::int32_t, std::int32_t node)
{
    // The challenge is the node's, as the server takes it too.
    HandleDialogAction(option, node);
}

void CClientFlow::HideChallengeResult()
{
    client.GetServices().HideChallengeResult();
}

// ---------------------------------------------------------------- messages

bool CClientFlow::OnMapChange()
{
    // Without a connection the message is refused, leaving the state and the screen alone.
    if (!client.IsConnected())
        return false;
    client.SetClientState(CLIENT_STATE_MAP_CHANGE);
    client.ShowLoadingScreen(false, 0);
    return true;
}

bool CClientFlow::ApplyRunMap(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size)
{
    CClientWorld* const world = client.GetClientWorld();
    SRunMapState state;
    std::uint8_t progress = 0;
    if (!world || !ReadRunMapState(payload, size, state, progress))
        return false;
    // Two messages share this payload. An update refreshes the run map and closes the challenge
    // window, leaving the client state and profile alone; the other message creates the map and
    // enters the run map state.
    if (wireId == GetWireId(ENetMessage::UPDATE_DUNGEON_MASTER_INFO)) {
        world->UpdateDungeonMasterClient(state);
        client.GetServices().HideChallenge();
        return true;
    }
    world->CreateDungeonMasterClient(state);
    client.SetClientState(CLIENT_STATE_RUN_MAP);
    if (state.runType < SProfileData::kQuestCount) {
        SProfileData& profile = client.GetServices().GetProfileData();
        // Progress can only rise here: a stored 3 stays 3 when the server sends 2.
        if (profile.questState[state.runType] < progress)
            profile.questState[state.runType] = progress;
    }
    client.GetServices().RequestProfileSave();
    return true;
}

bool CClientFlow::OnShowChallenge(const std::uint8_t* payload, std::size_t size)
{
    CClientWorld* const world = client.GetClientWorld();
    // A payload of the wrong size becomes kMaxNodes, one past the last node index, which relies on
    // GetNode finding nothing there.
    const std::uint32_t node = size == 4 ? ReadLittleEndian32(payload) : SRunMapState::kMaxNodes;
    const CDungeonMasterClient* runMap = world ? world->GetDungeonMasterClient() : nullptr;
    const SRunMapNode* found = runMap ? runMap->GetNode(node) : nullptr;
    const CGameInfo* info = GetGameInfo();
    const auto challengeId = found ? static_cast<std::uint32_t>(found->challengeIndex) : 0u;
    // The fallback challenge id of 0 is never looked up, because a missing node ends this test
    // first.
    if (!found || !found->IsChallenge() || !info || !info->GetChallengeDef(challengeId))
        return false;
    client.GetServices().ShowChallenge(challengeId, static_cast<std::uint8_t>(node));
    return true;
}

bool CClientFlow::OnShowChallengeResult(const std::uint8_t* payload, std::size_t size)
{
    // Three 32-bit values are expected: the challenge is at byte 4 and the option at byte 8.
    if (size != 12)
        return false;
    // The first value is not read.
    const std::uint32_t challengeId = ReadLittleEndian32(payload + 4);
    const std::uint32_t option = ReadLittleEndian32(payload + 8);
    const CGameInfo* info = GetGameInfo();
    const SChallengeInfo* challenge = info ? info->GetChallengeDef(challengeId) : nullptr;
    // The option must exist in this client's own definition of the challenge before the window is
    // asked to show it.
    if (!challenge || option >= challenge->options.size())
        return false;
    client.GetServices().ShowChallengeResult(challengeId, option);
    return true;
}

bool CClientFlow::OnHideChallenges()
{
    client.GetServices().HideChallenge();
    client.GetServices().HideChallengeResult();
    return true;
}

void CClientFlow::UnlockMask(std::int32_t index)
{
    SProfileData& profile = client.GetServices().GetProfileData();
    // Indexes outside the list are ignored, and a mask already owned returns early, so a repeated
    // reward causes no further save.
    if (index < 0 || index >= SProfileData::kMaskCount || profile.maskOwned[index])
        return;
    profile.maskOwned[index] = 1;
    client.GetServices().RequestProfileSave();
}

bool CClientFlow::OnEndOfQuest(const std::uint8_t* payload, std::size_t)
{
    const std::uint8_t quest = payload[0];
    if (quest >= SProfileData::kQuestCount)
        return false;
    const CGameInfo* info = GetGameInfo();
    const SMainQuestInfo* record = info ? info->GetQuestDef(quest) : nullptr;
    SProfileData& profile = client.GetServices().GetProfileData();
    bool unlocked = false;
    // The follow-up quest opens only from state 0, so progress already made in it is not set back.
    // A reward quest of 0 means no unlock, because the test requires more than 0.
    if (record && record->rewardUnlockQuest > 0 && record->rewardUnlockQuest < SProfileData::kQuestCount &&
        profile.questState[record->rewardUnlockQuest] == 0) {
        profile.questState[record->rewardUnlockQuest] = 1;
        unlocked = true;
    }
    // Written after the unlock and whether or not the quest has a record, so the finished quest
    // ends up completed even when the game info is absent.
    profile.questState[quest] = SProfileData::kQuestCompleted;
    if (record && !record->rewardMask.empty())
        UnlockMask(info->FindMaskIndex(record->rewardMask));
    client.GetServices().RequestProfileSave();
    // The closing message is the last progression entry; back() needs the list to be non-empty.
    if (record && !record->progression.empty())
        client.GetServices().ShowQuestMessage(record->progression.back().image, record->progression.back().text, unlocked);
    return true;
}

bool CClientFlow::AddReward(ENetMessage kind, const std::uint8_t* payload)
{
    // The amount is signed, so a reward can also take away: 0xFFFFFFF6 is -10 and turns 25 medals
    // into 15. Zero counts as handled without a save.
    const auto amount = static_cast<std::int32_t>(ReadLittleEndian32(payload));
    if (amount == 0)
        return true;
    SProfileData& profile = client.GetServices().GetProfileData();
    // Medals and gold go through service calls, while experience is written straight to the
    // profile. Any other kind lands in experience, so callers must pass reward messages only.
    if (kind == ENetMessage::REWARD_MEDALS)
        client.GetServices().SetProfileMedals(AddSaturating(profile.medals, amount));
    else if (kind == ENetMessage::REWARD_GOLD)
        client.GetServices().SetProfileGold(AddSaturating(profile.gold, amount));
    else
        profile.experience = AddSaturating(profile.experience, amount);
    client.GetServices().RequestProfileSave();
    return true;
}

bool CClientFlow::OnRewardMask(const std::uint8_t* payload, std::size_t)
{
    const std::uint32_t index = ReadLittleEndian32(payload);
    // The comparison is unsigned, so a value above the signed range is refused here before the
    // cast could make it negative.
    if (index >= static_cast<std::uint32_t>(SProfileData::kMaskCount))
        return false;
    UnlockMask(static_cast<std::int32_t>(index));
    return true;
}

// The order matters: loading stops before the world it works for is shut down, and the profile is
// sent once the old game is gone. The fade-in comes last and brings back the picture that
// BeginRestart faded out.
bool CClientFlow::OnRestartEnd()
{
    CClientWorld* const world = client.GetClientWorld();
    if (!client.IsConnected())
        return false;
    // The restarted game starts from an empty world; its run map goes too.
    loader.Stop();
    if (world)
        world->Shutdown();
    SendLocalInfo();
    if (IMainGameMode* main = client.GetModeHost().GetMainMode())
        main->SetFade(IMainGameMode::kFadeIn);
    return true;
}
