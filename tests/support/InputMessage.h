#pragma once
// A client's CLIENT_INPUT message holding one record, as the tests' scripted
// clients send it each step.

#include "net/InputCodec.h"

#include <cstddef>
#include <cstdint>

namespace TestSupport {

// The bytes written into out, 0 when they do not fit.
inline std::size_t WriteSingleInput(std::uint16_t epoch, std::uint16_t ackedSnapshot, std::uint16_t sequence,
                                    const SPlayerInput& input, std::uint8_t (&out)[SClientInputMessage::kMaxBytes])
{
    SClientInputMessage message;
    message.epoch = epoch;
    message.ackedSnapshot = ackedSnapshot;
    message.firstSequence = sequence;
    message.count = 1;
    message.records[0] = input;
    return WriteClientInput(message, out, sizeof out);
}

} // namespace TestSupport
