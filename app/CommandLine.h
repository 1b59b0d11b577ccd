#pragma once
// The command line: the start requests "+force_final_textures", "+ip_server",
// "+load_dungeon <level>", "+connect_local <a.b.c.d:port>", "+connect
// <a.b.c.d:port>" and "+connect_lobby <id>", plus two for running the game
// from anywhere and headless: "+data_root <folder>" and "+max_frames <count>";
// "+frame_stats", which prints the render passes' cost as it runs; and
// "+script <file>" (the entry point's, as "+data_root"), which drives a run by
// timed input lines.
// Options are whole words; an option's argument is the next word.

#include "net/NetAddress.h"
#include "net/StartRequests.h"

#include <cstdint>
#include <string>
#include <vector>


class CCommandLine {
public:
    explicit CCommandLine(const char* line);
    // Joins the program's arguments with single blanks, as the parser reads them.
    static std::string Join(int argc, const char* const* argv);

    bool Has(const char* option) const { return Find(option) >= 0; }
    // The word after the first occurrence of the option; false when the option
    // is missing or is the last word.
    bool GetArgument(const char* option, std::string& argument) const;

private:
    int Find(const char* option) const;
    std::vector<std::string> words;
};

struct SCommandLineResult {
    bool finalTextures = false;
    std::uint32_t maxFrames = 0;
    bool frameStats = false;
};

// "+data_root" is read by the entry point from the raw arguments (a folder
// may hold blanks). Fills the start requests (the networking layer's), the final-textures
// request and the two run options. Steam decides whether "+connect_lobby"
// counts; without it "+connect" joins in direct-IP mode. Rejected arguments
// leave a line on stderr.
SCommandLineResult ParseCommandLine(const char* line, bool steamRunning, SStartRequests& requests);

// "a.b.c.d:port" with octets 0..255 and a port 1..65535, nothing around it.
bool ParseAddressWithPort(const std::string& text, SIPv4SockAddr& address);
