// The hit volumes' broadphase against the library's 16-bit sweep it stands
// for: the same boxes, moves, filter answers and removals give the same pairs,
// begun afresh at the same steps, with the same proxy ids.
#include "game/world/physics/HitVolumeBroadphase.h"

#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Both broadphases need the same bounds. The sweep stores edges as 16-bit steps across this range,
// 2000 / 65535 or about 0.03 units each, so boxes a hair apart can still pair, and other bounds
// would round them differently.
const btVector3 kLow(-1000.0f, -1000.0f, -1000.0f);
const btVector3 kHigh(1000.0f, 1000.0f, 1000.0f);
// This is the capacity of both broadphases and also the size of the arrays indexed by proxy
// number. The random test keeps at most one proxy per index, so it can fill the broadphases but
// not overrun them.
constexpr int kMaxProxies = 64;

// The game's filter in small: the bits, then whether both bodies are on.
struct SSwitches {
    // Read through a reference by both filters, so a flip shows to the two broadphases at the same
    // moment.
    bool on[kMaxProxies] = {};
};

class SwitchFilter final : public btOverlapFilterCallback {
public:
    explicit SwitchFilter(const SSwitches& switches) : switches(switches) {}
    // The bits must agree in both directions. A volume (0x2000, 0x0020) and a mover (0x0020,
    // 0x2116) pass, but two volumes fail since 0x2000 & 0x0020 is 0.
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override
    {
        if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0 ||
            (b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0)
            return false;
        // The client pointer carries a plain index in place of an address, and must never be
        // dereferenced.
        const auto ia = reinterpret_cast<std::intptr_t>(a->m_clientObject);
        const auto ib = reinterpret_cast<std::intptr_t>(b->m_clientObject);
        return switches.on[ia] && switches.on[ib];
    }

private:
    const SSwitches& switches;
};

// (index, index) -> begun at this step; each step's look marks what it saw.
using PairSet = std::map<std::pair<std::intptr_t, std::intptr_t>, bool>;

// Reading changes the cache: each pair seen is marked with 1, while the library gives a newly
// added pair 0. A pair dropped and added again between two looks therefore shows as fresh. Call it
// once per cache and step, or the second look finds nothing fresh.
PairSet Look(btOverlappingPairCache& cache)
{
    PairSet pairs;
    btBroadphasePairArray& array = cache.getOverlappingPairArray();
    for (int i = 0; i < array.size(); ++i) {
        btBroadphasePair& pair = array[i];
        auto a = reinterpret_cast<std::intptr_t>(pair.m_pProxy0->m_clientObject);
        auto b = reinterpret_cast<std::intptr_t>(pair.m_pProxy1->m_clientObject);
        // The two caches may hold the same pair in opposite order, so the lower index goes first
        // before comparing.
        if (a > b)
            std::swap(a, b);
        pairs[{a, b}] = pair.m_internalTmpValue == 0;
        pair.m_internalTmpValue = 1;
    }
    return pairs;
}

// Turns a set into text such as "3-7* 5-9 ", where the star marks a fresh pair. The map is sorted,
// so equal sets give equal strings, and a failure prints readable pairs.
std::string Describe(const PairSet& pairs)
{
    std::string text;
    for (const auto& [ids, fresh] : pairs)
        text += std::to_string(ids.first) + "-" + std::to_string(ids.second) + (fresh ? "* " : " ");
    return text;
}

// With the kinds below, two sorts of pair can arise: volume with mover, and the third kind with
// itself. The third kind's mask 0x2001 does accept a volume's bit, but the volume's 0x0020 lacks
// 0x0001, which exercises a one-sided refusal.
struct SKindBits {
    int group;
    int mask;
};
// Volumes that meet only the movers, movers, and a kind that also meets itself.
constexpr SKindBits kKinds[] = {{0x2000, 0x0020}, {0x0020, 0x2116}, {0x0001, 0x2001}};

