/*
 * Checks the handle scheme: an object gets one counted record on the first request, its handles
 * reach it through that record, and its death empties them while the record lives until the last
 * reference goes. The fixture installs a counting allocator before each test and compares
 * allocations with frees afterwards, so a leaked or doubly freed record fails the test that caused
 * it. The last two tests do without the fixture, to check that records return to where they came
 * from when the memory manager or allocator changes in between.
 */
#include "game/world/Handle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

// Passes blocks through to the aligned heap functions and counts them. A refused request counts in
// failed and not in allocs, so allocs and frees still balance after a simulated failure.
class CCountingAllocator final : public IAllocator {
public:
    void* Alloc(std::uint32_t size, std::int32_t category) override
    {
        lastSize = size;
        lastCategory = category;
        if (failNext) {
            ++failed;
            return nullptr;
        }
        ++allocs;
        return AlignedMalloc(size);
    }
    // Not counted, because resizing a block changes neither side of the balance.
    void* Realloc(void* block, std::uint32_t size, std::int32_t) override { return AlignedRealloc(block, size); }
    void Free(void* block) override
    {
        // Freeing null releases nothing, so counting it would upset the comparison with allocs.
        if (block)
            ++frees;
        AlignedFree(block);
    }

    int allocs = 0;
    int failed = 0;
    int frees = 0;
    std::uint32_t lastSize = 0;
    std::int32_t lastCategory = -1;
    // Stays in force until cleared: every Alloc fails meanwhile, not just the next.
    bool failNext = false;
};

struct SThing : CHandled<SThing> {
    explicit SThing(int value = 0) : value(value) {}
    int value;
};

// A derived class deeper down, as entities derive further.
struct SBigThing : SThing {
    explicit SBigThing(int value) : SThing(value) {}
    // Writes through the pointer unchecked, so a test must set destroyed before the object dies.
    ~SBigThing() override { ++*destroyed; }
    int* destroyed = nullptr;
};

class HandleTest : public ::testing::Test {
protected:
    void SetUp() override { SetHandleAllocator(&allocator); }
    void TearDown() override
    {
        // Runs after the test body, when its local objects and handles are gone and their records
        // should have been freed.
        SetHandleAllocator(nullptr);
        EXPECT_EQ(allocator.allocs, allocator.frees) << "a record leaked or was freed twice";
    }

    CCountingAllocator allocator;
};

TEST_F(HandleTest, ObjectsWithoutHandlesNeverTouchTheAllocator)
{
    {
        SThing thing;
        SThing copy = thing;
        EXPECT_EQ(thing.GetHandleData(), nullptr);
    }
    // Copying and destroying objects that were never asked for a handle must not create a record
    // either.
    EXPECT_EQ(allocator.allocs, 0);

    SThing thing;
    CHandle<SThing> first = thing.GetHandle();
    CHandle<SThing> second = thing.GetHandle();
    EXPECT_EQ(allocator.allocs, 1) << "one record per object, made on the first request";
    EXPECT_EQ(allocator.lastSize, sizeof(CHandleData));
    EXPECT_EQ(allocator.lastCategory, 17);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.GetData()->GetRefCount(), 3) << "the object's reference and one per handle";
}

TEST_F(HandleTest, HandlesAndTheirCopiesGoEmptyWhenTheObjectDies)
{
    auto thing = std::make_unique<SThing>(7);
    CHandle<SThing> handle = thing->GetHandle();
    CHandle<SThing> copy = handle;
    CHandle<SThing> assigned;
    assigned = copy;
    ASSERT_EQ(handle.Get(), thing.get());
    EXPECT_EQ(assigned.Get()->value, 7);
    EXPECT_TRUE(copy.IsValid());

    thing.reset();
    for (const CHandle<SThing>* h : {&handle, &copy, &assigned}) {
        EXPECT_EQ(h->Get(), nullptr);
        EXPECT_FALSE(h->IsValid());
        EXPECT_NE(h->GetData(), nullptr) << "the record outlives the object";
    }
    EXPECT_EQ(allocator.frees, 0);
    // There were four references: the object's and three handles'. The object's death took away
    // only its own.
    EXPECT_EQ(handle.GetData()->GetRefCount(), 3);
}

