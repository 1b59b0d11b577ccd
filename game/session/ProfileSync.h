#pragma once
// The client's hand on the profile during a game: an autosave request every
// 30 seconds of play, the gold and medals of each applied snapshot, and the
// server's save command.

#include <cstddef>
#include <cstdint>

class CPlayerProfile;
class CSnapshot;

class CProfileSync {
public:
    static constexpr float kAutosaveSeconds = 30.0f;
    static constexpr std::uint16_t kSaveCommand = 32;

    // profile: not owned; null is the global profile at each call.
    explicit CProfileSync(CPlayerProfile* profile = nullptr) : profile(profile) {}

    bool Init() { return true; }
    void Reset() {}
    // Each client step of play (not paused).
    void Update(float dt);
    // After every applied snapshot; asks for no save.
    void OnProfileUpdate(const CSnapshot& snapshot);
    void OnOnlineCommand(std::uint16_t commandId, const std::uint8_t* payload, std::size_t size);

    float GetTimer() const { return sinceSave; }

private:
    CPlayerProfile* Profile() const;

    CPlayerProfile* profile;
    float sinceSave = 0.0f;
};
