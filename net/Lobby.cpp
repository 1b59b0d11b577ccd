/*
 * Converts text between UTF-8 and UTF-16, builds lobby names, chat messages and connect strings
 * from it, and answers lobby requests. Create and Join first leave any current lobby, then queue a
 * failure callback on the platform, so the user hears the result later and not inside the call. An
 * accepted invitation takes another path: it is stored as a pending join before the running game
 * is disconnected.
 */
#include "net/Lobby.h"

#include "net/StartRequests.h"
#include "net/SteamPlatform.h"
#include "platform/steam/SteamApi.h"

#include <cstdio>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Expects a code up to 0x10FFFF that is no surrogate, which Utf8ToWide checks first. For 0x1F600
// the rest after the subtraction is 0xF600, giving the pair D83D DE00.
void AppendWide(std::u16string& out, char32_t code)
{
    if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
        return;
    }
    code -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

// The lead byte tells the length and each later byte carries six bits: 0x20AC becomes E2 82 AC.
// Surrogates are not filtered here, so the caller replaces lone ones.
void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

} // namespace

std::u16string Utf8ToWide(std::string_view text)
{
    std::u16string out;
    // Enough for the whole result: no sequence yields more units than it has bytes, and four bytes
    // yield two.
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 0;
        char32_t code = 0;
        // The smallest code that needs this length. It rejects overlong forms: C0 80 decodes to 0,
        // below 0x80, and is replaced.
        char32_t lowest = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++at;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, lowest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, lowest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, lowest = 0x10000;
        } else {
            // A stray continuation byte or a lead of F8 and above costs one replacement per byte.
            out.push_back(kReplacement);
            ++at;
            continue;
        }
        std::size_t taken = 1;
        // Stops before the first byte that is no continuation, so that byte is decoded afresh: E2
        // 82 41 gives one replacement and then the letter A.
        while (taken < length && at + taken < text.size() &&
               (static_cast<unsigned char>(text[at + taken]) & 0xC0) == 0x80) {
            code = (code << 6) | (static_cast<unsigned char>(text[at + taken]) & 0x3F);
            ++taken;
        }
        // A cut sequence is replaced once and its continuation bytes with it.
        if (taken < length || code < lowest || code > 0x10FFFF || IsHighSurrogate(code) || IsLowSurrogate(code))
            out.push_back(kReplacement);
        else
            AppendWide(out, code);
        at += taken;
    }
    return out;
}

std::string WideToUtf8(std::u16string_view text)
{
    std::string out;
    // Only a starting size, since a single unit can take three bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // Undoes the split in AppendWide: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

// The result is a view into text, so the caller must keep that text alive while using it.
std::u16string_view CutWide(std::u16string_view text, std::size_t maxUnits)
{
    if (text.size() <= maxUnits)
        return text;
    std::size_t length = maxUnits;
    // Reading text[length] is in range because the text is longer than maxUnits. A cut between the
    // halves of a pair moves back one unit: two letters and a pair cut to 3 leave just the
    // letters.
    if (length > 0 && IsHighSurrogate(text[length - 1]) && IsLowSurrogate(text[length]))
        --length;
    return text.substr(0, length);
}

CLobby::~CLobby()
{
    Leave();
}

// True means only that an answer is queued; without a platform no callback follows. The user is
// looked up when the call runs, not when it is queued.
bool CLobby::QueueAnswer(void (ILobbyUser::*answer)(CLobby*))
{
    CSteamPlatform* platform = GetSteamPlatform();
    if (!platform)
        return false;
    platform->QueueCall(this, [this, answer] {
        if (user)
            (user->*answer)(this);
    });
    return true;
}

bool CLobby::Create(std::uint32_t /*maxMembers*/, const std::string& /*name*/, bool /*privateLobby*/,
                    std::int32_t /*gameMode*/)
{
    // Must come before QueueAnswer: Leave cancels the calls queued for this object and would take
    // the new answer with them.
    Leave();
    // No lobby service here: answered as Steam answers a refused creation.
    return QueueAnswer(&ILobbyUser::OnLobbyCreateFailed);
}

bool CLobby::Join(const SLobbyConnectInfo& /*entry*/)
{
    Leave();
    return QueueAnswer(&ILobbyUser::OnLobbyJoinFailed);
}

void CLobby::Leave()
{
    // The queued lambda holds a raw pointer to this lobby, so the destructor relies on this cancel
    // too.
    if (CSteamPlatform* platform = GetSteamPlatform())
        platform->CancelCalls(this);
    Clear();
}

// The user is left set, so the answer queued after a Leave still has a receiver.
void CLobby::Clear()
{
    lobby.Clear();
    owner = false;
    locked = false;
    name.clear();
    gameMode = 0;
    memberLimit = 0;
    memberNames.clear();
}

// The owner's signals travel as lobby data ("game_starting" = "1"), the
// lobby's game server record (whose IPv4 form reaches every member's
// OnLobbyServerAddress) and lobby chat. All need a lobby, which this platform
// never enters: without one nothing is sent.
void CLobby::SetGameStarting()
{
}

void CLobby::SetServerAddress(const SNetAddress&)
{
}

void CLobby::ShowInviteOverlay()
{
    // The overlay belongs to the Steam client, which does not run here.
}

void CLobby::SendChatMessage(const std::u16string&)
{
}

bool CLobby::IsFull() const
{
    // A member limit of 0 counts as no limit.
    return IsInLobby() && memberLimit > 0 && memberNames.size() >= memberLimit;
}

std::u16string CLobby::MakeDefaultName()
{
    return MakeDefaultName(Platform::Steam::GetPersonaName());
}

std::u16string CLobby::MakeDefaultName(std::string_view personaName)
{
    static const std::u16string kEnding = u"'s game";
    const std::u16string persona = Utf8ToWide(personaName);
    // Cuts the persona and not the ending, so the whole name fits the limit. The limit must be at
    // least the ending's 7 units, or the unsigned subtraction wraps.
    std::u16string result(CutWide(persona, kMaxLobbyNameChars - kEnding.size()));
    result += kEnding;
    return result;
}

std::string CLobby::MakeChatMessage(const std::u16string& text)
{
    // The limit counts UTF-16 units before conversion, so the result may hold up to three times as
    // many bytes.
    return WideToUtf8(CutWide(text, kMaxLobbyChatChars));
}

std::string CLobby::MakeConnectPresence(const CSteamID& id)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, kRichPresenceConnectFormat,
                  static_cast<unsigned long long>(id.ConvertToUint64()));
    return buffer;
}

void OnLobbyInvitationAccepted(const SGameLobbyJoinRequested& request, const std::function<void()>& disconnect)
{
    SLobbyConnectInfo info;
    info.lobby = CSteamID(request.lobby);
    if (!info.lobby.IsValid())
        return; // no lobby to go to: the game goes on
    // Stored before disconnect runs, so the join is already in place for whatever the disconnect
    // sets off.
    SetPendingLobbyJoin(info);
    if (disconnect)
        disconnect();
}
