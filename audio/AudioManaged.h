#pragma once
// Base of every object that belongs to the audio manager: it only remembers
// which manager that is.

class CAudioManager;

namespace Audio {

class IAudioManaged {
public:
    explicit IAudioManaged(CAudioManager* manager) : manager(manager) {}
    virtual ~IAudioManaged() = default;
    IAudioManaged(const IAudioManaged&) = delete;
    IAudioManaged& operator=(const IAudioManaged&) = delete;

    CAudioManager* GetManager() const { return manager; }

protected:
    CAudioManager* manager; // not owned
};

} // namespace Audio
