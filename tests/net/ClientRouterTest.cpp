// The client's routing on its own: which messages reach a handler, which
// count as protocol errors, and the bounds of the messages held while a
// level builds.

#include "net/ClientRouter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(ClientRouter, OnlyMessagesWithinTheirKindsBoundsReachTheHandlerAndEachRefusalCountsOnce)
{
    CClientRouter router;
    std::vector<std::size_t> chatSizes;
    bool chatAnswer = true;
    router.Set(ENetMessage::CHAT, [&](const std::uint8_t*, std::size_t size) {
        chatSizes.push_back(size);
        return chatAnswer;
    });
    int inputCalls = 0;
    // A handler for a kind that only travels to the server is never called.
    router.Set(ENetMessage::CLIENT_INPUT, [&](const std::uint8_t*, std::size_t) {
        ++inputCalls;
        return true;
    });

    const std::vector<std::uint8_t> chat{255, 0, 1, 65, 0};
    struct SRow {
        const char* what;
        std::uint8_t wireId;
        const std::uint8_t* payload;
        std::size_t size;
        bool answer;
        std::uint32_t errors;
        std::size_t chatCalls;
    };
    const SRow rows[] = {
        {"wire id 0", 0, chat.data(), chat.size(), true, 1, 0},
        {"an id past the table", 250, chat.data(), chat.size(), true, 1, 0},
        {"a kind bound for the server", GetWireId(ENetMessage::CLIENT_INPUT), chat.data(), 3, true, 1, 0},
        {"a size without its bytes", GetWireId(ENetMessage::CHAT), nullptr, chat.size(), true, 1, 0},
        {"chat taken", GetWireId(ENetMessage::CHAT), chat.data(), chat.size(), true, 0, 1},
        {"chat its handler refuses", GetWireId(ENetMessage::CHAT), chat.data(), chat.size(), false, 1, 1},
        {"a server kind nobody takes", GetWireId(ENetMessage::REWARD_GOLD), chat.data(), 4, true, 0, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        chatSizes.clear();
        chatAnswer = row.answer;
        const std::uint32_t before = router.GetProtocolErrors();
        router.Route(row.wireId, row.payload, row.size);
        EXPECT_EQ(router.GetProtocolErrors() - before, row.errors);
        EXPECT_EQ(chatSizes.size(), row.chatCalls);
    }
    EXPECT_EQ(inputCalls, 0);

    router.ResetProtocolErrors();
    EXPECT_EQ(router.GetProtocolErrors(), 0u);
}

TEST(ClientRouter, HeldMessagesStopAtEitherBoundAndComeBackInOrderOnce)
{
    CClientRouter router;
    const std::vector<std::uint8_t> big(CClientRouter::kMaxHeldBytes / 2, 7);
    // Exactly the byte bound is held; one byte more is not.
    EXPECT_TRUE(router.Hold(1, big.data(), big.size()));
    EXPECT_TRUE(router.Hold(2, big.data(), big.size()));
    const std::uint8_t one = 9;
    EXPECT_FALSE(router.Hold(3, &one, 1));
    EXPECT_EQ(router.GetHeldCount(), 2u);

    const auto held = router.TakeHeld();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].wireId, 1);
    EXPECT_EQ(held[1].wireId, 2);
    EXPECT_EQ(held[1].payload, big);
    EXPECT_EQ(router.GetHeldCount(), 0u);
    EXPECT_TRUE(router.TakeHeld().empty());

    // Taking them frees the byte bound; clearing them frees the count's.
    EXPECT_TRUE(router.Hold(4, big.data(), big.size()));
    EXPECT_TRUE(router.Hold(5, big.data(), big.size()));
    router.ClearHeld();
    for (std::size_t i = 0; i < CClientRouter::kMaxHeld; ++i)
        ASSERT_TRUE(router.Hold(static_cast<std::uint8_t>(i), nullptr, 0)) << i;
    EXPECT_FALSE(router.Hold(0, nullptr, 0)) << "empty messages count against the number alone";
    router.ClearHeld();
    EXPECT_TRUE(router.Hold(6, big.data(), big.size()));
    EXPECT_EQ(router.GetHeldCount(), 1u);
}

} // namespace