TEST_F(HandleTest, HandlesCompareByRecordAndAgainstObjectsByWhatTheyReach)
{
    CHandle<SThing> emptyA;
    CHandle<SThing> emptyB;
    EXPECT_EQ(emptyA, emptyB);
    // The typed null selects the comparison with an object pointer instead of the one between
    // handles.
    EXPECT_EQ(emptyA, static_cast<const SThing*>(nullptr));

    auto thing = std::make_unique<SThing>();
    SThing other;
    CHandle<SThing> handle = thing->GetHandle();
    EXPECT_EQ(handle, thing.get());
    EXPECT_NE(handle, &other);
    EXPECT_NE(handle, other.GetHandle());
    EXPECT_NE(handle, emptyA);

    thing.reset();
    EXPECT_NE(handle, emptyA) << "dead and empty both yield null, yet their records differ";
    EXPECT_EQ(handle.Get(), emptyA.Get());
    // Comparing with an object uses what Get yields, so a dead handle equals null. Equality
    // therefore does not carry over: this handle and emptyA both equal null but not each other.
    EXPECT_EQ(handle, static_cast<const SThing*>(nullptr));
}

TEST_F(HandleTest, SelfAssignmentAndResetKeepCountsRight)
{
    SThing thing;
    CHandle<SThing> handle = thing.GetHandle();
    CHandleData* record = handle.GetData();
    ASSERT_EQ(record->GetRefCount(), 2);

    CHandle<SThing>& alias = handle;
    // Self-assignment must not drop the reference before taking it again, or it would free the
    // record whenever this handle held the last one.
    handle = alias;
    EXPECT_EQ(record->GetRefCount(), 2);
    EXPECT_EQ(handle.Get(), &thing);

    CHandle<SThing> moved = std::move(handle);
    // Still the object's reference and one handle's, so the moved-from handle holds none.
    EXPECT_EQ(record->GetRefCount(), 2);
    EXPECT_EQ(moved.Get(), &thing);

    moved.Reset();
    // The second call finds the handle already empty and must not lower the count again.
    moved.Reset();
    EXPECT_EQ(moved.GetData(), nullptr);
    EXPECT_EQ(record->GetRefCount(), 1);
}

TEST_F(HandleTest, RecordIsFreedOnceByWhicheverReleaseIsLast)
{
    // The object dies first: the last handle frees the record.
    {
        auto thing = std::make_unique<SThing>();
        CHandle<SThing> a = thing->GetHandle();
        CHandle<SThing> b = a;
        // The count goes from 3 to 2 here, to 1 with a.Reset and to 0 with b.Reset, which frees
        // the record.
        thing.reset();
        a.Reset();
        EXPECT_EQ(allocator.frees, 0);
        b.Reset();
        EXPECT_EQ(allocator.frees, 1);
        b.Reset();
    }
    EXPECT_EQ(allocator.frees, 1);

    // The handles go first: the object frees it when it dies.
    {
        SThing thing;
        { CHandle<SThing> a = thing.GetHandle(); }
        // Still the one free from the block above: the object's own reference keeps its record
        // alive without any handle.
        EXPECT_EQ(allocator.frees, 1);
    }
    EXPECT_EQ(allocator.frees, 2);
}

TEST_F(HandleTest, DerivedObjectsInvalidateThroughTheBaseDestructor)
{
    int destroyed = 0;
    auto big = std::make_unique<SBigThing>(3);
    big->destroyed = &destroyed;
    CHandle<SThing> handle = big->GetHandle();
    EXPECT_EQ(handle.Get(), big.get());
    // Deleting through the base type needs the virtual destructor. The counter shows that the
    // derived part ran, the empty handle that the base part did.
    std::unique_ptr<SThing> asBase = std::move(big);
    asBase.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(handle.Get(), nullptr);
}

TEST_F(HandleTest, RebuildInPlaceMovesOldHandlesToTheSuccessor)
{
    auto old = std::make_unique<SThing>(1);
    CHandle<SThing> heldByOthers = old->GetHandle();
    // What the manager keeps across the rebuild.
    CHandle<SThing> kept = heldByOthers;

    // The record survives its object because heldByOthers and kept still refer to it.
    old.reset();
    EXPECT_EQ(heldByOthers.Get(), nullptr);

    auto successor = std::make_unique<SThing>(2);
    // Given out during the successor's own initialisation.
    CHandle<SThing> early = successor->GetHandle();
    ASSERT_EQ(early.Get(), successor.get());

    // Two steps are needed. SetObject makes the old record reach the successor, which revives
    // heldByOthers; AdoptHandleData makes it the successor's own record, so the successor's death
    // empties those handles again.
    kept.GetData()->SetObject(successor.get());
    successor->AdoptHandleData(kept.GetData());
    EXPECT_EQ(heldByOthers.Get(), successor.get());
    EXPECT_EQ(heldByOthers.Get()->value, 2);
    EXPECT_EQ(early.Get(), nullptr) << "the successor's own first record was dropped";
    EXPECT_EQ(successor->GetHandle(), heldByOthers) << "new handles share the adopted record";

    // Letting go of the current record before taking the new one would empty heldByOthers here,
    // since both are the same record.
    successor->AdoptHandleData(successor->GetHandleData());
    EXPECT_EQ(heldByOthers.Get(), successor.get()) << "adopting its own record changes nothing";

    successor.reset();
    EXPECT_EQ(heldByOthers.Get(), nullptr);
}

