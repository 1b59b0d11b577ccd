/*
 * Checks how a list of world-event listeners takes listeners in, calls them and lets them go. The
 * listeners a, b and c write to one shared log, so its contents show who was called, in which
 * order and with which event type. An added listener is pending until MergePending makes it
 * active, so a test that expects calls merges between Add and Broadcast. An action hung on a
 * listener runs inside its call and adds, removes or broadcasts from there. The last test covers
 * the fields and size of the event itself.
 */
#include "game/world/WorldEventListeners.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Logs its name for every event; an optional action runs inside the call.
class CLoggingListener final : public IWorldEventListener {
public:
    CLoggingListener(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}

    void OnWorldEvent(const SWorldEvent& event) override
    {
        // Logged as name and type number, so a hearing LEVEL_END, which is 5, gives "a:5". The
        // entry comes before the action, so a listener that removes itself still shows in the log.
        log.push_back(name + ":" + std::to_string(event.type));
        if (action)
            action();
    }

    std::string name;
    std::vector<std::string>& log;
    std::function<void()> action;
};

class WorldEventListenersTest : public ::testing::Test {
public:
    // Declared before the listeners because a, b and c bind a reference to it when they are built.
    std::vector<std::string> log;
    CWorldEventListeners listeners;
    CLoggingListener a{"a", log};
    CLoggingListener b{"b", log};
    CLoggingListener c{"c", log};
};

TEST_F(WorldEventListenersTest, ListenersHearFromTheNextStepInRegistrationOrder)
{
    listeners.Add(&b);
    listeners.Add(&a);
    // Null is ignored, as the pending count of 2 below shows.
    listeners.Add(nullptr);
    listeners.Broadcast(SWorldEvent(WORLD_EVENT_LEVEL_END));
    EXPECT_TRUE(log.empty()) << "pending listeners are not called";
    EXPECT_EQ(listeners.GetPendingCount(), 2u);

    listeners.MergePending();
    // Added after the merge, so c is pending during ROOM_COMPLETE and hears nothing until the next
    // merge.
    listeners.Add(&c);
    listeners.Broadcast(SWorldEvent(WORLD_EVENT_ROOM_COMPLETE, 3));
    EXPECT_EQ(log, (std::vector<std::string>{"b:6", "a:6"}));

    listeners.MergePending();
    log.clear();
    listeners.Broadcast(SWorldEvent(WORLD_EVENT_LEVEL_END));
    EXPECT_EQ(log, (std::vector<std::string>{"b:5", "a:5", "c:5"}));
}

TEST_F(WorldEventListenersTest, AddingTwiceRegistersOnce)
{
    listeners.Add(&a);
    // The second Add finds a in the pending list, the third finds it in the active one; both
    // places must be searched, or the log would hold "a:16" twice.
    listeners.Add(&a); // while pending
    listeners.MergePending();
    listeners.Add(&a); // while active
    listeners.MergePending();
    listeners.Broadcast(SWorldEvent(WORLD_EVENT_SPOTTED));
    EXPECT_EQ(log, (std::vector<std::string>{"a:16"}));
    EXPECT_EQ(listeners.GetActiveCount(), 1u);
}

TEST_F(WorldEventListenersTest, RemovedWhilePendingNeverHears)
{
    listeners.Add(&a);
    listeners.Add(&b);
    // Taken out of the pending list, so the merge has only b to move over.
    listeners.Remove(&a);
    listeners.Remove(nullptr);
    listeners.Remove(&c); // never registered
    listeners.MergePending();
    listeners.Broadcast(SWorldEvent(WORLD_EVENT_EXIT_DOOR));
    EXPECT_EQ(log, (std::vector<std::string>{"b:25"}));
    EXPECT_FALSE(listeners.IsActive(&a));
}

TEST_F(WorldEventListenersTest, AddedDuringABroadcastWaitsForTheNextStep)
{
    listeners.Add(&a);
    listeners.MergePending();
    // The Add runs while the list is being walked. It may only touch the pending list, so b misses
    // both this broadcast and the next one before the merge.
    a.action = [&] { listeners.Add(&b); };
    listeners.Broadcast(SWorldEvent(WORLD_EVENT_QUEST_STARTED));
    a.action = nullptr;
    listeners.Broadcast(SWorldEvent(WORLD_EVENT_QUEST_FINISHED)); // same step
    EXPECT_EQ(log, (std::vector<std::string>{"a:14", "a:15"}));
    EXPECT_TRUE(listeners.IsPending(&b));

    listeners.MergePending();
    log.clear();
    listeners.Broadcast(SWorldEvent(WORLD_EVENT_QUEST_FINISHED));
    EXPECT_EQ(log, (std::vector<std::string>{"a:15", "b:15"}));
}

