#pragma once
// A quest of a level, held by the server's quest manager. Its kind and state
// go to the clients in the snapshot header.

#include "game/world/WorldEvent.h"

#include <cstdint>

class IQuest {
public:
    static constexpr std::uint8_t kStateRunning = 1;
    // While a quest of this kind is current, every entity counts as in the
    // active zone: its enemies come from anywhere in the level.
    static constexpr std::uint8_t kKindWholeLevel = 3;

    virtual ~IQuest() = default;

    bool IsRunning() const { return GetState() == kStateRunning; }
    // Not 0: 0 is what the header says without a quest.
    virtual std::uint8_t GetKind() const = 0;
    virtual std::uint8_t GetState() const = 0;
    virtual void Update(float dt) = 0;
    // Ends the quest where it stands; it is not running afterwards.
    virtual void Stop() = 0;
    // The world events the manager hears, passed on.
    virtual void OnWorldEvent(const SWorldEvent&) {}
};
