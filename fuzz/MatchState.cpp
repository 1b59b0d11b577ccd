// What the client's match and quest managers take from the server, over any
// bytes. Byte 0 is the local player index; byte 1 picks the path: 0 a
// MATCH_STATE record, 1 a snapshot header (both managers, then a frame of
// the match HUD), 2 a logic command (u16 id, then its payload) to both.
// A record is taken only in its exact size, and a refused one changes
// nothing.
#include "core/DbgDraw.h"
#include "engine/resources/RecordIo.h"
#include "game/rules/ClientMatchManager.h"
#include "game/rules/RecordingMatchLinks.h"
#include "game/rules/MatchManager.h"
#include "game/rules/QuestManagerClient.h"
#include "game/session/Client.h"
#include "game/session/Snapshot.h"
#include "game/world/SnapshotRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Aborts instead of using assert, so a broken rule stops the run even in a build that defines
// NDEBUG.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Answers with constants except where localIndex is involved, so what the managers do depends on
// the input alone.
class CFuzzClient final : public IClient {
public:
    std::uint8_t GetLocalPlayerIndex() const override { return localIndex; }
    bool IsPaused() const override { return false; }
    bool IsInGame() const override { return true; }
    bool IsConsoleTyping() const override { return false; }
    // Follows the low bit of the index, so both colour settings are reached without spending
    // another input byte: index 3 turns it on, index 4 turns it off.
    bool IsColorBlindMode() const override { return (localIndex & 1) != 0; }
    void FinishLevelLoad() override {}
    void FinishLevelLoadAlt() override {}
    void HandleDialogAction(std::int32_t, std::int32_t) override {}

    // Copied from byte 0 without a range check, so the managers must cope with an index that names
    // no player slot.
    std::uint8_t localIndex = 0;
};

// Swallows all drawing. The screen size is fixed so that the HUD layout repeats exactly for the
// same input, and DrawText ignores its format and arguments.
class CFuzzDrawer final : public IDbgDraw {
public:
    void DrawLineGradient(const CVector3&, const CVector3&, const CColor&, const CColor&) override {}
    void DrawLine(const CVector3&, const CVector3&, const CColor&) override {}
    void DrawLine2DGradient(const CVector2&, const CVector2&, const CColor&, const CColor&) override {}
    void DrawLine2D(const CVector2&, const CVector2&, const CColor&) override {}
    void DrawRectOutline2D(const CVector2&, const CVector2&, const CColor&) override {}
    void DrawRect2D(const CVector2&, const CVector2&, const CColor&) override {}
    void DrawText(const CVector2&, float, const CColor&, int, const char*, ...) override { ++texts; }
    void DrawBoundingSphere(const CSphere&, const CColor&) override {}
    void DrawWireSphere(const CVector3&, float, const CColor&) override {}
    void DrawBox(const CBoundingBox&, const CColor&) override {}
    void DrawOrientedBox(const COrientedBox&, const CColor&) override {}
    void DrawOrientedBoxSize(const CVector3&, const CVector3&, const CQuaternion&, const CColor&) override {}
    int GetWidth() override { return 1280; }
    int GetHeight() override { return 720; }

    int texts = 0;
};

void FuzzMatchState(CClientMatchManager& match, CRecordingClientMatchLinks& links, const std::uint8_t* data,
                    std::size_t size)
{
    // Close enough to the 32-bit limit that a gain of 256 or more would wrap: 0xFFFFFF00 + 0x100
    // is 0. The later check against kBefore fails on such a wrap, so the gain has to stop at the
    // limit.
    constexpr std::uint32_t kBefore = 0xFFFFFF00u;
    links.profile.profile.experience = kBefore;
    Engine::CRecordReader reader(size ? data : nullptr, size);
    const bool taken = match.ReadMatchState(reader);
    // The size is compared first, because data is null when size is 0 and data[0] must not be read
    // then.
    const bool scores = size == CMatchManager::kScoresMessageSize && data[0] == MATCH_STATE_SCORES;
    const bool statistics = size == CMatchManager::kStatisticsMessageSize && data[0] == MATCH_STATE_LEVEL_STATISTICS;
    Check(taken == (scores || statistics));
    // The manager is new for each input, so its error count starts at zero and a refused record
    // must add exactly one.
    Check(match.GetProtocolErrorCount() == (taken ? 0u : 1u));
    // Statistics change the stored profile and must ask for one save; scores and refused records
    // must ask for none.
    Check(links.profile.saveRequests == (statistics ? 1 : 0));
    Check(links.profile.profile.experience >= kBefore);
    if (!statistics)
        Check(links.profile.profile.experience == kBefore);
    // Only a scores record may move the kill counts. After a statistics or refused record every
    // slot must still hold the zero it started with.
    for (int slot = 0; slot < CClientMatchManager::kSlots; ++slot)
        Check(scores || match.GetScore(MATCH_SCORE_KILLS, slot) == 0);
}

