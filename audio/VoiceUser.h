#pragma once
// Whatever holds one of the audio manager's voice slots.

#include <cstdint>

namespace Audio {

class IVoiceUser {
public:
    // The manager takes the slot away (a request of higher priority needs it):
    // the user forgets its slot and touches it no more. Called before the
    // voice is destroyed.
    virtual void OnVoiceLost(std::int32_t slot) = 0;

protected:
    ~IVoiceUser() = default;
};

} // namespace Audio