class HitVolumeBroadphaseTest : public ::testing::TestWithParam<unsigned> {
protected:
    // The null pair cache makes the sweep create its own, and the final true turns off its
    // separate ray structure, leaving the plain sweep to compare with. Each broadphase gets its
    // own filter object over the same switches.
    HitVolumeBroadphaseTest()
        : sweep(kLow, kHigh, kMaxProxies, nullptr, true), ours(kLow, kHigh, kMaxProxies), filterA(switches),
          filterB(switches)
    {
        sweep.getOverlappingPairCache()->setOverlapFilterCallback(&filterA);
        ours.getOverlappingPairCache()->setOverlapFilterCallback(&filterB);
    }

    // Positions span 12 units in x and z but just 3.6 in y, with sides of 0.2 to 2.5, so that the
    // boxes crowd and pairs are frequent.
    void Box(std::mt19937& random, btVector3& low, btVector3& high)
    {
        std::uniform_real_distribution<float> at(-6.0f, 6.0f);
        std::uniform_real_distribution<float> size(0.2f, 2.5f);
        low = btVector3(at(random), at(random) * 0.3f, at(random));
        high = low + btVector3(size(random), size(random), size(random));
    }

    // Both caches are read before the comparison, so the marks stay in step even on a mismatch. A
    // failed ASSERT leaves this function but not the caller's loop, so later steps still run and
    // report.
    void ExpectSame(const std::string& step)
    {
        const PairSet expected = Look(*sweep.getOverlappingPairCache());
        const PairSet got = Look(*ours.getOverlappingPairCache());
        ASSERT_EQ(Describe(got), Describe(expected)) << step;
    }

    SSwitches switches;
    btAxisSweep3 sweep;
    CHitVolumeBroadphase ours;
    SwitchFilter filterA;
    SwitchFilter filterB;
    btBroadphaseProxy* sweepProxies[kMaxProxies] = {};
    btBroadphaseProxy* ourProxies[kMaxProxies] = {};
};

