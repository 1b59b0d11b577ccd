/*
 * Checks the two lookups behind a failed connection: the text key for an error, and the error for
 * a denial's reason byte. The first test also reads the English text table, so a key without an
 * entry there fails.
 */
#include "net/ConnectionErrors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

TEST(ConnectionErrors, EveryFailureHasADistinctKeyWithAnEnglishText)
{
    const struct {
        EHandshakeError error;
        const char* key;
    } rows[] = {
        {EHandshakeError::ServerNotFound, "TEXT_SERVER_NOT_FOUND"},
        {EHandshakeError::Refused, "TEXT_CONNECTION_REFUSED"},
        {EHandshakeError::Full, "TEXT_SERVER_FULL"},
        {EHandshakeError::Version, "TEXT_WRONG_VERSION"},
        {EHandshakeError::TimedOut, "TEXT_CONNECTION_TIMED_OUT"},
        {EHandshakeError::NoKey, "TEXT_CONNECTION_FAILED"},
    };
    EXPECT_EQ(GetConnectionErrorKey(EHandshakeError::None), nullptr);
    std::ifstream file(std::string(FJT_SOURCE_DIR) + "/data/Text/English/Multiplayer.txt");
    ASSERT_TRUE(file);
    std::set<std::string> tags;
    // A tag counts when it fills its whole line; a trailing space or carriage return would make
    // the lookup below give 0.
    for (std::string line; std::getline(file, line);)
        if (line.rfind("TEXT_", 0) == 0)
            tags.insert(line);
    std::set<std::string> seen;
    for (const auto& row : rows) {
        const char* key = GetConnectionErrorKey(row.error);
        ASSERT_NE(key, nullptr);
        EXPECT_STREQ(key, row.key);
        // insert reports false for a key already in the set, which catches two errors that share
        // one text.
        EXPECT_TRUE(seen.insert(key).second) << key;
        EXPECT_EQ(tags.count(key), 1u) << key << " has no English text";
    }
}

TEST(ConnectionErrors, DeniedReasonsAndUnknownOnesReadAsARefusal)
{
    const struct {
        std::uint8_t reason;
        EHandshakeError error;
    } rows[] = {
        {0, EHandshakeError::Refused}, {1, EHandshakeError::Full},     {2, EHandshakeError::Version},
        {3, EHandshakeError::Refused}, {255, EHandshakeError::Refused},
    };
    // 0, 3 and 255 land on Refused: 3 is the first value past the known reasons, 255 the largest
    // byte.
    for (const auto& row : rows)
        EXPECT_EQ(GetDeniedError(row.reason), row.error) << int(row.reason);
}

} // namespace
