/*
 * Lets the client world run without a real session or engine: questions are answered from fields a
 * test sets, and requests are kept as text, counters or last values. Text records go to the calls
 * list of the object that was asked, so the order is known within the client or within the
 * services, but not between the two.
 */
#include "game/world/ClientWorldStandins.h"
#include "game/world/StandinRecord.h"

#include "game/session/Snapshot.h"

#include <algorithm>
#include <cstdio>

std::vector<std::string>& ClientWorldStandinLog()
{
    static std::vector<std::string> log;
    return log;
}

void CRecordingClientWorldClient::HandleDialogAction(std::int32_t optionIndex, std::int32_t nodeIndex)
{
    AppendStandinRecord(calls, "HandleDialogAction " + std::to_string(optionIndex) + " " + std::to_string(nodeIndex));
}

void CRecordingClientWorldClient::HandleDialogAction(std::int32_t param1, std::int32_t param2, std::int32_t param3)
{
    // The overloads share one record name and differ by their number count: "HandleDialogAction 1
    // 2" against "HandleDialogAction 1 2 3".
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
    // std::to_string writes a float with six decimals, so template 2 over 1.5 seconds is recorded
    // as "Blend 2 1.500000".
    AppendStandinRecord(calls, "Blend " + std::to_string(index) + " " + std::to_string(seconds));
}

void CRecordingClientWorldServices::SetListenerPosition(const CVector3& position)
{
    listenerPosition = position;
    ++listenerUpdates;
}

bool CRecordingClientWorldServices::HasGUIFile(const char* path) const
{
    // A null path counts as missing. Other paths are compared whole and case-sensitively.
    return path && std::find(missingGUIs.begin(), missingGUIs.end(), path) == missingGUIs.end();
}

std::unique_ptr<IClientWorldGUI> CRecordingClientWorldServices::LoadGUI(const char* path)
{
    if (!HasGUIFile(path))
        return nullptr;
    auto gui = std::make_unique<CRecordingAnnouncerGUI>(path, announcersAreAnnouncers);
    // Ownership goes to the caller; this plain pointer only lets a test look at the GUI.
    loaded.push_back(gui.get());
    return gui;
}

std::u16string CRecordingClientWorldServices::GetLocalisedText(const char* key) const
{
    const std::string wanted = key ? key : "";
    // With duplicate keys the first entry wins.
    for (const auto& [name, text] : texts) {
        if (name == wanted)
            return text;
    }
    return std::u16string(wanted.begin(), wanted.end());
}

void CRecordingClientWorldServices::AddGUIListener(GUI::IGUIEventListener*)
{
    // The listener is not kept, so no event reaches it from here; matched adds and removes bring
    // the count back to zero.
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
