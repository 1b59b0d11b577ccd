/*
 * Feeds a CQuestManagerClient the two inputs it gets, snapshot headers and logic commands, and
 * checks the state it keeps from them. A header sets the quest kind and state, a horde command
 * sets the horde number, and Clear resets both. Malformed horde commands are counted as protocol
 * errors.
 */
#include "game/rules/QuestManagerClient.h"

#include "engine/resources/RecordIo.h"
#include "game/world/SnapshotRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(QuestManagerClientTest, HeaderBytesGiveKindAndState)
{
    // A kind other than 0 means there is a quest, and it runs only while its state is 1. So {3, 2}
    // has a quest that is not running, and {0, 1} has none, whatever its state says.
    struct SCase {
        std::uint8_t kind;
        std::uint8_t state;
        bool has;
        bool running;
    };
    const SCase cases[] = {
        {0, 0, false, false}, {2, 0, true, false}, {2, 1, true, true},
        {3, 2, true, false},  {255, 1, true, true}, {0, 1, false, false},
    };
    // One object takes all the headers in turn, so each must fully replace the one before it.
    CQuestManagerClient quests(nullptr, nullptr);
    ASSERT_TRUE(quests.Init());
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.kind} << " " << int{c.state});
        // Through the wire form, so that the offsets are the header's.
        SSnapshotHeader sent;
        sent.questKind = c.kind;
        sent.questState = c.state;
        // Extreme values in other fields of the header, which must not leak into the kind or the
        // state.
        sent.countdownMs = 0xFFFFFFFF;
        sent.lives = -1;
        std::uint8_t bytes[SSnapshotHeader::kSize];
        sent.Write(bytes);
        EXPECT_EQ(bytes[12], c.kind);
        SSnapshotHeader header;
        ASSERT_TRUE(header.Read(bytes, sizeof bytes));
        quests.ApplySnapshotHeader(header);
        EXPECT_EQ(quests.HasQuest(), c.has);
        EXPECT_EQ(quests.IsQuestRunning(), c.running);
        EXPECT_EQ(quests.GetQuestKind(), c.kind);
        EXPECT_EQ(quests.GetQuestState(), c.state);
    }
}

TEST(QuestManagerClientTest, HordeCommandIsKeptAndOthersAreNotRead)
{
    CQuestManagerClient quests(nullptr, nullptr);
    // Low byte first, so these bytes give 0x01020304.
    const std::vector<std::uint8_t> horde{0x04, 0x03, 0x02, 0x01};
    {
        Engine::CRecordReader reader(horde.data(), horde.size());
        quests.OnLogicCommand(CQuestManagerClient::kCommandHorde, reader);
        EXPECT_EQ(quests.GetHorde(), 0x01020304u);
        EXPECT_EQ(reader.Remaining(), 0u);
    }
    for (const std::uint16_t id : {0, 43, 46, 48, 0xFFFF}) {
        const std::vector<std::uint8_t> other{9, 0, 0, 0};
        Engine::CRecordReader reader(other.data(), other.size());
        quests.OnLogicCommand(id, reader);
        // The reader must not move for a command that is not the horde's, and such a command is no
        // protocol error either.
        EXPECT_EQ(reader.Remaining(), other.size()) << id;
        EXPECT_EQ(quests.GetHorde(), 0x01020304u) << id;
    }
    EXPECT_EQ(quests.GetProtocolErrorCount(), 0u);
}

TEST(QuestManagerClientTest, ShortHordeCommandChangesNothing)
{
    CQuestManagerClient quests(nullptr, nullptr);
    // A known value to start from, so that a partly read number would show up as a change from 5.
    const std::uint8_t five[4] = {5, 0, 0, 0};
    Engine::CRecordReader first(five, sizeof five);
    quests.OnLogicCommand(CQuestManagerClient::kCommandHorde, first);
    for (std::size_t size = 0; size < 4; ++size) {
        const std::uint8_t bytes[3] = {7, 7, 7};
        // An empty command comes with a null pointer, which must be handled like any other short
        // one.
        Engine::CRecordReader reader(size ? bytes : nullptr, size);
        quests.OnLogicCommand(CQuestManagerClient::kCommandHorde, reader);
        EXPECT_EQ(quests.GetHorde(), 5u) << size;
        // One error for each short command: sizes 0 to 3 bring the count from 1 to 4.
        EXPECT_EQ(quests.GetProtocolErrorCount(), size + 1) << size;
    }
}

TEST(QuestManagerClientTest, ClearForgetsQuestAndHorde)
{
    CQuestManagerClient quests(nullptr, nullptr);
    SSnapshotHeader header;
    header.questKind = 4;
    header.questState = 1;
    quests.ApplySnapshotHeader(header);
    const std::uint8_t horde[4] = {3, 0, 0, 0};
    Engine::CRecordReader reader(horde, sizeof horde);
    quests.OnLogicCommand(CQuestManagerClient::kCommandHorde, reader);
    // The calls of a frame run with both constructor arguments null and must cope with that while
    // a quest is active.
    quests.Update(0.1f);
    quests.Interpolate(0.1f, 0.5f);
    quests.Render(false);
    quests.Clear();
    EXPECT_FALSE(quests.HasQuest());
    EXPECT_FALSE(quests.IsQuestRunning());
    EXPECT_EQ(quests.GetHorde(), 0u);
}

} // namespace
