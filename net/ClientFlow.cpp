// The client's game flow between levels: the game-mode fades of the end of a
// game and of a restart, the run map and its challenges, the end of a quest
// and the rewards the server hands out.

#include "net/ClientFlow.h"

#include "core/StringUtils.h"
#include "core/math/Random.h"
#include "game/rules/ClientMatchManager.h"
#include "game/rules/GameInfo.h"
#include "game/runmap/RunMapTypes.h"
#include "game/session/NetMessage.h"
#include "game/world/ClientWorld.h"
#include "net/Client.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint8_t kMatchModeCoop = 1;
constexpr const char* kActionLoadLevel = "LOAD_LEVEL";

} // namespace

void SEnterLevelFromMap::Write(std::uint8_t out[kSize]) const
{
    std::memset(out, 0, kSize);
    WriteLittleEndian32(out, node);
    out[4] = loadLevel ? 1 : 0;
    out[5] = enter ? 1 : 0;
    WriteLittleEndian32(out + 8, option);
    WriteLittleEndian32(out + 12, challengeId);
    out[16] = optionChosen ? 1 : 0;
    WriteLittleEndian32(out + 20, bossId);
}

bool ReadRunMapState(const std::uint8_t* payload, std::size_t size, SRunMapState& out, std::uint8_t& questProgress)
{
    SRunInfo info;
    if (!info.Read(payload, size))
        return false;
    if (info.rows != SRunMapState::kRows || static_cast<std::size_t>(info.columns) * info.rows > SRunMapState::kMaxNodes)
        return false;
    SRunMapState state;
    state.Init(info.runType);
    state.columns = info.columns;
    state.rows = info.rows;
    state.seed = info.seed;
    state.currentNode = info.currentNode;
    // The server's start level, so that the map shows the levels it plays.
    state.playerLevel = info.playerLevel;
    for (std::size_t i = 0; i < SRunMapState::kMaxNodes; ++i) {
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
    const std::int64_t sum = static_cast<std::int64_t>(value) + amount;
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(sum, 0, std::numeric_limits<std::uint32_t>::max()));
}

const STipInfo* SelectLoadingTip(const CGameInfo* info, std::uint32_t bossId, CRandom& random)
{
    if (!info)
        return nullptr;
    const std::vector<STipInfo>& tips = info->GetTips();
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
    if (general.empty())
        return nullptr;
    return general[random.RangeInt(0, static_cast<std::uint32_t>(general.size() - 1))];
}

// ---------------------------------------------------------------- loading screen

CGameInfo* CClient::GetGameInfo() const
{
    return world ? world->GetArchetypeManager().GetGameInfo() : nullptr;
}

void CClient::ShowLoadingScreen(bool withTip, std::uint32_t bossId)
{
    SLoadingScreenView view;
    view.withTip = withTip;
    view.bossId = bossId;
    if (withTip) {
        if (const STipInfo* tip = SelectLoadingTip(GetGameInfo(), bossId, GetGlobalRandom())) {
            view.tipText = tip->tip;
            view.tipTexture = tip->texture;
        }
    }
    loadingDone = false;
    services->ShowLoadingScreen(view);
}

// ---------------------------------------------------------------- fades

void CClient::BeginRestart()
{
    IMainGameMode* main = modeHost.GetMainMode();
    if (clientState == CLIENT_STATE_LEVEL && main) {
        main->SetAfterFadeAction(IMainGameMode::kAfterFadeRestart);
        main->SetFade(IMainGameMode::kFadeOut);
        SetClientState(CLIENT_STATE_LEVEL_ENDING);
    }
    hudShowPending = true;
    services->RequestProfileSave();
}

void CClient::EndGame()
{
    IMainGameMode* main = modeHost.GetMainMode();
    const CClientMatchManager* match = world ? world->GetMatchManager() : nullptr;
    if (clientState == CLIENT_STATE_LEVEL && main && (!match || match->GetMatchMode() == kMatchModeCoop)) {
        main->SetAfterFadeAction(IMainGameMode::kAfterFadeDisconnect);
        main->SetFade(IMainGameMode::kFadeOut);
        SetClientState(CLIENT_STATE_LEVEL_ENDING);
        services->RequestProfileSave();
    }
    hudShowPending = true;
}

void CClient::FinishLevelLoad()
{
    EndGame();
}

void CClient::FinishLevelLoadAlt()
{
    BeginRestart();
}

bool CClient::SendGameRestartStart()
{
    return SendMessage(ENetMessage::GAME_RESTART_START, nullptr, 0);
}

