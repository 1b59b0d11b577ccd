/*
 * Packs an input record into 12 little-endian bytes and back, and turns its compact fields into
 * floats. Read stores raw values without judging them; the angle getters check at each use, so a
 * received record may hold a bad half but no getter returns it.
 */
#include "game/session/PlayerInput.h"

#include "core/StringUtils.h"
#include "core/math/MathUtils.h"

#include <cmath>

float ReadInputAngle(std::uint16_t half)
{
    const float degrees = HalfToFloat(half);
    // NaN compares false with both limits, so it needs the finite test. Exactly 360 and -360 pass.
    if (!std::isfinite(degrees) || degrees > 360.0f || degrees < -360.0f)
        return 0.0f;
    return degrees;
}

float SStickInput::GetAngle() const { return ReadInputAngle(angle); }
float SStickInput::GetAmount() const { return ByteToUnit(amount); }

float SPlayerInput::GetMoveAngle() const { return ReadInputAngle(moveAngle); }
float SPlayerInput::GetFacingAngle() const { return ReadInputAngle(facingAngle); }
float SPlayerInput::GetFireAngle() const { return ReadInputAngle(fireAngle); }
float SPlayerInput::GetMoveAmount() const { return ByteToUnit(moveAmount); }
float SPlayerInput::GetFireAmount() const { return ByteToUnit(fireAmount); }

bool SPlayerInput::IsBindingHeld(int row) const
{
    // Row 6 is bit 0 and row 21 is bit 15; the range test also keeps the shift count valid.
    const int bit = row - kFirstButtonRow;
    if (bit < 0 || bit >= 16)
        return false;
    return (buttons >> bit) & 1u;
}

void SPlayerInput::Write(std::uint8_t out[kSize]) const
{
    WriteLittleEndian16(out + 0, buttons);
    WriteLittleEndian16(out + 2, fireAngle);
    WriteLittleEndian16(out + 4, moveAngle);
    WriteLittleEndian16(out + 6, facingAngle);
    out[8] = moveAmount;
    out[9] = fireAmount;
    out[10] = flags;
    // Written as 0 so that equal records give equal bytes; Read ignores this byte.
    out[11] = 0;
}

bool SPlayerInput::Read(const std::uint8_t* data, std::size_t size)
{
    if (!data || size < kSize)
        return false;
    buttons = ReadLittleEndian16(data + 0);
    fireAngle = ReadLittleEndian16(data + 2);
    moveAngle = ReadLittleEndian16(data + 4);
    facingAngle = ReadLittleEndian16(data + 6);
    moveAmount = data[8];
    fireAmount = data[9];
    flags = data[10];
    return true;
}
