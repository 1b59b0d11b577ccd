/*
 * A Bullet broadphase that finds overlapping boxes with a grid on the ground plane for each kind
 * of proxy, where a kind is one pair of filter group and mask. Boxes are turned into 16-bit
 * integers, and a proxy is filed in the cell of its lowest corner. createProxy and setAabb search
 * only the kinds that can meet the proxy's own and add or remove pairs in the cache at once.
 * Proxies live in a fixed pool and are known by their index, which the grid, the member lists and
 * the free list share.
 */
#include "game/world/physics/HitVolumeBroadphase.h"

#include "game/world/physics/PhysicsMemory.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <bit>

namespace {

// The 16-bit sweep's integer range: the top value is its sentinel, the lowest
// bit tells a maximum from a minimum.
constexpr std::uint16_t kSentinel = 0xFFFF;
constexpr std::uint16_t kEvenMask = 0xFFFE;
// A ground cell is 64 of the integers on x and z, some 2 m of the world.
constexpr int kCellShift = 6;

// A minimum is rounded down to an even number and a maximum is made odd: 1000.7 gives 1000 or
// 1001. A box is therefore at least 1 wide on each axis, even when it is flat or clamped at the
// edge of the world.
std::uint16_t QuantizeAxis(btScalar v, std::uint16_t isMax)
{
    if (v <= 0)
        return isMax;
    if (v >= kSentinel)
        return static_cast<std::uint16_t>((kSentinel & kEvenMask) | isMax);
    return static_cast<std::uint16_t>((static_cast<std::uint16_t>(v) & kEvenMask) | isMax);
}

// The smallest box around both, which also covers the space between them.
CHitVolumeBroadphase::SBox Union(const CHitVolumeBroadphase::SBox& a, const CHitVolumeBroadphase::SBox& b)
{
    CHitVolumeBroadphase::SBox box{};
    for (int axis = 0; axis < 3; ++axis) {
        box.min[axis] = std::min(a.min[axis], b.min[axis]);
        box.max[axis] = std::max(a.max[axis], b.max[axis]);
    }
    return box;
}

} // namespace

CHitVolumeBroadphase::CHitVolumeBroadphase(const btVector3& worldLow, const btVector3& worldHigh,
                                           std::uint32_t maxProxies)
    : low(worldLow), high(worldHigh)
{
    const btScalar top = static_cast<btScalar>(kSentinel);
    // Maps the world's extent on each axis to 0-65535. The high corner must lie above the low one
    // on all three axes, or this divides by zero or turns the sign.
    scale = btVector3(top, top, top) / (high - low);
    maxProxies = std::min<std::uint32_t>(maxProxies, kSentinel - 1u);
    // The pool never changes its size after this, so the proxy pointers given to Bullet stay good.
    // Entry 0 is never handed out, because 0 marks the end of the free list.
    proxies.resize(static_cast<std::size_t>(maxProxies) + 1u);
    // 1, 2, ... in turn until the first is freed again; 0 ends the list.
    for (std::uint32_t i = 1; i < proxies.size(); ++i)
        proxies[i].nextFree = i + 1u < proxies.size() ? i + 1u : 0u;
    firstFree = proxies.size() > 1 ? 1u : 0u;
    pairCache = NewPhysicsObject<btHashedOverlappingPairCache>();
}

CHitVolumeBroadphase::~CHitVolumeBroadphase()
{
    // Cast back to the type it was created with before it is deleted.
    DeletePhysicsObject(static_cast<btHashedOverlappingPairCache*>(pairCache));
}

CHitVolumeBroadphase::SBox CHitVolumeBroadphase::Quantize(const btVector3& aabbMin, const btVector3& aabbMax) const
{
    // The same arithmetic as the sweep's, so that a box ends on the same integer.
    const btVector3 from = (aabbMin - low) * scale;
    const btVector3 to = (aabbMax - low) * scale;
    SBox box{};
    for (int axis = 0; axis < 3; ++axis) {
        box.min[axis] = QuantizeAxis(from[axis], 0);
        box.max[axis] = QuantizeAxis(to[axis], 1);
    }
    return box;
}

// Finds the kind by a linear search or appends a new one; kinds are never removed. Appending can
// move the others in memory, so a reference to a kind must not be held across this call.
std::uint32_t CHitVolumeBroadphase::KindOf(std::uint16_t group, std::uint16_t mask)
{
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (kinds[i].group == group && kinds[i].mask == mask)
            return i;
    const auto index = static_cast<std::uint32_t>(kinds.size());
    kinds.push_back({group, mask, {}, {}, {}, {}, {}, {0, 0}});
    // The new kind is already in the list here, so one that accepts itself is entered in its own
    // meets. Other kinds get the link in both directions, and either side then finds the pair when
    // it moves.
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        SKind& other = kinds[i];
        if ((other.group & mask) != 0 && (group & other.mask) != 0) {
            kinds[index].meets.push_back(i);
            if (i != index)
                other.meets.push_back(index);
        }
    }
    return index;
}

