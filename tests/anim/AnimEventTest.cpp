/*
 * Checks animation events from their text definitions to the listeners that hear them. The first
 * tests take the name tables and the sender alone; the fixture then builds node definitions with
 * events on a packed clip, advances the nodes and compares what a recorder received. A node fires
 * for the move its last advance made, so each FireEvents follows an Advance. Whether a send-once
 * event has gone out is remembered by the sender, not by the node.
 */
#include "anim/AnimEvent.h"
#include "anim/AnimNode.h"
#include "anim/SingleAnimNode.h"
#include "tests/anim/AnimTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace AnimTest;

namespace {

// Keeps a copy of each event, so a test can inspect it after the dispatch is over.
class CRecorder : public Anim::IAnimEventListener {
public:
    void OnAnimEvent(const Anim::SAnimEvent& event) override
    {
        events.push_back(event);
        // The hook runs in the middle of the dispatch, after the event is stored; it lets a test
        // change the sender's list at that moment.
        if (onEvent)
            onEvent();
    }
    // The PARAMS of what arrived, in order, then forgets them.
    std::vector<std::string> Take()
    {
        std::vector<std::string> names;
        for (const Anim::SAnimEvent& event : events)
            names.emplace_back(event.params);
        // Emptying the list makes the next Take report only what arrived since this one.
        events.clear();
        return names;
    }

    std::vector<Anim::SAnimEvent> events;
    std::function<void()> onEvent;
};

// Adds nothing: the listener list and the send-once memory under test are those of the base class.
class CSender : public Anim::IAnimEventSender {};

using Names = std::vector<std::string>;

// An event on the logic channel named after its frame.
std::string Event(unsigned frame, const char* extra = "")
{
    // The extra text lands inside the braces, so it can add attributes: Event(2, "*SEND_ONCE 1")
    // is a frame 2 event with PARAMS "f2" that is sent once.
    return "{ *GROUP \"LOGIC\" *TYPE \"ATTACK\" *FRAME " + std::to_string(frame) + " *PARAMS \"f" +
           std::to_string(frame) + "\" " + extra + " }\n";
}

Anim::SAnimAdvanceInfo Frames(float frames)
{
    Anim::SAnimAdvanceInfo info;
    info.dt = frames; // the clip plays one frame per second
    return info;
}

} // namespace

TEST(AnimEventNames, TablesMapAsTheDataNamesThem)
{
    struct SChannel {
        const char* name;
        std::int32_t value;
    };
    // Channels are bits: ALL is 3, the bits of LOGIC (1) and AUDIO (2), without GRAPHICS (4).
    // Names match by exact case, so "all" falls to 0 like any unknown name.
    for (const SChannel& c : {SChannel{"NONE", 0}, SChannel{"DEFAULT", 1}, SChannel{"LOGIC", 1}, SChannel{"AUDIO", 2},
                              SChannel{"GRAPHICS", 4}, SChannel{"ALL", 3}, SChannel{"all", 0}, SChannel{"", 0}})
        EXPECT_EQ(Anim::AnimEventChannelFromName(c.name), c.value) << c.name;
    EXPECT_EQ(Anim::AnimEventChannelFromName(nullptr), 0);

    EXPECT_STREQ(Anim::AnimEventTypeName(0), "EVENT_NONE");
    EXPECT_STREQ(Anim::AnimEventTypeName(2), "TRANSITION");
    EXPECT_STREQ(Anim::AnimEventTypeName(18), "SPECIAL_PROJ_RAIN");
    EXPECT_STREQ(Anim::AnimEventTypeName(26), "DETTACH_ADDITIONAL_MODEL");
    EXPECT_STREQ(Anim::AnimEventTypeName(33), "CREATE_ENTITY_FROM_ARCHETYPE_SET");
    EXPECT_STREQ(Anim::AnimEventTypeName(35), "CAMERA_SHAKE");
    // A number outside the table gives an empty string, not a null pointer, at both ends of the
    // range.
    EXPECT_STREQ(Anim::AnimEventTypeName(36), "");
    EXPECT_STREQ(Anim::AnimEventTypeName(-1), "");
    // The round trip would fail if two types shared a name, since a lookup can return only one of
    // them.
    for (std::int32_t type = 0; type < Anim::ANIM_EVENT_TYPE_COUNT; ++type)
        EXPECT_EQ(Anim::AnimEventTypeFromName(Anim::AnimEventTypeName(type)), type);
    EXPECT_EQ(Anim::AnimEventTypeFromName("camera_shake"), 0);
}

