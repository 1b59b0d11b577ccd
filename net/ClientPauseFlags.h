#pragma once
// The client's pause flags and the local server's send limit. The server
// thread of a local game learns both through its command ring, once it runs
// and is ready.

#include <cstdint>

class IClientServices;

class CClientPauseFlags {
public:
    // 1 the pause menu, 2 while the Steam overlay is open, 4 the debug pause.
    static constexpr std::uint32_t kMenu = 1;
    static constexpr std::uint32_t kOverlay = 2;
    static constexpr std::uint32_t kDebug = 4;
    // Events of the local server's command ring.
    static constexpr std::uint32_t kServerEventPauseFlags = 4;
    static constexpr std::uint32_t kServerEventSendLimit = 5;

    bool IsPaused() const { return flags != 0; }
    std::uint32_t Get() const { return flags; }
    // Kept here only: the server hears of them with the next posted change.
    void Set(std::uint32_t flag) { flags |= flag; }
    void Clear(std::uint32_t flag) { flags &= ~flag; }
    // No flag, without a word to the server (the link has ended).
    void Reset() { flags = 0; }

    // The pause menu's flag, posted with the others.
    void SetMenu(IClientServices& services);
    // Every flag cleared, and posted.
    void ClearAll(IClientServices& services);

    // The per-client send limit in KB/s (0 unlimited).
    void SetSendLimit(IClientServices& services, std::uint32_t kilobytesPerSecond);
    std::uint32_t GetSendLimit() const { return sendLimit; }

private:
    void Post(IClientServices& services) const;

    std::uint32_t flags = 0;
    std::uint32_t sendLimit = 10;
};
