#pragma once
// The client's game flow between levels: the game-mode fades of the end of
// a game and of a restart, the local player's HUD across the map, the run
// map and its challenges (its state as GO_TO_MAP and UPDATE_DUNGEON_MASTER_INFO
// carry it, the choice sent from the map), the loading screen's tip, the end
// of a quest and the rewards the server hands out.

#include "game/runmap/DungeonMasterClient.h"
#include "game/session/NetMessage.h"
#include "net/ClientServices.h"

#include <cstddef>
#include <cstdint>

class CClient;
class CClientLevelLoader;
class CGameInfo;
class CRandom;
struct STipInfo;

// CLIENT_ENTER_LEVEL_FROM_MAP: u32 node, u8 load level, u8 enter, 2 zero,
// u32 challenge option, u32 challenge id, u8 option chosen, 3 zero, u32 boss id.
struct SEnterLevelFromMap {
    static constexpr std::size_t kSize = 24;

    std::uint32_t node = 0;
    bool loadLevel = false;
    bool enter = false;
    std::uint32_t option = 0;
    std::uint32_t challengeId = 0;
    bool optionChosen = false;
    std::uint32_t bossId = 0;

    void Write(std::uint8_t out[kSize]) const;
};

// The 108-byte run record into the client's state, with the quest progress
// at byte 106. False, out untouched, unless the map has three rows and its
// nodes fit the state's arrays.
bool ReadRunMapState(const std::uint8_t* payload, std::size_t size, SRunMapState& out, std::uint8_t& questProgress);

// A counter plus a signed amount, held within 0 and the counter's range.
std::uint32_t AddSaturating(std::uint32_t value, std::int32_t amount);

// The first tip of the boss; for boss 0 or a boss without a tip, one drawn
// with the generator among the tips of no boss. Null when there is none.
const STipInfo* SelectLoadingTip(const CGameInfo* info, std::uint32_t bossId, CRandom& random);

// The flow's part of the client: it reaches the client's world, services,
// states and modes through the client, and ends the level loader's build
// before it empties the world. Handlers of server messages answer false for
// one they refuse.
class CClientFlow {
public:
    CClientFlow(CClient& client, CClientLevelLoader& loader) : client(client), loader(loader) {}
    CClientFlow(const CClientFlow&) = delete;
    CClientFlow& operator=(const CClientFlow&) = delete;

    // The loading screen's view: with a tip, the first tip of the boss, else
    // one drawn among those of no boss.
    SLoadingScreenView MakeLoadingView(bool withTip, std::uint32_t bossId) const;

    // A restart or the end of the game: from the level, with the in-game
    // mode current, its fade-out and the level's end state; the HUD comes
    // back at the next level and the profile is saved.
    void BeginRestart();
    void EndGame();
    bool SendGameRestartStart();
    // The local player's HUD comes back at the first update in the level
    // with the player's entity present.
    void ShowHUDAtNextLevel() { hudShowPending = true; }
    void UpdateHUDShow();
    // SEND_LOCAL_INFO with the profile's record.
    void SendLocalInfo();

    // The run map's choices.
    void SendMapNodeChoice(std::uint8_t node);
    void SendGoToMapNode(std::uint8_t node);
    void HandleDialogAction(std::int32_t optionIndex, std::int32_t nodeIndex);
    void HandleDialogAction(std::int32_t option, std::int32_t challengeId, std::int32_t node);
    void HideChallengeResult();

    // The server's messages of the flow.
    bool OnMapChange();
    // GO_TO_MAP or UPDATE_DUNGEON_MASTER_INFO into the world.
    bool ApplyRunMap(std::uint8_t wireId, const std::uint8_t* payload, std::size_t size);
    bool OnShowChallenge(const std::uint8_t* payload, std::size_t size);
    bool OnShowChallengeResult(const std::uint8_t* payload, std::size_t size);
    bool OnHideChallenges();
    bool OnEndOfQuest(const std::uint8_t* payload, std::size_t size);
    bool AddReward(ENetMessage kind, const std::uint8_t* payload);
    bool OnRewardMask(const std::uint8_t* payload, std::size_t size);
    bool OnRestartEnd();

private:
    // The way from the map into the next level: the level information goes
    // and the loading screen comes.
    void LeaveMapForLevel();
    bool SendEnterLevelFromMap(const SEnterLevelFromMap& record);
    void UnlockMask(std::int32_t index);
    CGameInfo* GetGameInfo() const;

    CClient& client;
    CClientLevelLoader& loader;
    bool hudShowPending = false;
};