TEST_P(HitVolumeBroadphaseTest, PairsAsTheSweepMakesThemThroughComingMovingSwitchingAndGoing)
{
    // The seed fixes the whole sequence, so a failing step comes back when the same seed is run.
    std::mt19937 random(GetParam());
    std::uniform_int_distribution<int> pick(0, kMaxProxies - 1);
    std::uniform_int_distribution<int> kindOf(0, 2);
    std::uniform_int_distribution<int> action(0, 9);
    int kindOfProxy[kMaxProxies] = {};
    btVector3 lows[kMaxProxies];
    btVector3 highs[kMaxProxies];
    for (int step = 0; step < 1500; ++step) {
        const int i = pick(random);
        const int what = action(random);
        const std::string label = "step " + std::to_string(step) + " proxy " + std::to_string(i);
        void* client = reinterpret_cast<void*>(static_cast<std::intptr_t>(i));
        // An empty index always gets a proxy, whatever action was drawn; the action then just
        // decides whether it starts switched off, which happens for 0.
        if (sweepProxies[i] == nullptr) {
            btVector3 low;
            btVector3 high;
            Box(random, low, high);
            lows[i] = low;
            highs[i] = high;
            kindOfProxy[i] = kindOf(random);
            switches.on[i] = what != 0;
            const SKindBits& bits = kKinds[kindOfProxy[i]];
            sweepProxies[i] = sweep.createProxy(low, high, 0, client, bits.group, bits.mask, nullptr);
            ourProxies[i] = ours.createProxy(low, high, 0, client, bits.group, bits.mask, nullptr);
            ASSERT_NE(ourProxies[i], nullptr);
            // Ids must match as well as pairs, because the library orders the two proxies of a
            // pair by them.
            ASSERT_EQ(ourProxies[i]->m_uniqueId, sweepProxies[i]->m_uniqueId) << label;
        } else if (what == 0) {
            sweep.destroyProxy(sweepProxies[i], nullptr);
            ours.destroyProxy(ourProxies[i], nullptr);
            sweepProxies[i] = nullptr;
            ourProxies[i] = nullptr;
        } else if (what == 1) {
            // Neither broadphase is told of the flip. It takes effect when one of them next asks
            // its filter, so this shows whether both ask at the same moments.
            switches.on[i] = !switches.on[i];
        } else {
            // A step, a stride, or a jump across the crowd as a history slot makes.
            const btVector3 low = lows[i];
            const btVector3 high = highs[i];
            // Actions 2 to 4 move by up to 0.05, 5 to 7 by up to 0.6, and 8 and 9 by up to 4
            // units.
            const float reach = what < 5 ? 0.05f : what < 8 ? 0.6f : 4.0f;
            std::uniform_real_distribution<float> by(-reach, reach);
            const btVector3 move(by(random), by(random) * 0.3f, by(random));
            std::uniform_real_distribution<float> grow(-0.05f, 0.05f);
            const btVector3 newLow = low + move;
            btVector3 newHigh = high + move + btVector3(grow(random), grow(random), grow(random));
            // Repeated shrinking could turn a box inside out, so each side is kept at 0.1 or more:
            // a side of 0.12 that shrinks by 0.04 becomes 0.1, not 0.08.
            newHigh.setMax(newLow + btVector3(0.1f, 0.1f, 0.1f));
            lows[i] = newLow;
            highs[i] = newHigh;
            sweep.setAabb(sweepProxies[i], newLow, newHigh, nullptr);
            ours.setAabb(ourProxies[i], newLow, newHigh, nullptr);
        }
        ExpectSame(label);
    }
    // Two empty sets also compare equal, so this makes sure that the run ended with real pairs.
    EXPECT_GT(sweep.getOverlappingPairCache()->getNumOverlappingPairs(), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, HitVolumeBroadphaseTest, ::testing::Values(1u, 7u, 42u, 2024u));

TEST(HitVolumeBroadphase, FullRefusesAndFreedIdsComeBackLastFirst)
{
    CHitVolumeBroadphase ours(kLow, kHigh, 3);
    const btVector3 low(0, 0, 0);
    const btVector3 high(1, 1, 1);
    btBroadphaseProxy* made[3] = {};
    for (btBroadphaseProxy*& proxy : made) {
        proxy = ours.createProxy(low, high, 0, nullptr, 0x2000, 0x0020, nullptr);
        ASSERT_NE(proxy, nullptr);
    }
    EXPECT_EQ(ours.createProxy(low, high, 0, nullptr, 0x2000, 0x0020, nullptr), nullptr);
    // Ids start at 1, so this frees 1 and then 3. Free ids are handed out like a stack: 3 comes
    // back first, then 1.
    ours.destroyProxy(made[0], nullptr);
    ours.destroyProxy(made[2], nullptr);
    EXPECT_EQ(ours.GetProxyCount(), 1u);
    EXPECT_EQ(ours.createProxy(low, high, 0, nullptr, 0x2000, 0x0020, nullptr)->m_uniqueId, 3);
    EXPECT_EQ(ours.createProxy(low, high, 0, nullptr, 0x2000, 0x0020, nullptr)->m_uniqueId, 1);
}

TEST(HitVolumeBroadphase, RaysReachEveryProxyAndBoxQueriesTheOverlappingOnes)
{
    CHitVolumeBroadphase ours(kLow, kHigh, 8);
    ours.createProxy(btVector3(0, 0, 0), btVector3(1, 1, 1), 0, nullptr, 0x2000, 0x0020, nullptr);
    ours.createProxy(btVector3(50, 0, 0), btVector3(51, 1, 1), 0, nullptr, 0x0020, 0x2116, nullptr);
    struct SCount final : btBroadphaseRayCallback {
        int seen = 0;
        bool process(const btBroadphaseProxy*) override { return ++seen > 0; }
    } rays;
    // The ray ends at x = -4, short of both boxes, yet both are reported: the broadphase does not
    // narrow rays, so the exact test is up to the callback.
    ours.rayTest(btVector3(-5, 0.5f, 0.5f), btVector3(-4, 0.5f, 0.5f), rays);
    EXPECT_EQ(rays.seen, 2);
    struct SBoxCount final : btBroadphaseAabbCallback {
        int seen = 0;
        bool process(const btBroadphaseProxy*) override { return ++seen > 0; }
    } boxes;
    // The query box from 0.5 to 2 overlaps the first box and is far from the one at x = 50. The
    // callback returns true so that the search goes on.
    ours.aabbTest(btVector3(0.5f, 0.5f, 0.5f), btVector3(2, 2, 2), boxes);
    EXPECT_EQ(boxes.seen, 1);
}

} // namespace