std::uint32_t CHitVolumeBroadphase::CellOf(const SBox& box)
{
    // Height is left out. The x cell goes in the upper 16 bits and the z cell in the lower: a
    // corner at x 1000 and z 130 lies in cell 15, 2.
    return static_cast<std::uint32_t>(box.min[0] >> kCellShift) << 16 | static_cast<std::uint32_t>(box.min[2] >> kCellShift);
}

namespace {

// The top bits of the product: its low bits would follow the key's low bits
// (z alone), and a row of cells would fall on one run of slots.
std::uint32_t Slot(std::uint32_t key, std::size_t tableSize)
{
    // The size must be a power of two and more than 1, as a shift by 32 is undefined. For 16 slots
    // bits is 4, and the top 4 bits of the product are kept.
    const int bits = std::countr_zero(tableSize);
    return (key * 0x9E3779B1u) >> (32 - bits);
}

} // namespace

// A slot holds the list's index plus 1, so 0 can mean free. Lists are never taken out of the
// table, so a free slot proves that the key is absent, and the table always has one to end the
// loop.
std::uint32_t CHitVolumeBroadphase::FindList(const SKind& kind, std::uint32_t key)
{
    if (kind.table.empty())
        return kNoList;
    for (std::uint32_t slot = Slot(key, kind.table.size());; slot = (slot + 1) & (kind.table.size() - 1)) {
        const std::uint32_t entry = kind.table[slot];
        if (entry == 0)
            return kNoList;
        if (kind.listKeys[entry - 1] == key)
            return entry - 1;
    }
}

// Gives the cell's list and creates it when there is none. A list stays when its last member
// leaves and is found again by its key. Creating one can move the others, so references into
// kind.lists must be taken afterwards.
std::uint32_t CHitVolumeBroadphase::ListFor(SKind& kind, std::uint32_t key)
{
    const std::uint32_t found = FindList(kind, key);
    if (found != kNoList)
        return found;
    const auto index = static_cast<std::uint32_t>(kind.lists.size());
    kind.lists.emplace_back();
    kind.listKeys.push_back(key);
    // At most half full, so that a probe ends soon.
    if (kind.lists.size() * 2 > kind.table.size()) {
        // The first list makes a table of 16 and the ninth, with 18 > 16, one of 32. Every slot
        // depends on the size, so all keys are placed again, the new one included, which is why
        // this branch returns by itself.
        kind.table.assign(std::max<std::size_t>(16, kind.table.size() * 2), 0);
        for (std::uint32_t i = 0; i < kind.lists.size(); ++i) {
            std::uint32_t slot = Slot(kind.listKeys[i], kind.table.size());
            while (kind.table[slot] != 0)
                slot = (slot + 1) & static_cast<std::uint32_t>(kind.table.size() - 1);
            kind.table[slot] = i + 1;
        }
        return index;
    }
    std::uint32_t slot = Slot(key, kind.table.size());
    while (kind.table[slot] != 0)
        slot = (slot + 1) & static_cast<std::uint32_t>(kind.table.size() - 1);
    kind.table[slot] = index + 1;
    return index;
}

// Files the proxy under its current box, which must be set before. The cell, list and place are
// noted in the proxy so that LeaveCell needs no search.
void CHitVolumeBroadphase::EnterCell(SKind& kind, SProxy& proxy, std::uint32_t id)
{
    proxy.cell = CellOf(proxy.box);
    proxy.cellList = ListFor(kind, proxy.cell);
    std::vector<SCellEntry>& list = kind.lists[proxy.cellList];
    proxy.cellPlace = static_cast<std::uint32_t>(list.size());
    list.push_back({id, proxy.box});
    Widen(kind, proxy.box);
}

// The widths only grow and do not shrink when a wide member leaves. A search may then visit more
// cells than it needs, but it cannot miss a member.
void CHitVolumeBroadphase::Widen(SKind& kind, const SBox& box)
{
    kind.widest[0] = std::max<std::uint16_t>(kind.widest[0], static_cast<std::uint16_t>(box.max[0] - box.min[0]));
    kind.widest[1] = std::max<std::uint16_t>(kind.widest[1], static_cast<std::uint16_t>(box.max[2] - box.min[2]));
}