void CClient::UpdateHUDShow()
{
    if (!hudShowPending || clientState != CLIENT_STATE_LEVEL)
        return;
    if (CClientEntity* local = world->GetLocalPlayerEntityAnyState()) {
        services->SetPlayerHUDVisible(*local, true);
        hudShowPending = false;
    }
}

void CClient::SendLocalInfo()
{
    std::uint8_t profile[SProfileData::kSize];
    services->GetProfile().Write(profile);
    SendMessage(ENetMessage::SEND_LOCAL_INFO, profile, sizeof profile);
}

// ---------------------------------------------------------------- the run map's choices

void CClient::SendMapNodeChoice(std::uint8_t node)
{
    const std::uint8_t payload[2] = {node, GetLocalPlayerIndex()};
    SendMessage(ENetMessage::GOTONODE_MAP, payload, sizeof payload);
}

bool CClient::SendEnterLevelFromMap(const SEnterLevelFromMap& record)
{
    std::uint8_t bytes[SEnterLevelFromMap::kSize];
    record.Write(bytes);
    return SendMessage(ENetMessage::CLIENT_ENTER_LEVEL_FROM_MAP, bytes, sizeof bytes);
}

void CClient::LeaveMapForLevel()
{
    if (CDungeonMasterClient* runMap = world ? world->GetDungeonMasterClient() : nullptr)
        runMap->HideLevelInfo();
    SetClientState(CLIENT_STATE_MAP_CHANGE);
    ShowLoadingScreen(false, 0);
}

void CClient::SendGoToMapNode(std::uint8_t node)
{
    const CDungeonMasterClient* runMap = world ? world->GetDungeonMasterClient() : nullptr;
    const SRunMapNode* found = runMap ? runMap->GetNode(node) : nullptr;
    if (!found)
        return;
    const bool challenge = found->IsChallenge();
    SEnterLevelFromMap record;
    record.node = node;
    record.enter = !challenge;
    if (found->IsBoss())
        record.bossId = found->bossId;
    // A challenge opens its window first: the map stays.
    if (SendEnterLevelFromMap(record) && !challenge)
        LeaveMapForLevel();
}

void CClient::HandleDialogAction(std::int32_t optionIndex, std::int32_t nodeIndex)
{
    const CDungeonMasterClient* runMap = world ? world->GetDungeonMasterClient() : nullptr;
    const SRunMapNode* found =
        runMap && nodeIndex >= 0 ? runMap->GetNode(static_cast<std::uint32_t>(nodeIndex)) : nullptr;
    if (!found || optionIndex < 0)
        return;
    const CGameInfo* info = GetGameInfo();
    const auto challengeId = static_cast<std::uint32_t>(found->challengeIndex);
    const SChallengeInfo* challenge = info ? info->GetChallengeDef(challengeId) : nullptr;
    const auto option = static_cast<std::size_t>(optionIndex);
    const bool loadsLevel =
        challenge && option < challenge->options.size() && challenge->options[option].action == kActionLoadLevel;
    SEnterLevelFromMap record;
    record.node = static_cast<std::uint32_t>(nodeIndex);
    record.optionChosen = true;
    record.challengeId = challengeId;
    record.option = static_cast<std::uint32_t>(optionIndex);
    record.loadLevel = loadsLevel;
    record.enter = loadsLevel;
    if (SendEnterLevelFromMap(record) && loadsLevel)
        LeaveMapForLevel();
}

void CClient::HandleDialogAction(std::int32_t option, std::int32_t, std::int32_t node)
{
    // The challenge is the node's, as the server takes it too.
    HandleDialogAction(option, node);
}

void CClient::HideChallengeResult()
{
    services->HideChallengeResult();
}

// ---------------------------------------------------------------- messages

bool CClient::OnMapChange()
{
    if (!IsConnected())
        return false;
    SetClientState(CLIENT_STATE_MAP_CHANGE);
    ShowLoadingScreen(false, 0);
    return true;
}

bool CClient::TakeRunMap(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size)
{
    if (!IsConnected() || !world)
        return false;
    // The map belongs to the world, which the loader may hold.
    return TakeWorldMessage(wireId, payload, size);
}

bool CClient::ApplyRunMap(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size)
{
    SRunMapState state;
    std::uint8_t progress = 0;
    if (!world || !ReadRunMapState(payload, size, state, progress))
        return false;
    if (wireId == GetWireId(ENetMessage::UPDATE_DUNGEON_MASTER_INFO)) {
        world->UpdateDungeonMasterClient(state);
        services->HideChallenge();
        return true;
    }
    world->CreateDungeonMasterClient(state);
    SetClientState(CLIENT_STATE_RUN_MAP);
    if (state.runType < SProfileData::kQuestCount) {
        SProfileData& profile = services->GetProfileData();
        if (profile.questState[state.runType] < progress)
            profile.questState[state.runType] = progress;
    }
    services->RequestProfileSave();
    return true;
}

