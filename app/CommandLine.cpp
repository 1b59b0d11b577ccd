/*
 * Turns the program's command line into start requests and run options. The line is split at
 * blanks into words, an option is found by exact match, and its argument is simply the word after
 * it. ParseCommandLine checks each argument before storing it; a refused one is reported on stderr
 * and the rest of the line still counts.
 */
#include "app/CommandLine.h"

#include <cstdint>
#include <cstdio>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Unsigned decimal with no sign and nothing after it, at most max.
bool ParseUnsigned(const std::string& text, std::uint64_t max, std::uint64_t& value)
{
    // Twenty digits are enough for the largest 64-bit value, 18446744073709551615.
    if (text.empty() || text.size() > 20)
        return false;
    std::uint64_t result = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        const std::uint64_t digit = std::uint64_t(c - '0');
        // Tested before multiplying, so the result can neither overflow nor pass max. With max
        // 65535 and 6553 read so far, a digit 5 allows up to 6553 and passes, while a 6 allows
        // only 6552 and is refused.
        if (result > (max - digit) / 10)
            return false;
        result = result * 10 + digit;
    }
    value = result;
    return true;
}

bool ParseLevel(const std::string& text, std::int32_t& level)
{
    const bool negative = !text.empty() && text[0] == '-';
    std::uint64_t magnitude = 0;
    // The negative side reaches one further: -2147483648 is accepted and 2147483648 is not. A lone
    // "-" leaves an empty text, which fails.
    if (!ParseUnsigned(negative ? text.substr(1) : text, negative ? 2147483648ull : 2147483647ull, magnitude))
        return false;
    level = negative ? std::int32_t(-std::int64_t(magnitude)) : std::int32_t(magnitude);
    return true;
}

void Reject(const char* option, const std::string& argument, const char* expected)
{
    std::fprintf(stderr, "command line: %s \"%s\" ignored: expected %s\n", option, argument.c_str(), expected);
}

} // namespace

CCommandLine::CCommandLine(const char* line)
{
    std::string word;
    for (const char* p = line ? line : ""; ; ++p) {
        // The terminator is handled like a blank, so the last word is stored before the loop ends.
        // A null line gives no words.
        if (*p == '\0' || IsBlank(*p)) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            if (*p == '\0')
                break;
        } else {
            word.push_back(*p);
        }
    }
}

std::string CCommandLine::Join(int argc, const char* const* argv)
{
    std::string line;
    // Skips the program name. No quotes are added, so an argument with a blank in it becomes
    // several words again in the constructor.
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        if (!line.empty())
            line.push_back(' ');
        line += argv[i];
    }
    return line;
}

int CCommandLine::Find(const char* option) const
{
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i] == option)
            return static_cast<int>(i);
    return -1;
}

bool CCommandLine::GetArgument(const char* option, std::string& argument) const
{
    const int index = Find(option);
    // An option that ends the line has no argument. The next word is taken as it is, even if it is
    // another option.
    if (index < 0 || static_cast<std::size_t>(index) + 1 >= words.size())
        return false;
    argument = words[static_cast<std::size_t>(index) + 1];
    return true;
}

bool ParseAddressWithPort(const std::string& text, SIPv4SockAddr& address)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    std::uint32_t ip = 0;
    std::uint64_t port = 0;
    // The address is written only after both parts pass, so a failure leaves the caller's value
    // alone.
    if (!ParseDottedAddress(text.substr(0, colon).c_str(), ip) || !ParseUnsigned(text.substr(colon + 1), 65535, port) ||
        port == 0)
        return false;
    address = SIPv4SockAddr{};
    address.family = kAddressFamilyIPv4;
    address.address = ip;
    address.port = HostToNet16(std::uint16_t(port));
    return true;
}

SCommandLineResult ParseCommandLine(const char* line, bool steamRunning, SStartRequests& requests)
{
    const CCommandLine commandLine(line);
    SCommandLineResult result;
    std::string argument;

    result.finalTextures = commandLine.Has("+force_final_textures");
    // Assigned here and only raised to true further down, so it has to come before the connect
    // options.
    requests.directAddress = commandLine.Has("+ip_server");

    if (commandLine.GetArgument("+load_dungeon", argument)) {
        std::int32_t level = 0;
        if (ParseLevel(argument, level)) {
            requests.levelRequested = true;
            requests.requestedLevel = level;
        } else {
            Reject("+load_dungeon", argument, "a level number");
        }
    }

    SIPv4SockAddr address;
    if (commandLine.GetArgument("+connect_local", argument)) {
        if (ParseAddressWithPort(argument, address)) {
            requests.directAddress = true;
            requests.connect.pending = true;
            requests.connect.local = true;
            requests.connect.address = SNetAddress::FromSockAddr(address);
        } else {
            Reject("+connect_local", argument, "an address a.b.c.d:port");
        }
    }
    // Without Steam a server address can only be reached over plain IPv4:
    // "+connect" then joins in direct-IP mode, as the multiplayer menu does.
    if (commandLine.GetArgument("+connect", argument)) {
        // Read after "+connect_local", so if both are accepted this address replaces the local
        // one, while directAddress stays true.
        if (ParseAddressWithPort(argument, address)) {
            requests.connect.pending = true;
            requests.connect.local = false;
            requests.connect.address = SNetAddress::FromSockAddr(address);
            if (!steamRunning)
                requests.directAddress = true;
        } else {
            Reject("+connect", argument, "an address a.b.c.d:port");
        }
    }
    if (steamRunning && commandLine.GetArgument("+connect_lobby", argument)) {
        std::uint64_t id = 0;
        // Text that is not a number becomes id 0, so the one validity check below refuses it too.
        const CSteamID lobby(ParseUnsigned(argument, UINT64_MAX, id) ? id : 0);
        if (lobby.IsValid()) {
            requests.lobbyJoin.pending = true;
            requests.lobbyJoin.lobby = lobby;
        } else {
            Reject("+connect_lobby", argument, "a Steam lobby id");
        }
    }

    if (commandLine.GetArgument("+max_frames", argument)) {
        std::uint64_t frames = 0;
        if (ParseUnsigned(argument, UINT32_MAX, frames))
            result.maxFrames = std::uint32_t(frames);
        else
            Reject("+max_frames", argument, "a frame count");
    }
    result.frameStats = commandLine.Has("+frame_stats");
    return result;
}
