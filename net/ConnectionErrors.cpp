/*
 * Turns a denial byte into a handshake error, and an error into its text key.
 */
#include "net/ConnectionErrors.h"

const char* GetConnectionErrorKey(EHandshakeError error)
{
    for (const SConnectionErrorText& text : kConnectionErrorTexts)
        if (text.error == error)
            return text.key;
    return nullptr;
}

EHandshakeError GetDeniedError(std::uint8_t reason)
{
    switch (reason) {
    // Compares raw bytes, so an unknown reason never becomes an enum value.
    case static_cast<std::uint8_t>(EDeniedReason::Full): return EHandshakeError::Full;
    case static_cast<std::uint8_t>(EDeniedReason::Version): return EHandshakeError::Version;
    default: return EHandshakeError::Refused;
    }
}