void CHitVolumeBroadphase::MoveInCells(SKind& kind, SProxy& proxy, const SBox& next, std::uint32_t id)
{
    // The old entry is left through the noted list and place, and the new box is set before
    // EnterCell works out the cell from it.
    if (CellOf(next) != proxy.cell) {
        LeaveCell(kind, proxy);
        proxy.box = next;
        EnterCell(kind, proxy, id);
        return;
    }
    proxy.box = next;
    // The entry has its own copy of the box, which the searches read in place of the proxy's; a
    // stale copy would give wrong pairs.
    kind.lists[proxy.cellList][proxy.cellPlace].box = next;
    Widen(kind, next);
}

// The last entry takes the place of the leaving one, and its proxy is told the new place. When the
// leaving entry is itself the last, this writes it onto itself before it is dropped.
void CHitVolumeBroadphase::LeaveCell(SKind& kind, SProxy& proxy)
{
    std::vector<SCellEntry>& list = kind.lists[proxy.cellList];
    const SCellEntry moved = list.back();
    list[proxy.cellPlace] = moved;
    proxies[moved.id].cellPlace = proxy.cellPlace;
    list.pop_back();
}

// Calls f for each member of the kind in the cells that could hold an overlap. These are only
// candidates, so the caller has to test the overlap itself. f must not file or move proxies of
// this kind, since the lists are being walked.
template <class F> void CHitVolumeBroadphase::ForEachNear(const SKind& kind, const SBox& box, F&& f) const
{
    // A member overlaps only if its lowest corner lies within its width below the box.
    const int x0 = std::max(0, box.min[0] - kind.widest[0]) >> kCellShift;
    // For a box from 1000 to 1101 on x and a widest member of 201, the cells run from (1000 - 201)
    // >> 6 = 12 to 1101 >> 6 = 17.
    const int x1 = box.max[0] >> kCellShift;
    const int z0 = std::max(0, box.min[2] - kind.widest[1]) >> kCellShift;
    const int z1 = box.max[2] >> kCellShift;
    for (int x = x0; x <= x1; ++x) {
        for (int z = z0; z <= z1; ++z) {
            const std::uint32_t found =
                FindList(kind, static_cast<std::uint32_t>(x) << 16 | static_cast<std::uint32_t>(z));
            if (found == kNoList)
                continue;
            for (const SCellEntry& entry : kind.lists[found])
                f(entry.id, entry.box);
        }
    }
}

void CHitVolumeBroadphase::AddPair(SProxy& a, SProxy& b)
{
    // The cache asks the filter and keeps an existing pair.
    pairCache->addOverlappingPair(&a, &b);
}

void CHitVolumeBroadphase::RemovePair(SProxy& a, SProxy& b, btDispatcher* dispatcher)
{
    pairCache->removeOverlappingPair(&a, &b, dispatcher);
}

btBroadphaseProxy* CHitVolumeBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int,
                                                     void* userPtr, int collisionFilterGroup,
                                                     int collisionFilterMask, btDispatcher*)
{
    // Null also when the pool is used up, so the caller has to check the result.
    if (pairCache == nullptr || firstFree == 0)
        return nullptr;
    const std::uint32_t id = firstFree;
    SProxy& proxy = proxies[id];
    firstFree = proxy.nextFree;
    ++proxyCount;
    proxy.m_clientObject = userPtr;
    // Filter values and client object are set before any pair is added, because the cache's filter
    // may read them from the proxy.
    proxy.m_collisionFilterGroup = collisionFilterGroup;
    proxy.m_collisionFilterMask = collisionFilterMask;
    proxy.m_uniqueId = static_cast<int>(id);
    proxy.m_aabbMin = aabbMin;
    proxy.m_aabbMax = aabbMax;
    proxy.box = Quantize(aabbMin, aabbMax);
    proxy.live = true;
    proxy.kind = KindOf(static_cast<std::uint16_t>(collisionFilterGroup), static_cast<std::uint16_t>(collisionFilterMask));
    // Taken only after KindOf, which may have moved the kinds.
    SKind& kind = kinds[proxy.kind];
    proxy.place = static_cast<std::uint32_t>(kind.members.size());
    kind.members.push_back(id);
    EnterCell(kind, proxy, id);
    // The sweep pairs a new proxy with every box it overlaps on entry.
    for (const std::uint32_t meeting : kinds[proxy.kind].meets) {
        ForEachNear(kinds[meeting], proxy.box, [&](std::uint32_t other, const SBox& box) {
            // The proxy is already filed and finds itself when its kind meets itself, so its own
            // id is left out.
            if (other != id && Overlap(proxy.box, box))
                AddPair(proxy, proxies[other]);
        });
    }
    return &proxy;
}

