#pragma once
// The hit volumes' broadphase: the pairs, proxy ids and moments of pairing of
// the library's 16-bit sweep and prune over the same bounds, without its
// sorted edge lists. Most proxies are volumes that only ever pair with the few
// moving copies, so a proxy that moves is tested against the proxies whose
// filter bits meet its own, not swept past every volume of the crowd.

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <LinearMath/btVector3.h>

#include <cstdint>
#include <vector>

class btOverlappingPairCache;

class CHitVolumeBroadphase final : public btBroadphaseInterface {
public:
    // Room for maxProxies proxies; the pair cache is made here and null when
    // it could not be (check IsUsable).
    CHitVolumeBroadphase(const btVector3& worldLow, const btVector3& worldHigh, std::uint32_t maxProxies);
    ~CHitVolumeBroadphase() override;
    CHitVolumeBroadphase(const CHitVolumeBroadphase&) = delete;
    CHitVolumeBroadphase& operator=(const CHitVolumeBroadphase&) = delete;

    bool IsUsable() const { return pairCache != nullptr; }
    std::uint32_t GetProxyCount() const { return proxyCount; }

    // Null when full.
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    // Every proxy goes to the callback, as the sweep without its ray
    // accelerator does; the closest hit is the same whatever the order.
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    // Pairs change as proxies come, go and move; nothing is left to do here.
    void calculateOverlappingPairs(btDispatcher*) override {}
    btOverlappingPairCache* getOverlappingPairCache() override { return pairCache; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return pairCache; }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void resetPool(btDispatcher*) override {}
    void printStats() override {}

    // The box in the sweep's integers: mins even, maxima odd, so that two
    // boxes never share an end.
    struct SBox {
        std::uint16_t min[3];
        std::uint16_t max[3];
    };
    SBox Quantize(const btVector3& aabbMin, const btVector3& aabbMax) const;
    static bool Overlap(const SBox& a, const SBox& b)
    {
        return a.min[0] < b.max[0] && b.min[0] < a.max[0] && a.min[1] < b.max[1] && b.min[1] < a.max[1] &&
               a.min[2] < b.max[2] && b.min[2] < a.max[2];
    }

private:
    struct SProxy : btBroadphaseProxy {
        SBox box{};
        std::uint32_t kind = 0;  // index into kinds
        std::uint32_t place = 0; // index into its kind's members
        std::uint32_t nextFree = 0;
        std::uint32_t cell = 0;      // the key of the cell of its box's lowest corner
        std::uint32_t cellList = 0;  // that cell's list in its kind
        std::uint32_t cellPlace = 0; // index into that list
        bool live = false;
    };
    // A member's id and box where the scans read them together.
    struct SCellEntry {
        std::uint32_t id;
        SBox box;
    };
    // The proxies of one pair of filter bits; a proxy keeps its bits for life.
    struct SKind {
        std::uint16_t group;
        std::uint16_t mask;
        std::vector<std::uint32_t> members;
        std::vector<std::uint32_t> meets; // the kinds whose bits meet these, this one too if so
        // The members by the ground cell (x, z) of their lowest corner, and
        // the widest box a member has had, by which a search reaches back.
        // A cell keeps its list once made; the table finds a cell's list by
        // its key (open addressing, a power of two long, list index + 1).
        std::vector<std::vector<SCellEntry>> lists;
        std::vector<std::uint32_t> listKeys;
        std::vector<std::uint32_t> table;
        std::uint16_t widest[2] = {0, 0};
    };
    static constexpr std::uint32_t kNoList = 0xFFFFFFFFu;
    // The list of the cell, or kNoList when the cell has none.
    static std::uint32_t FindList(const SKind& kind, std::uint32_t key);
    // The list of the cell, made when it has none.
    static std::uint32_t ListFor(SKind& kind, std::uint32_t key);

    static std::uint32_t CellOf(const SBox& box);
    void EnterCell(SKind& kind, SProxy& proxy, std::uint32_t id);
    void LeaveCell(SKind& kind, SProxy& proxy);
    // The proxy's new box in its kind's cells: in place while its lowest
    // corner stays in the same cell (a volume's step mostly does).
    void MoveInCells(SKind& kind, SProxy& proxy, const SBox& next, std::uint32_t id);
    static void Widen(SKind& kind, const SBox& box);
    // f(id, box) for every member of the kind whose box may overlap the box.
    template <class F> void ForEachNear(const SKind& kind, const SBox& box, F&& f) const;

    std::uint32_t KindOf(std::uint16_t group, std::uint16_t mask);
    void AddPair(SProxy& a, SProxy& b);
    void RemovePair(SProxy& a, SProxy& b, btDispatcher* dispatcher);

    btVector3 low;
    btVector3 high;
    btVector3 scale;
    btOverlappingPairCache* pairCache = nullptr;
    // Slot 0 is never a proxy; ids are handed out and taken back as the
    // sweep does, last freed first, so that pairs order their two bodies alike.
    std::vector<SProxy> proxies;
    std::uint32_t firstFree = 0;
    std::uint32_t proxyCount = 0;
    std::vector<SKind> kinds;
};