TEST(AnimEventSender, ListenersHearTheirChannelsInListOrder)
{
    CSender sender;
    CRecorder logic, audio, graphics, every;
    sender.AddListener(&logic, 1);
    // A null listener is not stored: five calls leave four entries.
    sender.AddListener(nullptr, 7);
    sender.AddListener(&audio, 2);
    sender.AddListener(&graphics, 4);
    sender.AddListener(&every, 7);
    ASSERT_EQ(sender.GetListenerCount(), 4u);

    // Longer than an event's text field holds: 63 of the 80 characters arrive. The null second
    // text passed below arrives as an empty string.
    const std::string longText(80, 'p');
    sender.SendEvent(Anim::AnimEventChannelFromName("ALL"), 8, "Upper", "Attack", longText.c_str(), nullptr);
    ASSERT_EQ(logic.events.size(), 1u);
    ASSERT_EQ(audio.events.size(), 1u);
    // The event's channel 3 shares no bit with mask 4, while masks 1, 2 and 7 each share at least
    // one.
    EXPECT_TRUE(graphics.events.empty());
    ASSERT_EQ(every.events.size(), 1u);
    EXPECT_EQ(std::string(logic.events[0].params), std::string(63, 'p'));
    EXPECT_STREQ(logic.events[0].params2, "");
    EXPECT_STREQ(logic.events[0].layer, "Upper");
    EXPECT_STREQ(logic.events[0].state, "Attack");
    EXPECT_EQ(logic.events[0].type, 8);
    EXPECT_EQ(logic.events[0].channel, 3);

    // Channel 0 has no bits, so not even the listener with mask 7 hears it.
    sender.SendEvent(0, 8, "", "", "nobody", "");
    sender.SendEvent(4, 8, "", "", "seen", "");
    EXPECT_EQ(graphics.Take(), Names{"seen"});
    // This recorder was not emptied after the first event, so it still holds that one too.
    EXPECT_EQ(every.Take(), (Names{std::string(63, 'p'), "seen"}));

    // Removal moves the last entry into the gap.
    sender.RemoveListener(&logic);
    ASSERT_EQ(sender.GetListenerCount(), 3u);
    // The list was logic, audio, graphics, every; the last entry takes slot 0 and the others stay.
    // Dispatch order therefore changes after a removal.
    EXPECT_EQ(sender.GetListener(0).first, &every);
    EXPECT_EQ(sender.GetListener(1).first, &audio);
    // Removing a listener that is not in the list changes nothing.
    sender.RemoveListener(&logic);
    EXPECT_EQ(sender.GetListenerCount(), 3u);

    // Added twice: heard twice. A listener added during a dispatch waits for the next event.
    CRecorder late;
    sender.AddListener(&audio, 2);
    audio.events.clear();
    // Audio is in the list twice, so this runs twice in one dispatch and the list grows from 4 to
    // 6 entries while it is being walked.
    audio.onEvent = [&] {
        if (sender.GetListenerCount() < 8)
            sender.AddListener(&late, 2);
    };
    sender.SendEvent(2, 1, "", "", "a", "");
    EXPECT_EQ(audio.events.size(), 2u);
    EXPECT_TRUE(late.events.empty());
}

// Supplies one 31-frame clip, a layer and a state to name in events, and a recorder. Each test
// connects the recorder to its own sender.
class AnimEvents : public AnimFixture {
protected:
    void SetUp() override
    {
        AnimFixture::SetUp();
        // 31 frames at one frame per second: steps count in frames.
        const Bytes clip = Compile("frames 31\nfps 1\nbone\npos 0 0 0 0\n");
        ASSERT_FALSE(clip.empty());
        PackClips({{"Anims/Clip.anim", clip}});
        // These two names are what fired events must carry when the layer and state are passed to
        // FireEvents.
        std::strcpy(layer.name, "Legs");
        std::strcpy(state.name, "Walk");
    }
    // A single node definition playing the clip with the events.
    std::unique_ptr<Anim::CAnimNodeDef> Define(const std::string& playMode, const std::string& events)
    {
        const std::string text = "*TYPE \"SINGLE\" *ANIM \"Anims/Clip.anim\" *PLAY_MODE \"" + playMode +
                                 "\" *EVENTS {\n" + events + "}\n";
        return std::unique_ptr<Anim::CAnimNodeDef>(Anim::CreateAnimNodeDef(&graph, DefTest::Parse(text), "", counter));
    }
    // Advances the node and fires; gives the PARAMS that arrived.
    Names Step(Anim::CAnimNode& node, float frames, CSender& sender)
    {
        // The order matters: FireEvents covers the move just made by Advance. Taking the record
        // afterwards leaves each step compared on its own.
        node.Advance(Frames(frames));
        node.FireEvents(&sender, &layer, &state);
        return recorder.Take();
    }

