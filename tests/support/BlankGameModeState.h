#pragma once
// A state for every id a test does not look at: it loads, draws nothing and
// answers its id, so that a mode can be built around the one screen tested.

#include "net/GameMode.h"

#include <cstdint>

namespace TestSupport {

class CBlankGameModeState final : public IGameModeState {
public:
    CBlankGameModeState(IGameMode* mode, std::int32_t id) : IGameModeState(mode), id(id) {}
    ~CBlankGameModeState() override { Unload(); }

    void Render() override {}
    std::int32_t GetStateId() const override { return id; }

private:
    std::int32_t id;
};

} // namespace TestSupport