void CHitVolumeBroadphase::destroyProxy(btBroadphaseProxy* handle, btDispatcher* dispatcher)
{
    if (handle == nullptr || pairCache == nullptr)
        return;
    const auto id = static_cast<std::uint32_t>(handle->m_uniqueId);
    // Ignores an id outside the pool and a proxy that was already destroyed, which would otherwise
    // enter the free list twice.
    if (id == 0 || id >= proxies.size() || !proxies[id].live)
        return;
    SProxy& proxy = proxies[id];
    // The pairs go first, while the proxy still has its client object and the dispatcher can
    // release what belongs to them.
    pairCache->removeOverlappingPairsContainingProxy(&proxy, dispatcher);
    SKind& kind = kinds[proxy.kind];
    // The last member fills the gap and learns its new place, as in LeaveCell, so the order of
    // members is not kept.
    const std::uint32_t moved = kind.members.back();
    kind.members[proxy.place] = moved;
    proxies[moved].place = proxy.place;
    kind.members.pop_back();
    LeaveCell(kind, proxy);
    proxy.live = false;
    proxy.m_clientObject = nullptr;
    // The freed id goes to the front and is the next one handed out.
    proxy.nextFree = firstFree;
    firstFree = id;
    --proxyCount;
}

void CHitVolumeBroadphase::setAabb(btBroadphaseProxy* handle, const btVector3& aabbMin, const btVector3& aabbMax,
                                   btDispatcher* dispatcher)
{
    auto& proxy = static_cast<SProxy&>(*handle);
    // The exact bounds are stored even when the integer box stays the same, since getAabb and
    // aabbTest read them.
    proxy.m_aabbMin = aabbMin;
    proxy.m_aabbMax = aabbMax;
    const SBox next = Quantize(aabbMin, aabbMax);
    const SBox old = proxy.box;
    // A move too small to change an integer cannot change an overlap, so the grid and the pairs
    // are left alone.
    if (std::equal(std::begin(next.min), std::end(next.min), std::begin(old.min)) &&
        std::equal(std::begin(next.max), std::end(next.max), std::begin(old.max)))
        return;
    const auto id = static_cast<std::uint32_t>(proxy.m_uniqueId);
    SKind& own = kinds[proxy.kind];
    // The old box was copied above, because this overwrites the one in the proxy.
    MoveInCells(own, proxy, next, id);
    // The sweep pairs when boxes begin to overlap and parts them when they
    // stop; a box that overlaps before and after keeps its pair (and its
    // contacts), since every state the sweep passes through between, an axis
    // at a time, overlaps too. Boxes it passes on the way (growing an axis
    // before shrinking it) pair and part again at once, which leaves nothing.
    const SBox swept = Union(old, next);
    for (const std::uint32_t meeting : own.meets) {
        ForEachNear(kinds[meeting], swept, [&](std::uint32_t other, const SBox& box) {
            if (other == id || !Overlap(swept, box))
                return;
            SProxy& them = proxies[other];
            // On x, with old 100-201 and next 300-401, a box at 190-251 overlapped before but not
            // now and loses its pair. One at 210-251 lies only in the swept part and is left
            // alone.
            const bool was = Overlap(old, box);
            const bool is = Overlap(next, box);
            if (was && !is)
                RemovePair(proxy, them, dispatcher);
            else if (!was && is)
                AddPair(proxy, them);
        });
    }
}

void CHitVolumeBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const
{
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

// Neither the ray nor the grid narrows anything here: every live proxy is passed on, and the
// callback has to do its own test.
void CHitVolumeBroadphase::rayTest(const btVector3&, const btVector3&, btBroadphaseRayCallback& rayCallback,
                                   const btVector3&, const btVector3&)
{
    for (const SKind& kind : kinds)
        for (const std::uint32_t id : kind.members)
            rayCallback.process(&proxies[id]);
}

void CHitVolumeBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                    btBroadphaseAabbCallback& callback)
{
    for (const SKind& kind : kinds) {
        for (const std::uint32_t id : kind.members) {
            SProxy& proxy = proxies[id];
            // Tests the exact bounds, so a proxy that touches only through the rounding of its
            // integer box is not reported.
            if (TestAabbAgainstAabb2(aabbMin, aabbMax, proxy.m_aabbMin, proxy.m_aabbMax))
                callback.process(&proxy);
        }
    }
}

void CHitVolumeBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const
{
    // These are the limits given at construction, not the extent of the live proxies; boxes beyond
    // them are clamped to the edge in the grid.
    aabbMin = low;
    aabbMax = high;
}
