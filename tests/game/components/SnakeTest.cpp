// The snake's segments: how many, the history sized from spacing and speed,
// replaying and dragging, gaps, the head's death and chain destruction,
// activity, and a snake with nothing to replay.

#include "game/components/combat/ComponentSnake.h"
#include "game/world/EntityEvent.h"
#include "tests/game/components/TowersTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace TowersTest;

// Fixture for the snake tests. A test spawns a head, whose segments come with it, moves it along
// +x with Walk and then compares the segments' offsets from the head. Segment spacing in the
// checks is one unit for TWR_SNAKE, so segment i is expected at -(i + 1).
class Snake : public TowersWorld {
protected:
    static CComponentSnake* Body(const CHandle<CEntity>& e) { return Get<CComponentSnake>(e, COMPONENT_SNAKE); }
    // The speed goes in as a spawn parameter, because the body sizes its history from it when the
    // entity is made; changing the stat afterwards would come too late for these checks. The
    // result is checked with EXPECT since a gtest ASSERT cannot be used in a function that returns
    // a value.
    CHandle<CEntity> Head(const char* name, float speed = 5.0f, const CVector3& at = kHere)
    {
        CComponentParamsMap params;
        params.AddParams(COMPONENT_STATS).SetFloat("MOVEMENT_SPEED", speed);
        const CHandle<CEntity> head = Entities().SpawnEntityWithDefaultTeam(name, at, {}, {}, -1, params, 0, false, 0, 0);
        EXPECT_TRUE(Alive(head)) << name;
        return head;
    }
    // The head walks along +x at the speed for the time, one step a tick.
    void Walk(const CHandle<CEntity>& head, float speed, float seconds)
    {
        // A yaw of pi/2 faces +x, which is also the yaw the segments are later expected to show.
        head.Get()->SetYawImmediate(kPi / 2.0f);
        // The small tolerance keeps rounding in the summed time from adding one step too many. The
        // position is set directly, so the walking speed need not match the head's MOVEMENT_SPEED.
        for (float t = 0.0f; t < seconds - 1e-4f; t += kTick) {
            head.Get()->MoveTo(At(head) + CVector3(speed * kTick, 0, 0));
            Tick();
        }
    }
    // Offsets along x from the head, in chain order. Dead segments are skipped, so an index here
    // is the rank among the living and may differ from the index in GetSegments.
    static std::vector<float> SegmentXs(const CHandle<CEntity>& head)
    {
        std::vector<float> xs;
        for (const CHandle<CEntity>& segment : Body(head)->GetSegments()) {
            if (Alive(segment))
                xs.push_back(At(segment).x - At(head).x);
        }
        return xs;
    }
};

TEST_F(Snake, SegmentsAreLinksAndATailSpawnedAtTheHead)
{
    struct SCase {
        const char* name;
        std::size_t segments;
    };
    const SCase cases[] = {{"TWR_SNAKE", 5}, {"TWR_SNAKE_ONE", 1}, {"TWR_SNAKE_NONE", 0}};
    for (const SCase& c : cases) {
        const CHandle<CEntity> head = Head(c.name);
        const std::vector<CHandle<CEntity>>& segments = Body(head)->GetSegments();
        ASSERT_EQ(segments.size(), c.segments) << c.name;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const CEntity* segment = segments[i].Get();
            // The last segment is the tail. With a single segment i + 1 is already the size, so
            // that one is a tail and the snake has no links.
            EXPECT_EQ(segment->GetName(), i + 1 < segments.size() ? "TWR_SNAKE_LINK" : "TWR_SNAKE_TAIL") << c.name;
            EXPECT_EQ(segment->GetParentHandle(), head);
            EXPECT_EQ(segment->GetTeam(), head.Get()->GetTeam());
            EXPECT_NEAR(DistSq(segment->GetPosition(), At(head)), 0.0f, 1e-8f);
        }
        // Destruction is queued, so the flush is needed to have this snake gone before the next
        // case spawns at the same spot.
        Entities().DestroyEntityByHandle(head, true, false);
        Entities().FlushPendingDestructions();
    }
}

