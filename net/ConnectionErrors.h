#pragma once
// The text keys of a connection attempt that failed, as the client hands
// them to ShowErrorAndDisconnect. One table, so the handshake's reasons and
// the texts the player reads cannot drift apart.

#include "net/Handshake.h"

#include <cstdint>

struct SConnectionErrorText {
    EHandshakeError error;
    const char* key;
};

inline constexpr SConnectionErrorText kConnectionErrorTexts[] = {
    {EHandshakeError::ServerNotFound, "TEXT_SERVER_NOT_FOUND"},
    {EHandshakeError::Refused, "TEXT_CONNECTION_REFUSED"},
    {EHandshakeError::Full, "TEXT_SERVER_FULL"},
    {EHandshakeError::Version, "TEXT_WRONG_VERSION"},
    {EHandshakeError::TimedOut, "TEXT_CONNECTION_TIMED_OUT"},
    {EHandshakeError::NoKey, "TEXT_CONNECTION_FAILED"},
};

// The key of a failed attempt; null for None.
const char* GetConnectionErrorKey(EHandshakeError error);
// The error a DENIED reason byte stands for; a reason this build does not
// know reads as a refusal.
EHandshakeError GetDeniedError(std::uint8_t reason);