void FuzzHeader(CClientMatchManager& match, CQuestManagerClient& quests, const std::uint8_t* data, std::size_t size)
{
    SSnapshotHeader header;
    const bool read = header.Read(data, size);
    // Extra bytes are no error here, unlike in a match state record: they become the owner entries
    // below.
    Check(read == (size >= SSnapshotHeader::kSize));
    if (!read)
        return;
    quests.ApplySnapshotHeader(header);
    // The raw offsets are read only after Read has succeeded, and they rely on the header covering
    // at least bytes 0 to 19. With byte 12 = 5 and byte 13 = 2 there is a quest, but it is not
    // running.
    Check(quests.HasQuest() == (data[12] != 0));
    Check(quests.IsQuestRunning() == (data[12] != 0 && data[13] == 1));
    match.UpdateTimer(header);
    CSnapshot snapshot;
    snapshot.SetHeader(header);
    // The rest as owner entries of the slots in turn.
    std::size_t at = SSnapshotHeader::kSize;
    // size - at cannot wrap: at starts no higher than size and advances only when a whole entry
    // fits. A shorter tail is ignored, and slots without an entry stay as the snapshot made them.
    for (int slot = 0; slot < CSnapshot::kPlayerSlots && size - at >= SNetOwnerEntry::kSize; ++slot) {
        SNetOwnerEntry owner;
        Check(owner.Read(data + at, size - at));
        snapshot.SetPlayerEntry(slot, u"Fuzz", owner);
        at += SNetOwnerEntry::kSize;
    }
    match.ApplySnapshot(snapshot);
    // Compared with the raw byte, so a mode value the game does not know must come through
    // unchanged too.
    Check(match.GetMatchMode() == data[19]);
    Check(match.GetPlayerCount() >= 0 && match.GetPlayerCount() <= CClientMatchManager::kSlots);
    // Fixed time steps keep a run repeatable. Nothing is checked from here on; the calls only have
    // to survive whatever state the snapshot left.
    match.Update(1.0f / 30.0f);
    match.Layout(1.0f / 60.0f, 0.5f);
    match.HideRows(false);
    match.HideTimer(false);
    match.HideHUD(false);
    // Goes one step past both ends of a byte's range. The mask keeps the second argument within
    // the first 16 header bytes: index -1 reads data[15], index 16 reads data[0].
    for (int index = -1; index <= 256; ++index)
        match.GetPlayerColour(index, data[index & 0x0F]);
}

void FuzzCommand(CClientMatchManager& match, CQuestManagerClient& quests, const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return;
    // Low byte first: 0x34 0x12 gives id 0x1234.
    const std::uint16_t id = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
    const std::uint8_t* payload = size > 2 ? data + 2 : nullptr;
    Engine::CRecordReader matchReader(payload, size - 2);
    match.OnLogicCommand(id, matchReader);
    // The match manager must leave the payload unread whatever the id. Each manager gets its own
    // reader, so neither depends on how far the other read.
    Check(matchReader.Remaining() == size - 2);
    Engine::CRecordReader questReader(payload, size - 2);
    quests.OnLogicCommand(id, questReader);
    if (id != CQuestManagerClient::kCommandHorde) {
        Check(questReader.Remaining() == size - 2 && quests.GetHorde() == 0);
    } else if (size - 2 >= 4) {
        // Bytes past the fourth are allowed. The top byte is cast before its shift, since 0x80 <<
        // 24 does not fit a signed int.
        Check(quests.GetHorde() == (static_cast<std::uint32_t>(payload[0]) | (payload[1] << 8) | (payload[2] << 16) |
                                    (static_cast<std::uint32_t>(payload[3]) << 24)));
    } else {
        // A payload too short for the value counts as one protocol error and must not leave a
        // partly read number behind.
        Check(quests.GetHorde() == 0 && quests.GetProtocolErrorCount() == 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // Everything is built anew for each input, which is what lets the checks compare with absolute
    // counts. The client and drawer come before the links and managers that point to them, so they
    // are destroyed last.
    CFuzzClient client;
    client.localIndex = data[0];
    CFuzzDrawer drawer;
    CRecordingClientMatchLinks links;
    links.client = &client;
    links.drawer = &drawer;
    CClientMatchManager match(&links);
    CQuestManagerClient quests(nullptr, &links);
    const std::uint8_t* rest = data + 2;
    const std::size_t restSize = size - 2;
    switch (data[1]) {
    case 0: FuzzMatchState(match, links, restSize ? rest : nullptr, restSize); break;
    case 1: FuzzHeader(match, quests, rest, restSize); break;
    case 2: FuzzCommand(match, quests, rest, restSize); break;
    default: break;
    }
    // Clearing must work after every path, including a refused record or a path byte that ran
    // nothing.
    match.Clear();
    quests.Clear();
    return 0;
}
