#include "game/world/ClientWorldStandins.h"
#include "game/world/StandinRecord.h"

#include "game/session/Snapshot.h"

#include <algorithm>

std::vector<std::string>& ClientWorldStandinLog()
{
    static std::vector<std::string> log;
    return log;
}

namespace {

void Log(const char* entry)
{
    AppendStandinRecord(ClientWorldStandinLog(), entry);
}

} // namespace

void SRunMapState::Init(std::uint8_t type)
{
    *this = SRunMapState();
    runType = type;
    rows = kRows;
    switch (type) {
    case 0:
    case 1: columns = 7; break;
    case 3: columns = 5; break;
    case 4: columns = 6; break;
    default: columns = 10; break;
    }
}

bool CDungeonMasterClient::Init(const SRunMapState& state, CArchetypeManager*)
{
    TakeState(state);
    return true;
}

void CDungeonMasterClient::UpdateData(const SRunMapState& state)
{
    TakeState(state);
}

void CDungeonMasterClient::TakeState(const SRunMapState& state)
{
    data = state;
    nodes.resize(std::min(state.GetNodeCount(), SRunMapState::kMaxNodes));
    for (std::size_t i = 0; i < nodes.size(); ++i)
        nodes[i].challengeIndex = state.challenge[i];
}

void CDungeonMasterClient::SetShown(bool on)
{
    if (on)
        ++shows;
    shown = on;
    Log(on ? "RunMap.SetShown 1" : "RunMap.SetShown 0");
}

void CDungeonMasterClient::HideLevelInfo()
{
    ++levelInfoHides;
    Log("RunMap.HideLevelInfo");
}

const SRunMapClientNode* CDungeonMasterClient::GetNode(std::uint32_t index) const
{
    return index < nodes.size() ? &nodes[index] : nullptr;
}

void CDungeonMasterClient::Update(float)
{
    Log("RunMap.Update");
}

void CDungeonMasterClient::Interpolate(float, float)
{
    Log("RunMap.Interpolate");
}

void CDungeonMasterClient::Render()
{
    Log("RunMap.Render");
}

void CDungeonMasterClient::Reset()
{
    Log("RunMap.Reset");
}

void CDungeonMasterClient::ApplyRunInfo(const CSnapshot&)
{
    Log("RunMap.ApplyRunInfo");
}

void CRecordingClientWorldClient::HandleDialogAction(std::int32_t optionIndex, std::int32_t nodeIndex)
{
    AppendStandinRecord(calls, "HandleDialogAction " + std::to_string(optionIndex) + " " + std::to_string(nodeIndex));
}

void CRecordingClientWorldClient::HandleDialogAction(std::int32_t param1, std::int32_t param2, std::int32_t param3)
{
    AppendStandinRecord(calls, "HandleDialogAction " + std::to_string(param1) + " " + std::to_string(param2) + " " +
                    std::to_string(param3));
}

void CRecordingClientWorldClient::SendMapNodeChoice(std::uint8_t node)
{
    AppendStandinRecord(calls, "SendMapNodeChoice " + std::to_string(node));
}

void CRecordingClientWorldClient::SendGoToMapNode(std::uint8_t node)
{
    AppendStandinRecord(calls, "SendGoToMapNode " + std::to_string(node));
}

void CRecordingAnnouncerGUI::Announce(const std::u16string& text, const CColor& colour)
{
    announcements.push_back({text, colour});
}

void CRecordingClientWorldServices::BlendEnvironmentToTemplate(std::uint32_t index, float seconds)
{
    AppendStandinRecord(calls, "Blend " + std::to_string(index) + " " + std::to_string(seconds));
}

void CRecordingClientWorldServices::SetListenerPosition(const CVector3& position)
{
    listenerPosition = position;
    ++listenerUpdates;
}

bool CRecordingClientWorldServices::HasGUIFile(const char* path) const
{
    return path && std::find(missingGUIs.begin(), missingGUIs.end(), path) == missingGUIs.end();
}

std::unique_ptr<IClientWorldGUI> CRecordingClientWorldServices::LoadGUI(const char* path)
{
    if (!HasGUIFile(path))
        return nullptr;
    auto gui = std::make_unique<CRecordingAnnouncerGUI>(path, announcersAreAnnouncers);
    loaded.push_back(gui.get());
    return gui;
}

std::u16string CRecordingClientWorldServices::GetLocalisedText(const char* key) const
{
    const std::string wanted = key ? key : "";
    for (const auto& [name, text] : texts) {
        if (name == wanted)
            return text;
    }
    return std::u16string(wanted.begin(), wanted.end());
}

void CRecordingClientWorldServices::AddGUIListener(GUI::IGUIEventListener*)
{
    ++guiListeners;
}

void CRecordingClientWorldServices::RemoveGUIListener(GUI::IGUIEventListener*)
{
    --guiListeners;
}

void CRecordingClientWorldServices::AddInputReceiver(IInputReceiver*)
{
    ++inputReceivers;
}

void CRecordingClientWorldServices::RemoveInputReceiver(IInputReceiver*)
{
    --inputReceivers;
}