TEST_F(Snake, TheHistoryHoldsEnoughStepsForEverySegmentInAPowerOfTwo)
{
    struct SCase {
        const char* name;
        float speed;
        std::uint32_t steps;
        std::uint32_t capacity;
    };
    // Steps are the time to cover one spacing at about 30 steps a second, rounded, and at least 1.
    // TWR_SNAKE at speed 5 needs 1 / 5 = 0.2 s, so 6 steps; five segments make 30 records, and the
    // next power of two is 32. At speed 1000 it is 0.03 steps, raised to 1, so 5 records in 8. The
    // tight snake at speed 5 gives 0.1 / 5 x 30 = 0.6, rounded to 1.
    const SCase cases[] = {
        {"TWR_SNAKE", 5.0f, 6, 32},      // 30 records
        {"TWR_SNAKE", 1000.0f, 1, 8},    // rounds to 0 steps: still 1
        {"TWR_SNAKE_TIGHT", 5.0f, 1, 8}, // SEGMENT_DIST 0 is 0.1
        {"TWR_SNAKE_TIGHT", 0.5f, 6, 32},
        {"TWR_SNAKE_ONE", 5.0f, 6, 8},
        // Nothing to replay: no history, and the segments are dragged.
        {"TWR_SNAKE", 0.0f, 0, 0},
        {"TWR_SNAKE_NONE", 5.0f, 0, 0},
        {"TWR_SNAKE_DRAG", 5.0f, 0, 0},
    };
    for (const SCase& c : cases) {
        const CHandle<CEntity> head = Head(c.name, c.speed);
        EXPECT_EQ(Body(head)->GetStepsPerSegment(), c.steps) << c.name << " " << c.speed;
        EXPECT_EQ(Body(head)->GetHistoryCapacity(), c.capacity) << c.name << " " << c.speed;
        Entities().DestroyEntityByHandle(head, true, false);
        Entities().FlushPendingDestructions();
    }
    // The replacement of a zero distance is visible in the definition itself, not just in the
    // sizes worked out from it.
    const CHandle<CEntity> tight = Head("TWR_SNAKE_TIGHT");
    EXPECT_FLOAT_EQ(dynamic_cast<const CComponentSnakeDef*>(Body(tight)->GetDef())->GetSegmentDist(), 0.1f);
}

TEST_F(Snake, SegmentsReplayTheHeadsWayAndCloseUpBehindADeadOne)
{
    const CHandle<CEntity> head = Head("TWR_SNAKE");
    // Two seconds at 5 cover 10 units, twice the 5 units the last segment trails by. A walk
    // shorter than 5 units would leave the rear segments still bunched at the start.
    Walk(head, 5.0f, 2.0f);
    std::vector<float> xs = SegmentXs(head);
    ASSERT_EQ(xs.size(), 5u);
    for (std::size_t i = 0; i < xs.size(); ++i)
        EXPECT_NEAR(xs[i], -1.0f * static_cast<float>(i + 1), 1e-3f) << i;
    const CHandle<CEntity>& first = Body(head)->GetSegments()[0];
    // The replay carries the head's heading along with its position.
    EXPECT_NEAR(first.Get()->GetYaw(), kPi / 2.0f, 1e-5f);

    // The third of five dies, the one at -3. A single further tick must bring the two behind it
    // forward by a whole spacing, so the four left stand at -1 to -4 with no gap.
    Entities().DestroyEntityByHandle(Body(head)->GetSegments()[2], true, false);
    Entities().FlushPendingDestructions();
    Walk(head, 5.0f, kTick);
    xs = SegmentXs(head);
    ASSERT_EQ(xs.size(), 4u);
    for (std::size_t i = 0; i < xs.size(); ++i)
        EXPECT_NEAR(xs[i], -1.0f * static_cast<float>(i + 1), 1e-3f) << i;
}

TEST_F(Snake, DraggedSegmentsKeepTheirSpacingBehindTheHead)
{
    struct SCase {
        const char* name;
        float speed; // 0 leaves nothing to replay
    };
    // Two ways to end up without a history: an archetype that is dragged at speed 5, and the
    // ordinary snake with a movement speed of 0. Both heads are still walked at 5.
    const SCase cases[] = {{"TWR_SNAKE_DRAG", 5.0f}, {"TWR_SNAKE", 0.0f}};
    int index = 0;
    for (const SCase& c : cases) {
        // The first snake is not destroyed, so the second starts 40 units away along z, clear of
        // its path.
        const CHandle<CEntity> head = Head(c.name, c.speed, kHere + CVector3(0, 0, 40.0f * static_cast<float>(index++)));
        Walk(head, 5.0f, 2.0f);
        const std::vector<float> xs = SegmentXs(head);
        ASSERT_EQ(xs.size(), 5u) << c.name;
        for (std::size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i], -1.0f * static_cast<float>(i + 1), 1e-4f) << c.name << " " << i;
        for (const CHandle<CEntity>& segment : Body(head)->GetSegments())
            EXPECT_NEAR(segment.Get()->GetYaw(), kPi / 2.0f, 1e-4f) << c.name;
        // Standing still, nobody moves.
        const std::vector<float> before = SegmentXs(head);
        Tick();
        // The comparison is exact, without a tolerance: a dragged segment that already has its
        // spacing must not creep while the head rests.
        EXPECT_EQ(SegmentXs(head), before) << c.name;
    }
}

