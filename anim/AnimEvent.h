#pragma once
// Timed animation events: what a clip's node holds, what a listener receives,
// and the sender that hands events to the listeners of the matching channels.

#include "core/defs/DefNode.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Anim {

enum EAnimEventChannel : std::uint32_t {
    ANIM_CHANNEL_NONE = 0,
    ANIM_CHANNEL_LOGIC = 1,
    ANIM_CHANNEL_AUDIO = 2,
    ANIM_CHANNEL_GRAPHICS = 4,
};

// "GROUP" names; "ALL" is LOGIC and AUDIO only. Anything else gives 0.
std::int32_t AnimEventChannelFromName(const char* name);

enum EAnimEventType : std::int32_t {
    ANIM_EVENT_NONE = 0,
    ANIM_EVENT_END_ANIM,
    ANIM_EVENT_TRANSITION,
    ANIM_EVENT_USER_DEF,
    ANIM_EVENT_STEP_LEFT,
    ANIM_EVENT_STEP_RIGHT,
    ANIM_EVENT_METAL1,
    ANIM_EVENT_METAL2,
    ANIM_EVENT_ATTACK,
    ANIM_EVENT_SHOOT,
    ANIM_EVENT_PREDICTED_SHOOT,
    ANIM_EVENT_SHOOT_CANNON,
    ANIM_EVENT_PARABOLIC_SHOOT,
    ANIM_EVENT_PARABOLIC_SHOOT_CANNON,
    ANIM_EVENT_PUSH,
    ANIM_EVENT_BUFF_DAMAGE,
    ANIM_EVENT_BUFF_SPEED,
    ANIM_EVENT_BUFF_THORNS,
    ANIM_EVENT_SPECIAL_PROJ_RAIN,
    ANIM_EVENT_SPECIAL_KAMIKAZE,
    ANIM_EVENT_PARTICLE_INSTANCE,
    ANIM_EVENT_CAST_ABILITY,
    ANIM_EVENT_SPECIAL_STATE,
    ANIM_EVENT_SHOW_ADDITIONAL_MODEL,
    ANIM_EVENT_HIDE_ADDITIONAL_MODEL,
    ANIM_EVENT_ATTACH_ADDITIONAL_MODEL,
    ANIM_EVENT_DETTACH_ADDITIONAL_MODEL,
    ANIM_EVENT_ATTACH_PARTICLE,
    ANIM_EVENT_DETTACH_PARTICLE,
    ANIM_EVENT_DISSOLVE_MODEL,
    ANIM_EVENT_APPEAR_MODEL,
    ANIM_EVENT_SPAWN_ENTITY,
    ANIM_EVENT_CREATE_ENTITY,
    ANIM_EVENT_CREATE_ENTITY_FROM_ARCHETYPE_SET,
    ANIM_EVENT_PLAY_SOUND,
    ANIM_EVENT_CAMERA_SHAKE,
    ANIM_EVENT_TYPE_COUNT,
};
static_assert(ANIM_EVENT_TYPE_COUNT == 36);

// The "TYPE" name of a value; "" outside the table.
const char* AnimEventTypeName(std::int32_t type);
// 0 for a null, missing or unknown name.
std::int32_t AnimEventTypeFromName(const char* name);

// One event of a single node's clip.
struct SAnimEventDef {
    std::int32_t index = 0; // in the node's list
    std::int32_t channel = 0;
    std::int32_t type = 0;
    char params[64] = {};
    char params2[64] = {};
    std::uint32_t frame = 0;
    bool sendOnce = false;
};

// Reads the unnamed children of an "EVENTS" block, in order.
void ReadAnimEventDefs(const DefinitionBlock::CDefNodeRef& eventsBlock, std::vector<SAnimEventDef>& events);
void CollectEventParams(const std::vector<SAnimEventDef>& events, std::int32_t type, std::vector<std::string>& names);
bool HasEventType(const std::vector<SAnimEventDef>& events, std::int32_t type);

// What a listener receives.
struct SAnimEvent {
    std::int32_t channel = 0;
    std::int32_t type = 0;
    char params[64] = {};
    char params2[64] = {};
    char layer[64] = {};
    char state[64] = {};
};

class IAnimEventListener {
public:
    virtual void OnAnimEvent(const SAnimEvent& event) = 0;

protected:
    ~IAnimEventListener() = default;
};

// Base of the objects that play graphs. Listeners are not owned and must not
// change the list from inside OnAnimEvent.
class IAnimEventSender {
public:
    IAnimEventSender() = default;
    IAnimEventSender(const IAnimEventSender&) = delete;
    IAnimEventSender& operator=(const IAnimEventSender&) = delete;
    virtual ~IAnimEventSender() = default;

    // A null listener is ignored; one added twice hears each event twice.
    void AddListener(IAnimEventListener* listener, std::uint32_t mask);
    // The first entry of the listener; the last entry takes its place.
    void RemoveListener(IAnimEventListener* listener);
    // To every listener whose mask shares a bit with the channel.
    void SendEvent(std::int32_t channel, std::int32_t type, const char* layer, const char* state, const char* params,
                   const char* params2);

    bool HasSentOnce(std::int32_t nodeIndex, std::int32_t eventIndex) const;
    void MarkSentOnce(std::int32_t nodeIndex, std::int32_t eventIndex);

    std::size_t GetListenerCount() const { return listeners.size(); }
    const std::pair<IAnimEventListener*, std::uint32_t>& GetListener(std::size_t index) const { return listeners[index]; }

private:
    std::vector<std::pair<IAnimEventListener*, std::uint32_t>> listeners;
    // (node index, event index) of the SEND_ONCE events already sent.
    std::set<std::pair<std::int32_t, std::int32_t>> sentOnce;
};

} // namespace Anim
