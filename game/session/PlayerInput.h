#pragma once
// The input record a client samples every step and sends to the server, which
// replays it for its player; angles travel as half floats in degrees.

#include <cstddef>
#include <cstdint>

// One stick: a half-float angle in degrees and an amount byte.
struct SStickInput {
    std::uint16_t angle = 0;
    std::uint8_t amount = 0;

    // A half that is not finite or beyond +-360 degrees reads as 0.
    float GetAngle() const;
    float GetAmount() const; // the byte over 255
};

struct SPlayerInput {
    static constexpr std::size_t kSize = 12;
    // Button bit n is key-binding row kFirstButtonRow + n.
    static constexpr int kFirstButtonRow = 6;
    static constexpr std::uint8_t kFlagMouseAim = 0x1;

    std::uint16_t buttons = 0;
    std::uint16_t fireAngle = 0;   // half, degrees
    std::uint16_t moveAngle = 0;   // half, degrees
    std::uint16_t facingAngle = 0; // half, degrees
    std::uint8_t moveAmount = 0;
    std::uint8_t fireAmount = 0;
    std::uint8_t flags = 0;

    // Angles that are not finite or beyond +-360 degrees read as 0: a client
    // must not turn them into NaN velocities on the server.
    float GetMoveAngle() const;
    float GetFacingAngle() const;
    float GetFireAngle() const;
    float GetMoveAmount() const;
    float GetFireAmount() const;
    SStickInput GetMoveStick() const { return {moveAngle, moveAmount}; }
    SStickInput GetFireStick() const { return {fireAngle, fireAmount}; }
    // False for rows outside the 16 that have a button bit.
    bool IsBindingHeld(int row) const;
    bool IsMouseAiming() const { return (flags & kFlagMouseAim) != 0; }

    void Write(std::uint8_t out[kSize]) const;
    // False, record unchanged, when fewer than kSize bytes are given.
    bool Read(const std::uint8_t* data, std::size_t size);

    bool operator==(const SPlayerInput& other) const = default;
};

// The angle a half holds, 0 when it is not finite or beyond +-360 degrees.
float ReadInputAngle(std::uint16_t half);
