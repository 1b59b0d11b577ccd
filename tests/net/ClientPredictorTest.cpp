// The client's rings on their own: what CLIENT_INPUT carries, and what a
// reset of the link's channels leaves of them.

#include "net/ClientPredictor.h"

#include "game/session/Snapshot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The encoder is new for each call, so no snapshot depends on an earlier one. The snapshot is
// marked complete because the tests read it back through GetNewestCompleteSnapshot.
std::vector<std::uint8_t> EncodeComplete(std::uint16_t tick, std::uint16_t ackInput, std::uint16_t epoch)
{
    CSnapshot snapshot;
    snapshot.Reset(tick, ackInput, epoch, 1);
    snapshot.SetComplete(true);
    CSnapshotEncoder encoder;
    std::vector<std::uint8_t> bytes;
    encoder.Encode(snapshot, nullptr, {}, {}, bytes);
    return bytes;
}

// Reads the written bytes back with ReadClientInput, so the tests check what a receiver would
// decode. At least one input must be queued first, since an empty predictor writes 0 bytes. EXPECT
// stands here because ASSERT needs a function that returns void.
SClientInputMessage SentInputs(const CClientPredictor& predictor)
{
    std::uint8_t bytes[SClientInputMessage::kMaxBytes] = {};
    const std::size_t size = predictor.WriteInputMessage(bytes, sizeof bytes);
    SClientInputMessage message;
    EXPECT_GT(size, 0u);
    EXPECT_TRUE(ReadClientInput(bytes, size, message));
    return message;
}

TEST(ClientPredictor, TheInputMessageCarriesTheUnacknowledgedRecordsAndTheNewestCompleteTick)
{
    CClientPredictor predictor;
    std::uint8_t bytes[SClientInputMessage::kMaxBytes] = {};
    EXPECT_EQ(predictor.WriteInputMessage(bytes, sizeof bytes), 0u) << "nothing sampled, nothing sent";

    // Each input gets one button bit of its own (1, 2, 4), so a record can be told by its buttons.
    for (int i = 0; i < 3; ++i) {
        SPlayerInput input;
        input.buttons = static_cast<std::uint16_t>(1u << i);
        predictor.SetInput(input);
        predictor.QueueInput(false);
    }
    SClientInputMessage sent = SentInputs(predictor);
    EXPECT_EQ(sent.count, 3);
    EXPECT_EQ(sent.ackedSnapshot, kNoSnapshotAck);
    EXPECT_EQ(sent.epoch, predictor.GetRings().inputEpoch);
    // Records travel oldest first, so index 2 holds the third input, 1 << 2 = 4.
    EXPECT_EQ(sent.records[2].buttons, 4);

    // The server took the first two: only the third travels on, with the snapshot's tick.
    const std::uint16_t first = predictor.GetFirstUnackedSequence();
    // An acknowledgement covers its own sequence and those before it: of first, first + 1 and
    // first + 2, acknowledging first + 1 leaves the last. The casts keep the sums in the 16 bits
    // in which sequences wrap.
    const auto snapshot = EncodeComplete(40, static_cast<std::uint16_t>(first + 1), predictor.GetRings().inputEpoch);
    ASSERT_TRUE(predictor.TakeSnapshot(snapshot.data(), snapshot.size(), nullptr));
    sent = SentInputs(predictor);
    EXPECT_EQ(sent.count, 1);
    EXPECT_EQ(sent.firstSequence, static_cast<std::uint16_t>(first + 2));
    EXPECT_EQ(sent.records[0].buttons, 4);
    EXPECT_EQ(sent.ackedSnapshot, 40);

    // The same snapshot again is stale: taken, nothing changes.
    EXPECT_TRUE(predictor.TakeSnapshot(snapshot.data(), snapshot.size(), nullptr));
    EXPECT_EQ(predictor.GetUnackedInputCount(), 1);
    const std::uint8_t junk[] = {0xFF};
    // False means the bytes did not decode; a stale but readable snapshot still gives true.
    EXPECT_FALSE(predictor.TakeSnapshot(junk, sizeof junk, nullptr));
}

TEST(ClientPredictor, AfterTheChannelsResetNothingOfTheOldEpochTravels)
{
    CClientPredictor predictor;
    for (int i = 0; i < 5; ++i)
        predictor.QueueInput(false);
    const std::uint16_t oldEpoch = predictor.GetRings().inputEpoch;
    const auto snapshot = EncodeComplete(12, predictor.GetFirstUnackedSequence(), oldEpoch);
    ASSERT_TRUE(predictor.TakeSnapshot(snapshot.data(), snapshot.size(), nullptr));
    // There has to be a complete snapshot here, or its absence after the reset would prove
    // nothing.
    ASSERT_NE(predictor.GetNewestCompleteSnapshot(), nullptr);

    // True starts a new epoch and stores this call's input in it, so one record remains, not none
    // and not six.
    predictor.QueueInput(true);
    EXPECT_NE(predictor.GetRings().inputEpoch, oldEpoch);
    EXPECT_EQ(predictor.GetNewestCompleteSnapshot(), nullptr) << "the server's ring starts again";
    const SClientInputMessage sent = SentInputs(predictor);
    EXPECT_EQ(sent.count, 1);
    EXPECT_EQ(sent.epoch, predictor.GetRings().inputEpoch);
    EXPECT_EQ(sent.ackedSnapshot, kNoSnapshotAck);

    // An acknowledgement of the old epoch names records this ring no longer has.
    const auto late = EncodeComplete(13, predictor.GetFirstUnackedSequence(), oldEpoch);
    // The acknowledged sequence is that of the one waiting record, so the old epoch alone keeps
    // the count from falling to 0.
    ASSERT_TRUE(predictor.TakeSnapshot(late.data(), late.size(), nullptr));
    EXPECT_EQ(predictor.GetUnackedInputCount(), 1);
}

} // namespace
