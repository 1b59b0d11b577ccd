#pragma once
// The vector encodings of the snapshot records and client requests.

#include "core/math/Vector3.h"

#include <cstdint>

// Each coordinate clamped to [-320, 320], times 100, truncated: hundredths of
// a unit in a signed 16-bit value. NaN packs as 0.
void PackVector3Short(const CVector3& v, std::int16_t out[3]);
CVector3 UnpackVector3Short(const std::int16_t in[3]);

// x in bits 0-10 and z in bits 11-21 over 2048 steps, y in bits 22-31 over
// 1024 steps, each over [-32, 32): a value is clamped into the range and
// truncated down to its step; NaN packs as 0.
std::uint32_t PackVector3Packed32(const CVector3& v);
CVector3 UnpackVector3Packed32(std::uint32_t packed);