    std::int32_t counter = 0;
    Anim::SAnimLayerDef layer;
    Anim::SAnimStateDef state;
    CRecorder recorder;
};

TEST_F(AnimEvents, FiringTableAcrossForwardBackwardAndWrappedSteps)
{
    // Frame 40 lies beyond the clip's last frame, 30, and shows how such an event behaves when a
    // step wraps or is clamped.
    const std::string events = Event(0) + Event(1) + Event(2) + Event(5) + Event(9) + Event(28) + Event(29) +
                               Event(30) + Event(40);
    auto loop = Define("LOOP", events);
    auto reverse = Define("LOOP_REVERSE", events);
    auto once = Define("ONE_TIME", events);
    ASSERT_TRUE(loop && reverse && once);
    CSender sender;
    sender.AddListener(&recorder, 1);

    std::unique_ptr<Anim::CAnimNode> forward(Anim::CreateAnimNode(loop.get(), nullptr));
    ASSERT_NE(forward, nullptr);
    // A new node has not moved: nothing, not even frame 0.
    forward->FireEvents(&sender, &layer, &state);
    EXPECT_TRUE(recorder.Take().empty());
    // The start of a step is excluded and its end included: 0 -> 5 leaves out f0 and sends f5.
    // Consecutive steps thus never send a boundary event twice.
    EXPECT_EQ(Step(*forward, 5.0f, sender), (Names{"f1", "f2", "f5"}));
    EXPECT_EQ(Step(*forward, 4.0f, sender), (Names{"f9"}));                         // 5 -> 9
    EXPECT_EQ(Step(*forward, 19.0f, sender), (Names{"f28"}));                       // 9 -> 28
    // 28 + 4 is 32, which wraps at 30 to 2. Events after 28 or up to 2 fire, so f40 does as well,
    // and they come in the order of the definition, not of play.
    EXPECT_EQ(Step(*forward, 4.0f, sender), (Names{"f0", "f1", "f2", "f29", "f30", "f40"})); // 28 -> 2, wrapped
    EXPECT_EQ(Step(*forward, 0.000001f, sender), Names{});                          // too small to count
    // However many passes one step covers, each event fires once.
    EXPECT_EQ(Step(*forward, 95.0f, sender).size(), 9u);

    std::unique_ptr<Anim::CAnimNode> backward(Anim::CreateAnimNode(reverse.get(), nullptr));
    ASSERT_NE(backward, nullptr);
    // Going back 21 from 0 lands on 9. The start is excluded here too, so f0 stays silent, and the
    // end is included, so f9 fires.
    EXPECT_EQ(Step(*backward, 21.0f, sender), (Names{"f9", "f28", "f29", "f30", "f40"})); // 0 -> 9, wrapped back
    EXPECT_EQ(Step(*backward, 4.0f, sender), (Names{"f5"}));                       // 9 -> 5

    std::unique_ptr<Anim::CAnimNode> oneTime(Anim::CreateAnimNode(once.get(), nullptr));
    ASSERT_NE(oneTime, nullptr);
    EXPECT_EQ(Step(*oneTime, 29.0f, sender), (Names{"f1", "f2", "f5", "f9", "f28", "f29"}));
    // 29 + 10 would be 39 but stops at 30, so only what lies after 29 and up to 30 fires.
    EXPECT_EQ(Step(*oneTime, 10.0f, sender), (Names{"f30"})); // clamped to the end; 40 never fires
    EXPECT_EQ(oneTime->IsFinished(), 1);
    // The node already stands at its end; without a move, f30 is not repeated.
    EXPECT_EQ(Step(*oneTime, 10.0f, sender), Names{});
}