// Removal from inside a call, by who is removed: the broadcast goes on over
// the listeners that remain and calls none after its removal.
TEST_F(WorldEventListenersTest, RemovalDuringABroadcastKeepsTheWalkSound)
{
    struct SCase {
        const char* what;
        std::function<void(WorldEventListenersTest&)> arrange;
        // What the broadcast with the removal in it logs, and below it what a second broadcast
        // logs once the action is cleared.
        std::vector<std::string> first;
        std::vector<std::string> second;
    };
    const SCase cases[] = {
        {"itself",
         [](WorldEventListenersTest& t) { t.a.action = [&t] { t.listeners.Remove(&t.a); }; },
         {"a:2", "b:2", "c:2"},
         {"b:2", "c:2"}},
        {"the next listener",
         [](WorldEventListenersTest& t) { t.a.action = [&t] { t.listeners.Remove(&t.b); }; },
         {"a:2", "c:2"},
         {"a:2", "c:2"}},
        {"an earlier listener",
         [](WorldEventListenersTest& t) { t.c.action = [&t] { t.listeners.Remove(&t.a); }; },
         {"a:2", "b:2", "c:2"},
         {"b:2", "c:2"}},
        {"every listener",
         [](WorldEventListenersTest& t) {
             // Removes from the back to the front while a's own call is still running, so the walk
             // comes back to a list with nobody left to call.
             t.a.action = [&t] {
                 t.listeners.Remove(&t.c);
                 t.listeners.Remove(&t.b);
                 t.listeners.Remove(&t.a);
             };
         },
         {"a:2"},
         {}},
        {"itself, then added again",
         [](WorldEventListenersTest& t) {
             // Adding b again makes it pending, not active. No merge follows, so b is missing from
             // the second broadcast too.
             t.b.action = [&t] {
                 t.listeners.Remove(&t.b);
                 t.listeners.Add(&t.b);
             };
         },
         {"a:2", "b:2", "c:2"},
         {"a:2", "c:2"}},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.what);
        log.clear();
        a.action = b.action = c.action = nullptr;
        // A fresh list drops whatever registrations the case before left behind.
        listeners = CWorldEventListeners();
        for (CLoggingListener* l : {&a, &b, &c})
            listeners.Add(l);
        listeners.MergePending();
        test.arrange(*this);

        listeners.Broadcast(SWorldEvent(WORLD_EVENT_PLAYER_DEAD));
        EXPECT_EQ(log, test.first);
        log.clear();
        // The second broadcast runs without actions, so its log shows only who is still active.
        a.action = b.action = c.action = nullptr;
        listeners.Broadcast(SWorldEvent(WORLD_EVENT_PLAYER_DEAD));
        EXPECT_EQ(log, test.second);
    }
}

TEST_F(WorldEventListenersTest, ABroadcastFromInsideAListenerSkipsRemovedOnes)
{
    for (CLoggingListener* l : {&a, &b, &c})
        listeners.Add(l);
    listeners.MergePending();
    a.action = [&] {
        a.action = nullptr;
        listeners.Remove(&b);
        listeners.Broadcast(SWorldEvent(WORLD_EVENT_SWITCH_OFF));
        listeners.Remove(&c);
    };
    listeners.Broadcast(SWorldEvent(WORLD_EVENT_COLLISION));
    // The outer event reaches a first and logs "a:10". The inner broadcast finds b gone and logs
    // "a:11" and "c:11". Then c is removed as well, so the outer walk ends without a "c:10".
    EXPECT_EQ(log, (std::vector<std::string>{"a:10", "a:11", "c:11"}));
    EXPECT_EQ(listeners.GetActiveCount(), 1u);
    EXPECT_TRUE(listeners.IsActive(&a));
}

TEST(WorldEventTest, InitialisersFillTheMissingFieldsWithZero)
{
    const SWorldEvent typeOnly(WORLD_EVENT_ACTIVATE_ROOM);
    const SWorldEvent withParam(WORLD_EVENT_ACTIVATE_ROOM, 9);
    const SWorldEvent full(WORLD_EVENT_ACTIVATE_ROOM, 9, -4);
    EXPECT_EQ(typeOnly.type, 4);
    EXPECT_EQ(typeOnly.param, 0);
    EXPECT_EQ(typeOnly.value, 0);
    EXPECT_EQ(withParam.param, 9);
    EXPECT_EQ(withParam.value, 0);
    EXPECT_EQ(full.value, -4);
    // Three fields of four bytes each, with no padding between them.
    static_assert(sizeof(SWorldEvent) == 12);
}

} // namespace
