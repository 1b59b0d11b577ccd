#pragma once
// The game client as the client world and its components reach it; the
// client in net/ implements it.

#include <cstdint>

class IClient {
public:
    virtual ~IClient() = default;

    virtual std::uint8_t GetLocalPlayerIndex() const = 0;
    // Any client pause flag set.
    virtual bool IsPaused() const = 0;
    // In the run-map state.
    virtual bool IsInGame() const = 0;
    // The console's input line is open.
    virtual bool IsConsoleTyping() const = 0;
    virtual bool IsColorBlindMode() const = 0;
    // The player aims with the mouse rather than a pad.
    virtual bool IsMouseAiming() const { return false; }
    virtual void FinishLevelLoad() = 0;
    virtual void FinishLevelLoadAlt() = 0;
    // A challenge option chosen at a run-map node.
    virtual void HandleDialogAction(std::int32_t optionIndex, std::int32_t nodeIndex) = 0;
};