TEST_F(AnimEvents, EventsCarryTheirFieldsAndTheNamesOfLayerAndState)
{
    auto definition = Define("LOOP", "{ *GROUP \"GRAPHICS\" *TYPE \"PLAY_SOUND\" *FRAME 3 *PARAMS \"Step\" "
                                     "*PARAMS2 \"Left\" }\n"
                                     "{ *GROUP \"GRAPHICS\" *TYPE \"NO_SUCH\" *FRAME 3 }\n"
                                     "{ *GROUP \"VISUALS\" *TYPE \"PLAY_SOUND\" *FRAME 3 *PARAMS \"Lost\" }\n");
    ASSERT_NE(definition, nullptr);
    auto* single = static_cast<Anim::CSingleAnimNodeDef*>(definition.get());
    // Unknown names do not drop an event: NO_SUCH is kept with type 0 and VISUALS with channel 0.
    ASSERT_EQ(single->GetEvents().size(), 3u);
    EXPECT_EQ(single->GetEvents()[1].index, 1);
    EXPECT_EQ(single->GetEvents()[1].type, 0);
    EXPECT_EQ(single->GetEvents()[2].channel, 0);
    EXPECT_TRUE(definition->HasEventType(Anim::ANIM_EVENT_PLAY_SOUND));
    EXPECT_FALSE(definition->HasEventType(Anim::ANIM_EVENT_SHOOT));
    std::vector<std::string> params;
    definition->CollectEventParams(Anim::ANIM_EVENT_PLAY_SOUND, params);
    // Collecting goes by type alone, so "Lost" is listed although its channel 0 keeps it from
    // reaching a listener.
    EXPECT_EQ(params, (Names{"Step", "Lost"}));

    CSender sender;
    sender.AddListener(&recorder, 7);
    std::unique_ptr<Anim::CAnimNode> node(Anim::CreateAnimNode(definition.get(), nullptr));
    node->Advance(Frames(4.0f));
    node->FireEvents(&sender, &layer, &state);
    // Frame 3 holds three events, but the one on channel 0 shares no bit with mask 7.
    ASSERT_EQ(recorder.events.size(), 2u);
    const Anim::SAnimEvent& event = recorder.events[0];
    EXPECT_EQ(event.channel, 4);
    EXPECT_EQ(event.type, Anim::ANIM_EVENT_PLAY_SOUND);
    EXPECT_STREQ(event.params, "Step");
    EXPECT_STREQ(event.params2, "Left");
    EXPECT_STREQ(event.layer, "Legs");
    EXPECT_STREQ(event.state, "Walk");
    EXPECT_EQ(recorder.events[1].type, 0);
    recorder.events.clear();
    node->Advance(Frames(4.0f));
    node->FireEvents(&sender, nullptr, nullptr);
    EXPECT_TRUE(recorder.events.empty());
    // 8 + 26 is 34, which wraps to 4 and passes frame 3 again. With no layer or state given, the
    // names arrive empty.
    node->Advance(Frames(26.0f));
    node->FireEvents(&sender, nullptr, nullptr);
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_STREQ(recorder.events[0].layer, "");
}

TEST_F(AnimEvents, SendOnceHoldsPerSenderAcrossNodes)
{
    auto definition = Define("LOOP", Event(2, "*SEND_ONCE 1") + Event(3));
    ASSERT_NE(definition, nullptr);
    // Both senders feed the same recorder, so a difference in what arrives comes from the sender's
    // own memory.
    CSender first, second;
    first.AddListener(&recorder, 1);
    second.AddListener(&recorder, 1);
    for (int entry = 0; entry < 2; ++entry) {
        // The state entered again makes a new node from the same definition.
        std::unique_ptr<Anim::CAnimNode> node(Anim::CreateAnimNode(definition.get(), nullptr));
        // The second node is new, yet f2 stays silent because this sender has already sent it.
        EXPECT_EQ(Step(*node, 4.0f, first), entry == 0 ? (Names{"f2", "f3"}) : (Names{"f3"}));
        EXPECT_EQ(Step(*node, 29.0f, first), (Names{"f3"})); // 4 -> 3, wrapped
    }
    std::unique_ptr<Anim::CAnimNode> node(Anim::CreateAnimNode(definition.get(), nullptr));
    EXPECT_EQ(Step(*node, 4.0f, second), (Names{"f2", "f3"}));
    EXPECT_TRUE(first.HasSentOnce(0, 0));
    // The second argument is the event's place in the definition: f3 was sent repeatedly, but
    // without SEND_ONCE it is not remembered.
    EXPECT_FALSE(first.HasSentOnce(0, 1));
    EXPECT_FALSE(first.HasSentOnce(1, 0));
}