TEST_F(HandleTest, AdoptingNothingLeavesTheObjectWithoutRecord)
{
    SThing thing;
    CHandle<SThing> handle = thing.GetHandle();
    thing.AdoptHandleData(nullptr);
    EXPECT_EQ(thing.GetHandleData(), nullptr);
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(thing.GetHandle().Get(), &thing) << "a fresh record on the next request";
    // The fresh record is separate, so handles from before the call stay empty.
    EXPECT_NE(thing.GetHandle(), handle);
}

TEST_F(HandleTest, FailedAllocationGivesAnEmptyHandleAndIsRetried)
{
    SThing thing;
    allocator.failNext = true;
    CHandle<SThing> none = thing.GetHandle();
    EXPECT_EQ(none.GetData(), nullptr);
    EXPECT_FALSE(none.IsValid());
    // Nothing is remembered from the failure, which is why the next request can try again.
    EXPECT_EQ(thing.GetHandleData(), nullptr);

    allocator.failNext = false;
    CHandle<SThing> some = thing.GetHandle();
    EXPECT_EQ(some.Get(), &thing);
    EXPECT_EQ(allocator.failed, 1);
    EXPECT_EQ(allocator.allocs, 1);
}

TEST_F(HandleTest, ACopiedObjectGetsARecordOfItsOwn)
{
    SThing original(5);
    CHandle<SThing> toOriginal = original.GetHandle();
    // A record shared with the copy would empty the handles to the original as soon as the copy
    // died.
    SThing copy = original;
    SThing assigned;
    assigned = original;
    EXPECT_EQ(copy.GetHandleData(), nullptr);
    EXPECT_EQ(assigned.GetHandleData(), nullptr);
    EXPECT_NE(copy.GetHandle(), toOriginal);
    EXPECT_EQ(toOriginal.Get(), &original);
}

TEST(HandleDefaultAllocatorTest, RecordsFromTheManagerSurviveItsDestruction)
{
    ASSERT_TRUE(CreateMemoryManager());
    auto thing = std::make_unique<SThing>();
    CHandle<SThing> handle = thing->GetHandle();
    ASSERT_EQ(handle.Get(), thing.get());
    // Category 17 is pooled: the record is an item of the manager's smallest pool.
    EXPECT_EQ(GetMemoryManager()->GetBlockSize(handle.GetData()), GetMemoryManager()->GetPool(0)->GetStride());
    thing.reset();
    DestroyMemoryManager();
    EXPECT_EQ(handle.Get(), nullptr);
    // The last release comes after the manager is destroyed, so the record's memory must still be
    // valid at this point.
    handle.Reset();

    // Made on the heap before a manager exists, released through one.
    SThing early;
    CHandle<SThing> fromHeap = early.GetHandle();
    ASSERT_TRUE(CreateMemoryManager());
    fromHeap.Reset();
    // Drops the object's own reference, the last one, while a manager exists that did not make the
    // record.
    early.InvalidateHandles();
    DestroyMemoryManager();
}

TEST(HandleDefaultAllocatorTest, SwappingTheAllocatorNeverStrandsALiveRecord)
{
    // Declared first and so destroyed last, after the objects and handles whose records it may
    // have to free.
    CCountingAllocator counting;
    auto thing = std::make_unique<SThing>();
    CHandle<SThing> fromDefault = thing->GetHandle();
    SetHandleAllocator(&counting);
    SThing other;
    CHandle<SThing> fromCounting = other.GetHandle();
    SetHandleAllocator(nullptr);
    thing.reset();
    fromDefault.Reset();
    EXPECT_EQ(counting.frees, 0) << "a default record went back to the heap, not to the counting allocator";
    fromCounting.Reset();
    // The last reference to the counting record goes after that allocator was uninstalled, yet the
    // free must still reach it.
    other.InvalidateHandles();
    EXPECT_EQ(counting.allocs, 1);
    EXPECT_EQ(counting.frees, 1);
}

} // namespace