TEST_F(Snake, AfterTheHeadsDeathTheChainGoesFromTheTailThenTheHead)
{
    const CHandle<CEntity> head = Head("TWR_SNAKE_CHAIN");
    // A copy of the handles, because the chain and then the head are removed below and the body's
    // own list goes with the head.
    const std::vector<CHandle<CEntity>> segments = Body(head)->GetSegments();
    ASSERT_EQ(segments.size(), 4u);
    DamageTest::SeenEvents().clear();
    // The death is sent as an event and the head is not destroyed here. It has to outlive the
    // event, as its body runs the timer that removes the chain.
    head.Get()->SendEntityEvent(SEntityEvent::FromTypeEntitiesAndName(ENTITY_EVENT_DEAD, head, head, ""));
    for (const CHandle<CEntity>& segment : segments) {
        const std::vector<DamageTest::SSeenEvent> dead = EventsOf(segment, ENTITY_EVENT_DEAD);
        ASSERT_EQ(dead.size(), 1u);
        EXPECT_EQ(dead[0].source, segment.Get()->GetId());
        EXPECT_EQ(dead[0].other, head.Get()->GetId());
    }
    // Tail first.
    EXPECT_EQ(DamageTest::SeenEvents().front().entity, segments.back().Get()->GetId());
    EXPECT_TRUE(Body(head)->IsChainDestroying());

    // -1 marks an entity that is still there. The tick limit ends the loop if the head stays, and
    // headGone then remains -1 and fails the last check.
    std::vector<float> gone(segments.size(), -1.0f);
    float headGone = -1.0f;
    float t = 0.0f;
    for (int tick = 0; tick < 60 && headGone < 0.0f; ++tick) {
        Tick();
        t += kTick;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            if (gone[i] < 0.0f && !Alive(segments[i]))
                gone[i] = t;
        }
        if (!Alive(head))
            headGone = t;
    }
    // The timer is read before it grows, so each removal comes on the second
    // update after its time: within two steps of it.
    const auto within = [](float seen, float due) { return seen >= due - 1e-4f && seen <= due + 2.0f * kTick; };
    // Removals are 0.25 s apart, starting at the tail. Of four segments, index 3 is due at 0.25 s
    // and index 0 at 1.0 s, with the head following at 1.25 s.
    for (std::size_t i = 0; i < segments.size(); ++i)
        EXPECT_TRUE(within(gone[i], 0.25f * static_cast<float>(segments.size() - i))) << i << ": " << gone[i];
    EXPECT_TRUE(within(headGone, 1.25f)) << headGone;
}

TEST_F(Snake, WithoutChainDestructionOrSegmentsTheHeadGoesWithItsLastLink)
{
    // A head that starts without segments has nothing to wait for and is gone within two ticks.
    const CHandle<CEntity> none = Head("TWR_SNAKE_NONE");
    Tick();
    Tick();
    EXPECT_FALSE(Alive(none));

    const CHandle<CEntity> last = Head("TWR_SNAKE_LAST");
    const std::vector<CHandle<CEntity>> segments = Body(last)->GetSegments();
    ASSERT_EQ(segments.size(), 2u);
    Entities().DestroyEntityByHandle(segments[0], true, false);
    Entities().FlushPendingDestructions();
    // Losing the front link must not take the head along while the tail lives; half a second gives
    // a wrong removal time to show.
    TickFor(0.5f);
    EXPECT_TRUE(Alive(last));
    Entities().DestroyEntityByHandle(segments[1], true, false);
    Entities().FlushPendingDestructions();
    Tick();
    EXPECT_FALSE(Alive(last));

    // A snake that keeps its head without segments does not crash replaying.
    const CHandle<CEntity> plain = Head("TWR_SNAKE");
    // The loop runs over a copy, so it does not depend on what the destructions do to the body's
    // own list.
    for (const CHandle<CEntity>& segment : std::vector<CHandle<CEntity>>(Body(plain)->GetSegments()))
        Entities().DestroyEntityByHandle(segment, true, false);
    Entities().FlushPendingDestructions();
    Walk(plain, 5.0f, 0.5f);
    EXPECT_TRUE(Alive(plain));
}

TEST_F(Snake, SegmentsFollowTheHeadsActivityAndEndWithIt)
{
    const CHandle<CEntity> head = Head("TWR_SNAKE");
    const std::vector<CHandle<CEntity>> segments = Body(head)->GetSegments();
    // The handler is called directly and the head itself stays active, so what is seen on the
    // segments comes from the snake's forwarding alone.
    Body(head)->OnActiveChanged(false, 0.0f);
    for (const CHandle<CEntity>& segment : segments)
        EXPECT_FALSE(segment.Get()->IsActive());
    Body(head)->OnActiveChanged(true, 0.0f);
    for (const CHandle<CEntity>& segment : segments) {
        EXPECT_TRUE(segment.Get()->IsActive());
        // Segments switched back on get the snake's own activation delay, although the head was
        // given 0.
        EXPECT_FLOAT_EQ(segment.Get()->GetActivationDelay(), CComponentSnake::kActivationDelay);
    }
    // Disabling the component has the same effect on the segments as deactivating the head, and
    // enabling it undoes that.
    Body(head)->SetEnabled(false);
    for (const CHandle<CEntity>& segment : segments)
        EXPECT_FALSE(segment.Get()->IsActive());
    Body(head)->SetEnabled(true);
    for (const CHandle<CEntity>& segment : segments)
        EXPECT_TRUE(segment.Get()->IsActive());

    Entities().DestroyEntityByHandle(head, true, false);
    Entities().FlushPendingDestructions();
    for (const CHandle<CEntity>& segment : segments)
        EXPECT_FALSE(Alive(segment));
}

} // namespace
