#pragma once
// A window for tests and fuzz targets that have none to show: the device
// needs none. Header-only, so that fuzz targets can share it.

#include "engine/device/DisplaySettings.h"

#include <cstdint>

namespace TestSupport {

class CHeadlessWindow final : public Engine::IWindow {
public:
    bool SetMode(std::uint32_t, std::uint32_t, bool) override { return true; }
    void UpdateCursorClip() override {}
    void ReleaseCursor() override {}
    void* GetHandle() const override { return nullptr; }
};

} // namespace TestSupport
