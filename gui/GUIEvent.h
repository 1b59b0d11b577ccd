#pragma once
// What controls tell the rest of the program: an event record built on the
// stack and handed to every registered listener. There is no routing; each
// listener decides by sender and type whether an event is meant for it.

#include "core/defs/ParamMap.h"

#include <cstdint>

namespace GUI {

class CControl;

enum EGUIEventType : std::int32_t {
    GUI_EVENT_ACTIVATE = 0,
    GUI_EVENT_LIST_ACCEPT = 1,
    GUI_EVENT_WINDOW_CANCEL = 3,
    GUI_EVENT_WINDOW_ACCEPT = 4,
    GUI_EVENT_WINDOW_X = 5,
    GUI_EVENT_WINDOW_Y = 6,
    GUI_EVENT_WINDOW_RIGHT_SHOULDER = 7,
    GUI_EVENT_BUTTON_HOVER = 8,
    GUI_EVENT_SLOT_MOVE = 10,
    GUI_EVENT_SLOT_DROP = 11,
    GUI_EVENT_SLOT_USE = 12,
    GUI_EVENT_WEAPON_ACCEPT = 13,
    GUI_EVENT_SECONDARY_PRESS = 14,
    GUI_EVENT_SHOW_TOOLTIP = 15,
    GUI_EVENT_HIDE_BUFF_TOOLTIP = 16,
    GUI_EVENT_PAD_SELECTION_MOVED = 18,
    GUI_EVENT_SLOT_PICKED = 19,
    GUI_EVENT_PAD_SELECTION_RESET = 20,
    GUI_EVENT_SELECTOR_CHANGED = 21,
    GUI_EVENT_VOLUME_CHANGED = 22,
};

// Listeners must not keep a pointer to it: it lives on the sender's stack.
struct SGUIEvent {
    // The parameters are copied; null gives an empty map.
    SGUIEvent(CControl* sender, std::int32_t type, std::int32_t value, const CParamMap* params = nullptr)
        : type(type), sender(sender), value(value)
    {
        if (params)
            this->params = *params;
    }

    std::int32_t GetType() const { return type; }
    CControl* GetSender() const { return sender; }
    std::int32_t GetValue() const { return value; }
    const CParamMap& GetParams() const { return params; }

    std::int32_t type;
    CControl* sender;
    std::int32_t value;
    CParamMap params;
};

class IGUIEventListener {
public:
    virtual ~IGUIEventListener() = default;
    virtual void OnGUIEvent(const SGUIEvent& event) = 0;
};

} // namespace GUI
