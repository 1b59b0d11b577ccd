/*
 * Turns a text script into lines sorted by frame and plays them against a running game session. In
 * each turn the input due is pushed first, the session pumps its messages and updates,
 * expectations are checked, and captures are taken between Render and Present. A wait line holds
 * the script's frame counter while the session keeps running. Outcomes come back as an exit code,
 * with failures reported on stderr. Captures are encoded as PNG here, with zlib doing the
 * compression and the checksums.
 */
#include "app/ScriptedInput.h"

#include "app/GameSession.h"
#include "app/MainApp.h"
#include "app/VirtualInput.h"
#include "core/math/Random.h"
#include "core/math/Vector3.h"
#include "game/world/ClientWorld.h"
#include "engine/device/Rasterizer.h"
#include "net/Client.h"
#include "net/GameMode.h"
#include "platform/gfx/GfxDevice.h"

#include <SDL.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

struct SNamedCode {
    const char* name;
    std::int32_t code;
};

constexpr SNamedCode kPadButtons[] = {
    {"A", SDL_CONTROLLER_BUTTON_A},
    {"B", SDL_CONTROLLER_BUTTON_B},
    {"X", SDL_CONTROLLER_BUTTON_X},
    {"Y", SDL_CONTROLLER_BUTTON_Y},
    {"BACK", SDL_CONTROLLER_BUTTON_BACK},
    {"START", SDL_CONTROLLER_BUTTON_START},
    {"LS", SDL_CONTROLLER_BUTTON_LEFTSTICK},
    {"RS", SDL_CONTROLLER_BUTTON_RIGHTSTICK},
    {"LB", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {"RB", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {"UP", SDL_CONTROLLER_BUTTON_DPAD_UP},
    {"DOWN", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {"LEFT", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {"RIGHT", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
};
constexpr SNamedCode kMouseButtons[] = {
    {"left", SDL_BUTTON_LEFT}, {"right", SDL_BUTTON_RIGHT}, {"middle", SDL_BUTTON_MIDDLE}};
constexpr const char* kModeNames[] = {"INTRO", "MENU", "MAIN", "TEST"};
// The highest state a script may name; ReadUnsigned accepts the limit itself.
constexpr std::uint32_t kMaxClientState = CLIENT_STATE_RUN_MAP;

// Matches the case exactly, so "a" is no pad button, and leaves code alone when nothing matches.
bool FindCode(const SNamedCode* table, std::size_t count, const std::string& name, std::int32_t& code)
{
    for (std::size_t i = 0; i < count; ++i)
        if (name == table[i].name) {
            code = table[i].code;
            return true;
        }
    return false;
}

// Takes plain digits, so a sign or a space is refused. Ten digits are at most 9999999999, which
// fits unsigned long long, so the parse cannot overflow before the limit is tested. On failure
// value keeps what it had.
bool ReadUnsigned(const std::string& word, std::uint32_t limit, std::uint32_t& value)
{
    if (word.empty() || word.size() > 10 || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long parsed = std::strtoull(word.c_str(), nullptr, 10);
    if (parsed > limit)
        return false;
    value = static_cast<std::uint32_t>(parsed);
    return true;
}

// The whole word must be a number: "0.5" passes, while "0.5x" leaves end on the x and fails.
// Infinity and NaN are refused before the range test, which a NaN would slip through because its
// comparisons are false.
bool ReadFloat(const std::string& word, float low, float high, float& value)
{
    if (word.empty() || word.size() > 16)
        return false;
    char* end = nullptr;
    const float parsed = std::strtof(word.c_str(), &end);
    if (!end || *end != '\0' || !std::isfinite(parsed) || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

bool ReadUpDown(const std::string& word, bool& down)
{
    if (word != "down" && word != "up")
        return false;
    down = word == "down";
    return true;
}

bool IsModeName(const std::string& word)
{
    return std::find_if(std::begin(kModeNames), std::end(kModeNames),
                        [&](const char* name) { return word == name; }) != std::end(kModeNames);
}

// One line's command words after its frame; false for anything unknown.
bool ParseCommand(const std::vector<std::string>& w, SScriptLine& line)
{
    // The word count is tested along with the command word, so a line with too many or too few
    // arguments matches no branch and ends at the last return. A refused line may be partly filled
    // in; Parse drops it.
    const std::size_t n = w.size();
    if (n == 3 && w[0] == "key") {
        line.kind = SScriptLine::EKind::Key;
        // SDL ignores case in key names, unlike the tables above.
        line.code = SDL_GetScancodeFromName(w[1].c_str());
        return line.code != SDL_SCANCODE_UNKNOWN && ReadUpDown(w[2], line.down);
    }
    if (n == 3 && w[0] == "pad") {
        line.kind = SScriptLine::EKind::PadButton;
        return FindCode(kPadButtons, std::size(kPadButtons), w[1], line.code) && ReadUpDown(w[2], line.down);
    }
    if (n == 5 && w[0] == "pad" && w[1] == "stick") {
        line.kind = SScriptLine::EKind::PadStick;
        if (w[2] != "left" && w[2] != "right")
            return false;
        line.code = w[2] == "left" ? 0 : 1;
        return ReadFloat(w[3], -360.0f, 360.0f, line.x) && ReadFloat(w[4], 0.0f, 1.0f, line.y);
    }
    // Three words only move the pointer. line.code then stays 0, which PushMouse takes as no
    // button; SDL's button numbers start at 1.
    if ((n == 3 || n == 5) && w[0] == "mouse") {
        line.kind = SScriptLine::EKind::Mouse;
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        // Whole numbers up to 16384 are exact in a float, so PushMouse gets the same pixel back
        // when it casts.
        if (!ReadUnsigned(w[1], 16384, x) || !ReadUnsigned(w[2], 16384, y))
            return false;
        line.x = static_cast<float>(x);
        line.y = static_cast<float>(y);
        return n == 3 || (FindCode(kMouseButtons, std::size(kMouseButtons), w[3], line.code) &&
                          ReadUpDown(w[4], line.down));
    }
    if (n == 2 && w[0] == "capture") {
        line.kind = SScriptLine::EKind::Capture;
        line.text = w[1];
        // More than four characters means that ".png" alone is no file name. The ending must be in
        // lower case.
        return line.text.size() > 4 && line.text.compare(line.text.size() - 4, 4, ".png") == 0;
    }
    if (n == 3 && w[0] == "expect" && w[1] == "mode") {
        line.kind = SScriptLine::EKind::ExpectMode;
        line.text = w[2];
        return IsModeName(w[2]);
    }
    if (n == 3 && w[0] == "expect" && w[1] == "client_state") {
        line.kind = SScriptLine::EKind::ExpectClientState;
        std::uint32_t state = 0;
        if (!ReadUnsigned(w[2], kMaxClientState, state))
            return false;
        line.code = static_cast<std::int32_t>(state);
        return true;
    }
    // Relies on Parse having set line.frame already. The start must be strictly earlier, so "30
    // expect moved 30 5" is refused and "30 expect moved 29 5" is taken.
    if (n == 4 && w[0] == "expect" && w[1] == "moved") {
        line.kind = SScriptLine::EKind::ExpectMoved;
        // Measured from an earlier frame of the script.
        return ReadUnsigned(w[2], CInputScript::kMaxFrame, line.since) && line.since < line.frame &&
               ReadFloat(w[3], 0.0f, CInputScript::kMaxDistance, line.x);
    }
    // A wait needs a timeout of at least 1; a 0 makes the line invalid.
    if (n == 4 && w[0] == "wait" && w[1] == "mode") {
        line.kind = SScriptLine::EKind::WaitMode;
        line.text = w[2];
        return IsModeName(w[2]) && ReadUnsigned(w[3], CInputScript::kMaxFrame, line.timeout) && line.timeout > 0;
    }
    if (n == 4 && w[0] == "wait" && w[1] == "client_state") {
        line.kind = SScriptLine::EKind::WaitClientState;
        std::uint32_t state = 0;
        if (!ReadUnsigned(w[2], kMaxClientState, state))
            return false;
        line.code = static_cast<std::int32_t>(state);
        return ReadUnsigned(w[3], CInputScript::kMaxFrame, line.timeout) && line.timeout > 0;
    }
    if (n == 1 && w[0] == "quit") {
        line.kind = SScriptLine::EKind::Quit;
        return true;
    }
    return false;
}

// The game's window: the input manager takes only its cursor events.
void PushMouse(const SScriptLine& line)
{
    const auto x = static_cast<std::int32_t>(line.x);
    const auto y = static_cast<std::int32_t>(line.y);
    // The move goes first, so the pointer is already at the spot when the button event arrives
    // there.
    VirtualInput::PushMouseMove(x, y);
    if (line.code != 0)
        VirtualInput::PushMouseButton(x, y, static_cast<std::int32_t>(line.code), line.down);
}

// A pad line on the virtual controller: a button, or a stick (code 0 the
// left) at compass degrees x pushed by y.
void ApplyPadLine(VirtualInput::CVirtualPad& pad, const SScriptLine& line)
{
    // Callers pass the two pad kinds alone; anything but a button is treated as a stick.
    if (line.kind == SScriptLine::EKind::PadButton)
        pad.Button(line.code, line.down);
    else
        pad.Stick(line.code == 0, line.x, line.y);
}

// Reads render target 0 back into memory, so it has to run after the frame is rendered and before
// it is presented. False when there is no device or surface, or when the read or the file fails.
bool CaptureFrame(const std::string& path)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Platform::Gfx::IDevice* device = rasterizer ? rasterizer->GetDevice() : nullptr;
    if (!device)
        return false;
    const std::uint32_t width = rasterizer->GetBackBufferWidth();
    const std::uint32_t height = rasterizer->GetBackBufferHeight();
    std::vector<std::uint32_t> pixels(std::size_t(width) * height, 0);
    const Platform::Gfx::SurfaceId surface = device->GetRenderTarget(0);
    if (surface == Platform::Gfx::SurfaceId::None)
        return false;
    const Platform::Gfx::SRect rect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    // The pitch of width * 4 packs the rows without gaps, the layout WriteCapturePng indexes.
    const bool read = device->ReadSurface(surface, rect, pixels.data(), width * 4);
    // Given back before the result is looked at, so a failed read does not keep the surface.
    device->ReleaseSurface(surface);
    return read && WriteCapturePng(path, width, height, pixels);
}

// PNG stores its integers with the highest byte first: 0x01020304 is appended as 01 02 03 04.
void PutBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts the data alone, while the checksum covers the type and the data. An empty IEND
// thus has length 0 and a checksum over its four type letters. type must have at least four
// characters.
void PutChunk(std::string& out, const char* type, const std::string& data)
{
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    PutBigEndian(out, static_cast<std::uint32_t>(
                          crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

} // namespace

bool CInputScript::Parse(const std::string& text, std::string& error)
{
    // A failed parse can leave the lines before the bad one in the list, so the result is usable
    // only after true.
    lines.clear();
    if (text.size() > kMaxBytes) {
        error = "the script is larger than " + std::to_string(kMaxBytes) + " bytes";
        return false;
    }
    std::istringstream stream(text);
    std::string raw;
    std::uint32_t number = 0;
    while (std::getline(stream, raw)) {
        // Counts blank and comment lines too, so that a message names the line an editor shows.
        ++number;
        // getline strips the line feed but leaves the carriage return of a file with Windows line
        // ends.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        const std::string where = "line " + std::to_string(number) + ": ";
        if (raw.size() > kMaxLineLength) {
            error = where + "longer than " + std::to_string(kMaxLineLength) + " characters";
            return false;
        }
        std::istringstream words(raw);
        std::vector<std::string> w;
        // Eight words are enough to tell a bad line: the longest command has six with its frame,
        // and a line cut off at eight still has seven after the frame is removed, which no command
        // takes.
        for (std::string word; words >> word && w.size() < 8;)
            w.push_back(word);
        if (w.empty() || w[0][0] == '#')
            continue;
        // Blank lines and comments were skipped above and do not count towards this limit.
        if (lines.size() >= kMaxLines) {
            error = where + "more than " + std::to_string(kMaxLines) + " lines";
            return false;
        }
        SScriptLine line;
        line.lineNumber = number;
        if (!ReadUnsigned(w[0], kMaxFrame, line.frame)) {
            error = where + "no frame number (0 to " + std::to_string(kMaxFrame) + ") at its start";
            return false;
        }
        // Drops the frame number, so that ParseCommand finds the command in w[0].
        w.erase(w.begin());
        if (!ParseCommand(w, line)) {
            error = where + "unknown command \"" + raw + "\"";
            return false;
        }
        lines.push_back(line);
    }
    // RunScriptedGame walks the list with one index and needs rising frames. The stable sort keeps
    // file order within a frame: lines for frames 20, 10, 20 become 10, first 20, second 20.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const SScriptLine& a, const SScriptLine& b) { return a.frame < b.frame; });
    return true;
}

bool CInputScript::Load(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::string text;
    // Room for one byte more than allowed: a larger file then fills 262145 bytes and Parse rejects
    // it by size, without the rest being read. gcount then trims the buffer to what was there.
    text.resize(kMaxBytes + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (!Parse(text, error))
        return false;
    // The game changes into its data folder: captures land where the script was started.
    for (SScriptLine& line : lines) {
        std::error_code failure;
        if (line.kind == SScriptLine::EKind::Capture)
            line.text = std::filesystem::absolute(line.text, failure).string();
    }
    return true;
}

bool CInputScript::UsesPad() const
{
    return std::any_of(lines.begin(), lines.end(), [](const SScriptLine& line) {
        return line.kind == SScriptLine::EKind::PadButton || line.kind == SScriptLine::EKind::PadStick;
    });
}

// Builds the whole file in memory and writes it in one go: signature, header, a single compressed
// data chunk and the end chunk. Any existing file at path is replaced.
bool WriteCapturePng(const std::string& path, std::uint32_t width, std::uint32_t height,
                     const std::vector<std::uint32_t>& pixels)
{
    // The size must match exactly, since the loops below index pixels by row and column without a
    // further check.
    if (width == 0 || height == 0 || pixels.size() != std::size_t(width) * height)
        return false;
    std::string raw;
    // Each row is a filter byte and four bytes a pixel: 2 by 3 pixels take (2 * 4 + 1) * 3 = 27
    // bytes.
    raw.reserve((std::size_t(width) * 4 + 1) * height);
    for (std::uint32_t row = 0; row < height; ++row) {
        raw.push_back('\0'); // no filter
        for (std::uint32_t column = 0; column < width; ++column) {
            // The word holds alpha in its top byte, but PNG wants red, green, blue, alpha:
            // 0xFF102030 is written as 10 20 30 FF.
            const std::uint32_t p = pixels[std::size_t(row) * width + column];
            raw.push_back(static_cast<char>((p >> 16) & 0xFF));
            raw.push_back(static_cast<char>((p >> 8) & 0xFF));
            raw.push_back(static_cast<char>(p & 0xFF));
            raw.push_back(static_cast<char>((p >> 24) & 0xFF));
        }
    }
    // compressBound gives the worst case for the buffer. compress2 then stores the real length in
    // packedSize, and the resize below cuts off the unused tail.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::string header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end. With width and height the header comes to the 13 bytes IHDR requires.
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, deflate, no filter set, no interlace
    std::string out("\x89PNG\r\n\x1a\n", 8);
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", std::string());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // A file that could not be opened fails the write as well, so one test covers both.
    return static_cast<bool>(file);
}

namespace {

CClient* Client()
{
    return GetMainApp().GetClient();
}

// The local player's avatar's position; false while it has none.
bool LocalPlayerPosition(CVector3& out)
{
    CClient* client = Client();
    CClientWorld* world = client ? client->GetClientWorld() : nullptr;
    if (!world || !world->GetLocalPlayerEntity())
        return false;
    out = world->GetLocalPlayerPosition();
    return true;
}

// Without a client the mode reads as MODE_NONE.
std::int32_t CurrentMode()
{
    CClient* client = Client();
    return client ? client->GetGameModeId() : MODE_NONE;
}

std::int32_t CurrentClientState()
{
    CClient* client = Client();
    // A script's states are never negative, so -1 matches none: without a client a state wait goes
    // on and a state expectation fails.
    return client ? client->GetClientState() : -1;
}

// Meant for the two wait kinds; whatever is not a mode wait is compared by client state.
bool WaitIsOver(const SScriptLine& line)
{
    if (line.kind == SScriptLine::EKind::WaitMode)
        return CurrentMode() == GameModeFromName(line.text.c_str());
    return CurrentClientState() == line.code;
}

void Report(const SScriptLine& line, std::uint32_t frame, const std::string& what)
{
    std::fprintf(stderr, "script line %u: frame %u %s\n", line.lineNumber, frame, what.c_str());
    std::fflush(stderr);
}

// False, with the line reported, when the expectation does not hold.
bool CheckExpectation(const SScriptLine& line, std::uint32_t frame, const std::map<std::uint32_t, CVector3>& seen)
{
    switch (line.kind) {
    case SScriptLine::EKind::ExpectMode: {
        const std::int32_t mode = CurrentMode();
        if (mode == GameModeFromName(line.text.c_str()))
            return true;
        Report(line, frame, "expected mode " + line.text + ", the mode is " + GameModeName(mode));
        return false;
    }
    case SScriptLine::EKind::ExpectClientState: {
        const std::int32_t state = CurrentClientState();
        if (state == line.code)
            return true;
        Report(line, frame,
               "expected client state " + std::to_string(line.code) + ", the state is " + std::to_string(state));
        return false;
    }
    case SScriptLine::EKind::ExpectMoved: {
        const auto start = seen.find(line.since);
        CVector3 now;
        // Either end of the move can be missing: the avatar did not exist at the start frame, or
        // it does not now. The message says "then" when the start is missing, even if both are.
        if (start == seen.end() || !LocalPlayerPosition(now)) {
            Report(line, frame,
                   "expected a move since frame " + std::to_string(line.since) + ", there was no player avatar " +
                       (start == seen.end() ? "then" : "now"));
            return false;
        }
        // Straight-line distance between the two places, height included, not the path walked: a
        // step of (3, 0, 4) counts as 5, and an avatar that went out and came back counts as 0.
        const CVector3 step = now - start->second;
        const float distance = std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z);
        if (distance >= line.x)
            return true;
        char text[160];
        std::snprintf(text, sizeof text, "expected a move of at least %.2f since frame %u, the avatar moved %.2f",
                      static_cast<double>(line.x), line.since, static_cast<double>(distance));
        Report(line, frame, text);
        return false;
    }
    // Captures arrive here too, because they share the afterUpdate list, and pass; RunScriptedGame
    // handles them after rendering.
    default: return true;
    }
}

} // namespace

// One pass of the loop is one session frame. maxFrames bounds the passes, waits included, and 0
// means no bound.
int RunScriptedGame(CGameSession& session, const CInputScript& script, std::uint32_t maxFrames)
{
    VirtualInput::CVirtualPad pad;
    // The controller is attached only for a script with pad lines, and before the first frame.
    if (script.UsesPad() && !pad.Attach()) {
        std::fprintf(stderr, "script: the virtual game controller could not be attached: %s\n", SDL_GetError());
        return 1;
    }
    // Nothing a capture shows may depend on the run.
    GetGlobalRandom().SetSeed(1);
    const std::vector<SScriptLine>& lines = script.GetLines();
    // The frames moves are measured from, and the avatar's place at each.
    std::set<std::uint32_t> measured;
    for (const SScriptLine& line : lines)
        if (line.kind == SScriptLine::EKind::ExpectMoved)
            measured.insert(line.since);
    std::map<std::uint32_t, CVector3> seen;
    std::size_t next = 0;
    // Compared with the lines' frames, while frame counts the loop's passes. If a wait at frame
    // 100 is met in pass 150, the remaining lines of frame 100 run in pass 151 and those of frame
    // 101 in pass 152.
    std::uint32_t scriptFrame = 0;
    const SScriptLine* waiting = nullptr;
    std::uint32_t waited = 0;
    for (std::uint32_t frame = 0; maxFrames == 0 || frame < maxFrames; ++frame) {
        std::vector<const SScriptLine*> afterUpdate;
        bool quit = false;
        // Testing for equality is enough because scriptFrame rises by one, and only after its due
        // lines are used up. A wait line ends the loop once next has moved past it, so the lines
        // behind it stay untouched until it is met.
        for (; !waiting && next < lines.size() && lines[next].frame == scriptFrame; ++next) {
            const SScriptLine& line = lines[next];
            switch (line.kind) {
            case SScriptLine::EKind::Key:
                VirtualInput::PushKey(line.code, line.down);
                break;
            case SScriptLine::EKind::Mouse:
                PushMouse(line);
                break;
            case SScriptLine::EKind::PadButton:
            case SScriptLine::EKind::PadStick:
                ApplyPadLine(pad, line);
                break;
            case SScriptLine::EKind::Quit:
                // Only marks the end: the frame is still updated, checked, rendered and captured,
                // so a capture on the quit frame is written.
                quit = true;
                break;
            case SScriptLine::EKind::WaitMode:
            case SScriptLine::EKind::WaitClientState:
                // The lines after it wait with it.
                waiting = &line;
                waited = 0;
                break;
            default:
                // Expectations and captures are put off, since they judge the outcome of this
                // frame's update and render.
                afterUpdate.push_back(&line);
                break;
            }
        }
        // Runs after the pushes above, so the events are in the queue when this frame pumps it.
        const bool keep = session.PumpMessages();
        const int status = session.Update(CInputScript::kFrameSeconds);
        CVector3 position;
        // A wait can repeat the same script frame for many passes. The first position found is
        // kept, and a later pass may supply it if the avatar was not there yet.
        if (measured.count(scriptFrame) && !seen.count(scriptFrame) && LocalPlayerPosition(position))
            seen[scriptFrame] = position;
        // A failed expectation returns before Render, so no capture of the same frame is written.
        for (const SScriptLine* line : afterUpdate)
            if (!CheckExpectation(*line, scriptFrame, seen))
                return 2;
        if (waiting) {
            // Checked after the update, also in the pass that started the wait, so a condition
            // that already holds costs no waited frame. With a timeout of 3, three failed checks
            // bring waited to 3 and go on; a fourth makes it 4 and fails the run.
            if (WaitIsOver(*waiting)) {
                waiting = nullptr;
            } else if (++waited > waiting->timeout) {
                Report(*waiting, scriptFrame,
                       "waited " + std::to_string(waiting->timeout) + " frames in vain: the mode is " +
                           GameModeName(CurrentMode()) + ", the client state " +
                           std::to_string(CurrentClientState()));
                return 2;
            }
        } else {
            // Not reached in the pass that meets a wait, which leaves the rest of that frame's
            // lines for the next pass.
            ++scriptFrame;
        }
        session.Render();
        // The picture is complete after Render, and it is read before Present hands the back
        // buffer over.
        for (const SScriptLine* line : afterUpdate) {
            if (line->kind == SScriptLine::EKind::Capture && !CaptureFrame(line->text)) {
                std::fprintf(stderr, "script line %u: the frame could not be written to %s\n", line->lineNumber,
                             line->text.c_str());
                return 1;
            }
        }
        session.Present();
        if (quit || !keep || status != CMainApp::kKeepRunning)
            return 0;
    }
    // Using up maxFrames also counts as a normal end.
    return 0;
}