bool CClient::OnShowChallenge(const std::uint8_t* payload, std::size_t size)
{
    const std::uint32_t node = size == 4 ? ReadLittleEndian32(payload) : SRunMapState::kMaxNodes;
    const CDungeonMasterClient* runMap = world ? world->GetDungeonMasterClient() : nullptr;
    const SRunMapNode* found = runMap ? runMap->GetNode(node) : nullptr;
    const CGameInfo* info = GetGameInfo();
    const auto challengeId = found ? static_cast<std::uint32_t>(found->challengeIndex) : 0u;
    if (!found || !found->IsChallenge() || !info || !info->GetChallengeDef(challengeId))
        return false;
    services->ShowChallenge(challengeId, static_cast<std::uint8_t>(node));
    return true;
}

bool CClient::OnShowChallengeResult(const std::uint8_t* payload, std::size_t size)
{
    if (size != 12)
        return false;
    // The first value is not read.
    const std::uint32_t challengeId = ReadLittleEndian32(payload + 4);
    const std::uint32_t option = ReadLittleEndian32(payload + 8);
    const CGameInfo* info = GetGameInfo();
    const SChallengeInfo* challenge = info ? info->GetChallengeDef(challengeId) : nullptr;
    if (!challenge || option >= challenge->options.size())
        return false;
    services->ShowChallengeResult(challengeId, option);
    return true;
}

bool CClient::OnHideChallenges()
{
    services->HideChallenge();
    services->HideChallengeResult();
    return true;
}

void CClient::UnlockMask(std::int32_t index)
{
    SProfileData& profile = services->GetProfileData();
    if (index < 0 || index >= SProfileData::kMaskCount || profile.maskOwned[index])
        return;
    profile.maskOwned[index] = 1;
    services->RequestProfileSave();
}

bool CClient::OnEndOfQuest(const std::uint8_t* payload, std::size_t)
{
    const std::uint8_t quest = payload[0];
    if (quest >= SProfileData::kQuestCount)
        return false;
    const CGameInfo* info = GetGameInfo();
    const SMainQuestInfo* record = info ? info->GetQuestDef(quest) : nullptr;
    SProfileData& profile = services->GetProfileData();
    bool unlocked = false;
    if (record && record->rewardUnlockQuest > 0 && record->rewardUnlockQuest < SProfileData::kQuestCount &&
        profile.questState[record->rewardUnlockQuest] == 0) {
        profile.questState[record->rewardUnlockQuest] = 1;
        unlocked = true;
    }
    profile.questState[quest] = SProfileData::kQuestCompleted;
    if (record && !record->rewardMask.empty())
        UnlockMask(info->FindMaskIndex(record->rewardMask));
    services->RequestProfileSave();
    if (record && !record->progression.empty())
        services->ShowQuestMessage(record->progression.back().image, record->progression.back().text, unlocked);
    return true;
}

bool CClient::AddReward(ENetMessage kind, const std::uint8_t* payload)
{
    const auto amount = static_cast<std::int32_t>(ReadLittleEndian32(payload));
    if (amount == 0)
        return true;
    SProfileData& profile = services->GetProfileData();
    if (kind == ENetMessage::REWARD_MEDALS)
        services->SetProfileMedals(AddSaturating(profile.medals, amount));
    else if (kind == ENetMessage::REWARD_GOLD)
        services->SetProfileGold(AddSaturating(profile.gold, amount));
    else
        profile.experience = AddSaturating(profile.experience, amount);
    services->RequestProfileSave();
    return true;
}

bool CClient::OnRewardMask(const std::uint8_t* payload, std::size_t)
{
    const std::uint32_t index = ReadLittleEndian32(payload);
    if (index >= static_cast<std::uint32_t>(SProfileData::kMaskCount))
        return false;
    UnlockMask(static_cast<std::int32_t>(index));
    return true;
}

bool CClient::OnRestartEnd()
{
    if (!IsConnected())
        return false;
    // The restarted game starts from an empty world; its run map goes too.
    StopLoader();
    if (world)
        world->Shutdown();
    SendLocalInfo();
    if (IMainGameMode* main = modeHost.GetMainMode())
        main->SetFade(IMainGameMode::kFadeIn);
    return true;
}
