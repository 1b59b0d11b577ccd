// The run map's screen from any run state the client's flows let through and
// any player entries: byte 0 the columns (0 to 16), byte 1 the run type,
// bytes 2-5 the seed, byte 6 the current node, then 48 node-state bytes (bit
// 0 open, bit 1 done) and 48 challenge bytes; the rest is a list of steps:
// a player entry (slot, node, mask, team), a slot leaving, a marker update,
// a screen update, a pad event, a new state. On the shipped layouts over
// the recording device.
// Checked: every marker's nodes are no node or a node of the map, and the
// screen holds one button per unlocked node.
#include "fuzz/RecordingRasterizer.h"
#include "game/runmap/DungeonMasterClient.h"
#include "gui/GUIManager.h"
#include "platform/gfx/RecordingDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

std::uint8_t Byte(const std::uint8_t* data, std::size_t size, std::size_t at) { return at < size ? data[at] : 0; }

constexpr std::size_t kHead = 7 + 2 * SRunMapState::kMaxNodes;

SRunMapState ReadState(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    SRunMapState state;
    state.Init(Byte(data, size, at + 1));
    state.columns = Byte(data, size, at) % 17;
    state.rows = SRunMapState::kRows;
    state.seed = static_cast<std::uint32_t>(Byte(data, size, at + 2)) |
                 static_cast<std::uint32_t>(Byte(data, size, at + 3)) << 8 |
                 static_cast<std::uint32_t>(Byte(data, size, at + 4)) << 16 |
                 static_cast<std::uint32_t>(Byte(data, size, at + 5)) << 24;
    state.currentNode = Byte(data, size, at + 6);
    for (std::size_t i = 0; i < SRunMapState::kMaxNodes; ++i) {
        const std::uint8_t bits = Byte(data, size, at + 7 + i);
        state.open[i] = bits & 1;
        state.done[i] = (bits >> 1) & 1;
        state.challenge[i] = Byte(data, size, at + 7 + SRunMapState::kMaxNodes + i);
    }
    return state;
}

void CheckMarkers(const CDungeonMasterClient& map)
{
    const std::size_t count = map.GetNodeCount();
    const auto valid = [count](std::uint8_t node) { return node == kNoRunMapNode || node < count; };
    for (std::int32_t slot = 0; slot < CDungeonMasterClient::kPlayerSlots; ++slot) {
        const SMapPlayerMarker& marker = map.GetMarker(slot);
        Check(valid(marker.targetNode) && valid(marker.nextNode) && valid(marker.restNode) && valid(marker.fromNode));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Engine::CRasterizer* rasterizer = FuzzSupport::StartRecordingRasterizer();
    static const bool gui = GUI::CGUIManager::Create();
    (void)rasterizer;
    (void)gui;
    CDungeonMasterClient map(nullptr);
    map.SetFullScreenOverride(Byte(data, size, 0) & 0x80 ? 1 : 0);
    map.CreateScreen(ReadState(data, size, 0), nullptr);
    std::size_t unlocked = 0;
    for (std::uint32_t i = 0; i < map.GetNodeCount(); ++i)
        unlocked += map.GetNode(i)->locked ? 0 : 1;
    Check(map.GetMapLayout() == nullptr || map.GetNodeButtons().size() == unlocked);
    std::map<std::int32_t, CSnapshot::SPlayerEntry> entries;
    for (std::size_t at = kHead; at < size && at < kHead + 4096;) {
        const std::uint8_t op = data[at++] % 6;
        switch (op) {
        case 0: {
            CSnapshot::SPlayerEntry entry;
            entry.present = true;
            const std::int32_t slot = Byte(data, size, at) % 8;
            entry.owner.mapNode = Byte(data, size, at + 1);
            entry.owner.selectedMask = Byte(data, size, at + 2);
            entry.owner.team = Byte(data, size, at + 3);
            entries[slot] = entry;
            map.SetPlayerData(entries);
            at += 4;
            break;
        }
        case 1:
            entries.erase(Byte(data, size, at++) % 8);
            map.SetPlayerData(entries);
            break;
        case 2: map.UpdateMarkers(static_cast<float>(Byte(data, size, at++)) / 60.0f); break;
        case 3: map.Update(static_cast<float>(Byte(data, size, at++)) / 60.0f); break;
        case 4: {
            SInputEvent event;
            event.Set(30 + Byte(data, size, at) % 20, 0, Byte(data, size, at + 1) % 2);
            map.OnInputEvent(event);
            at += 2;
            break;
        }
        default:
            map.ApplyState(ReadState(data, size, at));
            at += kHead;
            break;
        }
        CheckMarkers(map);
    }
    // The device keeps every call it was given: a long run would fill the memory.
    static_cast<Platform::Gfx::CRecordingDevice*>(Engine::GetRasterizer()->GetDevice())->ClearCalls();
    return 0;
}
