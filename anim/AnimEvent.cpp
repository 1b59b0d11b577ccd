/*
 * Turns the event blocks of a clip's node into SAnimEventDef entries and hands events to listeners
 * whose mask matches. Names become channel bits and type numbers through two tables, with 0 for
 * what they do not hold. SendEvent does not look at the send-once record: the caller has to ask
 * HasSentOnce before sending and call MarkSentOnce itself.
 */
#include "anim/AnimEvent.h"

#include "anim/AnimNames.h"

#include <cstring>

namespace Anim {

namespace {

struct SChannelName {
    const char* name;
    std::int32_t value;
};

// Values are bit sets: "ALL" is 1 | 2 = 3, so a listener with only the GRAPHICS bit, 4, does not
// get it.
constexpr SChannelName kChannelNames[] = {
    {"NONE", ANIM_CHANNEL_NONE},    {"DEFAULT", ANIM_CHANNEL_LOGIC},       {"LOGIC", ANIM_CHANNEL_LOGIC},
    {"AUDIO", ANIM_CHANNEL_AUDIO},  {"GRAPHICS", ANIM_CHANNEL_GRAPHICS},
    {"ALL", ANIM_CHANNEL_LOGIC | ANIM_CHANNEL_AUDIO},
};

// Indexed by EAnimEventType, so the order must follow the enum. A missing name would still compile
// and leave a null pointer at the end. Spelling counts, as "TYPE" texts are looked up here.
constexpr const char* kEventTypeNames[ANIM_EVENT_TYPE_COUNT] = {
    "EVENT_NONE",
    "END_ANIM",
    "TRANSITION",
    "USER_DEF",
    "STEP_LEFT",
    "STEP_RIGHT",
    "METAL1",
    "METAL2",
    "ATTACK",
    "SHOOT",
    "PREDICTED_SHOOT",
    "SHOOT_CANNON",
    "PARABOLIC_SHOOT",
    "PARABOLIC_SHOOT_CANNON",
    "PUSH",
    "BUFF_DAMAGE",
    "BUFF_SPEED",
    "BUFF_THORNS",
    "SPECIAL_PROJ_RAIN",
    "SPECIAL_KAMIKAZE",
    "PARTICLE_INSTANCE",
    "CAST_ABILITY",
    "SPECIAL_STATE",
    "SHOW_ADDITIONAL_MODEL",
    "HIDE_ADDITIONAL_MODEL",
    "ATTACH_ADDITIONAL_MODEL",
    "DETTACH_ADDITIONAL_MODEL",
    "ATTACH_PARTICLE",
    "DETTACH_PARTICLE",
    "DISSOLVE_MODEL",
    "APPEAR_MODEL",
    "SPAWN_ENTITY",
    "CREATE_ENTITY",
    "CREATE_ENTITY_FROM_ARCHETYPE_SET",
    "PLAY_SOUND",
    "CAMERA_SHAKE",
};

} // namespace

// The comparison is exact, case included. A result of 0 shares no bit with any mask, so SendEvent
// would deliver such an event to nobody.
std::int32_t AnimEventChannelFromName(const char* name)
{
    if (name)
        for (const SChannelName& entry : kChannelNames)
            if (std::strcmp(entry.name, name) == 0)
                return entry.value;
    return ANIM_CHANNEL_NONE;
}

const char* AnimEventTypeName(std::int32_t type)
{
    return type >= 0 && type < ANIM_EVENT_TYPE_COUNT ? kEventTypeNames[type] : "";
}

std::int32_t AnimEventTypeFromName(const char* name) { return FindAnimName(kEventTypeNames, name, ANIM_EVENT_NONE); }

// Replaces the old contents of events. A block with an unknown group or type still keeps its
// place, so index stays equal to the position in the block.
void ReadAnimEventDefs(const DefinitionBlock::CDefNodeRef& eventsBlock, std::vector<SAnimEventDef>& events)
{
    const std::uint32_t count = eventsBlock.GetChildCount();
    events.assign(count, SAnimEventDef{});
    for (std::uint32_t i = 0; i < count; ++i) {
        const DefinitionBlock::CDefNodeRef block = eventsBlock.GetChildAt(i);
        SAnimEventDef& event = events[i];
        event.index = static_cast<std::int32_t>(i);
        event.channel = AnimEventChannelFromName(block.GetString("GROUP", ""));
        event.type = AnimEventTypeFromName(block.GetString("TYPE", ""));
        CopyAnimName(event.params, block.GetString("PARAMS", ""));
        CopyAnimName(event.params2, block.GetString("PARAMS2", ""));
        event.frame = block.GetUInt("FRAME", 0);
        event.sendOnce = block.GetBool("SEND_ONCE", false);
    }
}

// Appends to names without clearing it, and keeps repeats.
void CollectEventParams(const std::vector<SAnimEventDef>& events, std::int32_t type, std::vector<std::string>& names)
{
    for (const SAnimEventDef& event : events)
        if (event.type == type)
            names.emplace_back(event.params);
}

bool HasEventType(const std::vector<SAnimEventDef>& events, std::int32_t type)
{
    for (const SAnimEventDef& event : events)
        if (event.type == type)
            return true;
    return false;
}

void IAnimEventSender::AddListener(IAnimEventListener* listener, std::uint32_t mask)
{
    if (listener)
        listeners.emplace_back(listener, mask);
}

void IAnimEventSender::RemoveListener(IAnimEventListener* listener)
{
    for (std::size_t i = 0; i < listeners.size(); ++i)
        if (listeners[i].first == listener) {
            // Fills the gap without shifting, so order can change: removing A from A, B, C leaves
            // C, B.
            listeners[i] = listeners.back();
            listeners.pop_back();
            return;
        }
}

void IAnimEventSender::SendEvent(std::int32_t channel, std::int32_t type, const char* layer, const char* state,
                                 const char* params, const char* params2)
{
    // Listeners added during the dispatch hear the next event, not this one.
    const std::size_t count = listeners.size();
    SAnimEvent event;
    event.channel = channel;
    event.type = type;
    CopyAnimName(event.params, params);
    CopyAnimName(event.params2, params2);
    CopyAnimName(event.layer, layer);
    CopyAnimName(event.state, state);
    // The size is read again on each turn so that a list that became shorter ends the loop. A
    // channel of 3 against a mask of 2 matches, and calls the listener once.
    for (std::size_t i = 0; i < count && i < listeners.size(); ++i)
        if ((listeners[i].second & static_cast<std::uint32_t>(channel)) != 0)
            listeners[i].first->OnAnimEvent(event);
}

bool IAnimEventSender::HasSentOnce(std::int32_t nodeIndex, std::int32_t eventIndex) const
{
    return sentOnce.count({nodeIndex, eventIndex}) != 0;
}

// The pair is needed because event indices start at 0 in each node. Marking twice changes nothing,
// and a mark lasts as long as the sender.
void IAnimEventSender::MarkSentOnce(std::int32_t nodeIndex, std::int32_t eventIndex)
{
    sentOnce.insert({nodeIndex, eventIndex});
}

} // namespace Anim
