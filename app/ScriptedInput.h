#pragma once
// "+script <file>": a run of the game driven by timed lines, for end-to-end
// tests. Each line is "<frame> <command>":
//   key <SDL key name> down|up        pad <A|B|X|Y|BACK|START|...> down|up
//   pad stick left|right <degrees> <magnitude>
//   mouse <x> <y> [left|right|middle down|up]
//   capture <file.png>                expect mode INTRO|MENU|MAIN|TEST
//   expect client_state <n>           the client's state (EClientState)
//   expect moved <since frame> <units>   the local player's avatar has moved
//                                     at least that far since that frame
//   wait mode <name> <frames>         the script holds (its frames do not
//   wait client_state <n> <frames>    advance) until the mode or the state is
//                                     reached; more than <frames> frames fail
//   quit
// Blank lines and lines starting with '#' are skipped. Input goes in through
// SDL's event queue and a virtual game controller, so the game's own input
// paths read it; frames advance by a fixed 1/60 s. Frame numbers count the
// script's frames: those of its waits are not counted.

#include <cstdint>
#include <string>
#include <vector>

class CGameSession;

struct SScriptLine {
    enum class EKind {
        Key,
        PadButton,
        PadStick,
        Mouse,
        Capture,
        ExpectMode,
        ExpectClientState,
        ExpectMoved,
        WaitMode,
        WaitClientState,
        Quit
    };
    std::uint32_t frame = 0;
    std::uint32_t lineNumber = 0;
    EKind kind = EKind::Quit;
    // Scancode, controller button, stick (0 left, 1 right), mouse button (0
    // none), or the client state expected.
    std::int32_t code = 0;
    bool down = false;
    float x = 0.0f; // mouse position, stick angle in compass degrees, or the distance moved
    float y = 0.0f; // mouse position, or stick magnitude 0..1
    std::uint32_t since = 0;   // the frame a move is measured from
    std::uint32_t timeout = 0; // a wait's frames at most
    std::string text; // capture file, or the expected mode's name
};

class CInputScript {
public:
    static constexpr std::size_t kMaxBytes = 256 * 1024;
    static constexpr std::size_t kMaxLines = 4096;
    static constexpr std::size_t kMaxLineLength = 256;
    static constexpr std::uint32_t kMaxFrame = 10'000'000;
    static constexpr float kFrameSeconds = 1.0f / 60.0f;
    static constexpr float kMaxDistance = 100000.0f;

    // False with the reason ("line 3: ...") for a bad or unknown line.
    bool Parse(const std::string& text, std::string& error);
    bool Load(const std::string& path, std::string& error);
    const std::vector<SScriptLine>& GetLines() const { return lines; }
    bool UsesPad() const;

private:
    std::vector<SScriptLine> lines; // by frame, then by file order
};

// Runs the session's frames under the script: 0 after its quit line or when
// the game ends, 2 after an unmet expectation (with a line on stderr), 1 when
// a capture or the virtual pad fails.
int RunScriptedGame(CGameSession& session, const CInputScript& script, std::uint32_t maxFrames);

// A PNG of 8-bit RGBA rows from pixels that are A8R8G8B8 words, top row first.
bool WriteCapturePng(const std::string& path, std::uint32_t width, std::uint32_t height,
                     const std::vector<std::uint32_t>& pixels);
