#pragma once
// Process-wide state a test changes, set for one test and put back after it,
// so that a test program passes whole, shuffled and repeated. Held as fixture
// members: made before SetUp, undone after TearDown.

#include "core/math/Random.h"

#include <cstdint>

namespace TestSupport {

// The calling thread's program-wide generator at a known seed.
class CGlobalRandomSeed {
public:
    explicit CGlobalRandomSeed(std::uint32_t seed) : saved(GetGlobalRandom().GetState())
    {
        GetGlobalRandom().SetSeed(seed);
    }
    ~CGlobalRandomSeed() { GetGlobalRandom().SetSeed(saved); }
    CGlobalRandomSeed(const CGlobalRandomSeed&) = delete;
    CGlobalRandomSeed& operator=(const CGlobalRandomSeed&) = delete;

private:
    std::uint32_t saved;
};

// A switch read through a getter and set through a setter, at a value for
// one test.
class CScopedSwitch {
public:
    CScopedSwitch(bool (*get)(), void (*set)(bool), bool value) : set(set), saved(get())
    {
        set(value);
    }
    ~CScopedSwitch() { set(saved); }
    CScopedSwitch(const CScopedSwitch&) = delete;
    CScopedSwitch& operator=(const CScopedSwitch&) = delete;

private:
    void (*set)(bool);
    bool saved;
};

} // namespace TestSupport
