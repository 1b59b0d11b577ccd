#pragma once
// A Steam callback bound to a member function: registered on construction
// (before the API starts, as the game's static objects do), unregistered on
// destruction. Without a running Steam it never fires.

#include "platform/steam/SteamApi.h"

#include <cstdint>

constexpr int kGameOverlayActivatedCallback = 331;

struct SGameOverlayActivated {
    std::uint8_t active = 0;
};

template <class TOwner, class TData, int TCallbackId>
class CSteamCallback : public Platform::Steam::CCallbackBase {
public:
    using Handler = void (TOwner::*)(const TData* data);

    CSteamCallback(TOwner* owner, Handler handler) : owner(owner), handler(handler)
    {
        Platform::Steam::RegisterCallback(this, TCallbackId);
    }
    ~CSteamCallback() override { Platform::Steam::UnregisterCallback(this); }
    CSteamCallback(const CSteamCallback&) = delete;
    CSteamCallback& operator=(const CSteamCallback&) = delete;

    void Run(const void* data) override { (owner->*handler)(static_cast<const TData*>(data)); }
    int GetCallbackSizeBytes() const override { return static_cast<int>(sizeof(TData)); }

private:
    TOwner* owner;
    Handler handler;
};
