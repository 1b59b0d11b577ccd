#pragma once
// The deterministic generator: the same seed gives the same sequence on every
// machine, which lets a client rebuild a generated level from the server's
// seed.

#include <cstdint>

class CRandom {
public:
    constexpr CRandom() = default;
    explicit constexpr CRandom(std::uint32_t seed) : state(seed) {}

    // 0..32767: state = (state * 214013 + 2531011) with the top bit cleared,
    // then its bits 16..30.
    std::uint32_t Next()
    {
        state = (state * 214013u + 2531011u) & 0x7FFFFFFFu;
        return state >> 16;
    }
    void SetSeed(std::uint32_t value) { state = value; }
    std::uint32_t GetState() const { return state; }
    // min + Next() mod (max - min + 1), inclusive; a span that wraps to 0
    // counts as 1.
    std::uint32_t RangeInt(std::uint32_t min, std::uint32_t max)
    {
        std::uint32_t span = max - min + 1u;
        if (span == 0)
            span = 1;
        return min + Next() % span;
    }
    // The lowest bit of Next().
    bool NextBool() { return (Next() & 1u) != 0; }

private:
    std::uint32_t state = 0;
};
static_assert(sizeof(CRandom) == 4);

// The program-wide generator, one per thread; each thread's state starts at 0.
CRandom& GetGlobalRandom();

// min + (max - min) * n * (1 / 32767) with n = generator.Next(): n = 0 gives
// min, 32767 gives max; min above max is allowed.
float RandomRange(CRandom& generator, float min, float max);
