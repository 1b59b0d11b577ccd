// animc: writes a compiled animation clip (the "ANIM" resource) from a small
// text description. Tracks are numbered in the order of their "bone" lines,
// which is the bone order of the model the clip animates.
//
// Description lines (blank lines and '#' comments skipped):
//   frames N                 the clip's frame count (at least 1)
//   fps F                    frames per second (default 30)
//   motion X Y Z             the displacement over one pass of the clip (default 0 0 0)
//   bone [NAME]              starts the next bone's track; the name is only a comment
//   pos FRAME X Y Z          a position key
//   rot FRAME X Y Z W        a rotation key as a quaternion (normalised, stored with w >= 0)
//   euler FRAME X Y Z        a rotation key in degrees about X, Y and Z, composed as the
//                            engine's CQuaternion::SetEuler (Y, X, Z)
//   scale FRAME X Y Z        a scale key
// A channel's keys come in increasing frame order, each below the frame count.

#include "anim/Anim.h"
#include "core/files/Resource.h"
#include "core/math/Quaternion.h"
#include "engine/resources/RecordIo.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
constexpr double kPi = 3.14159265358979323846;

struct SKey {
    std::uint32_t frame = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct SBone {
    std::vector<SKey> channels[3]; // position, rotation, scale
};

struct SClip {
    std::uint32_t frameCount = 0;
    bool haveFrames = false;
    float fps = 30.0f;
    float motion[3] = {0.0f, 0.0f, 0.0f};
    std::vector<SBone> bones;
};

// binary32 to binary16, rounded to nearest even; false when the value is not
// finite or too large for a half.
bool FloatToHalf(float value, std::uint16_t& half)
{
    if (!std::isfinite(value))
        return false;
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const std::uint16_t sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
    const float magnitude = std::fabs(value);
    if (magnitude >= 65520.0f) // rounds past the largest half, 65504
        return false;
    if (magnitude < 6.103515625e-05f) {
        // Subnormal halves count in steps of 2^-24.
        const float steps = std::nearbyint(magnitude * 16777216.0f);
        half = static_cast<std::uint16_t>(sign | static_cast<std::uint16_t>(steps));
        return true;
    }
    const std::uint32_t exponent = ((bits >> 23) & 0xFFu) - 112u;
    std::uint32_t mantissa = bits & 0x7FFFFFu;
    std::uint32_t result = (exponent << 10) | (mantissa >> 13);
    const std::uint32_t rest = mantissa & 0x1FFFu;
    if (rest > 0x1000u || (rest == 0x1000u && (result & 1u)))
        ++result; // may carry into the exponent, which is still right
    half = static_cast<std::uint16_t>(sign | result);
    return true;
}

class CParser {
public:
    bool Parse(std::istream& in, SClip& clip, std::string& error);

private:
    bool Fail(const std::string& message)
    {
        *error = "line " + std::to_string(line) + ": " + message;
        return false;
    }
    bool AddKey(std::istringstream& words, int channel, int valueCount, bool euler);

    SClip* clip = nullptr;
    std::string* error = nullptr;
    std::uint32_t line = 0;
};

bool ReadFinite(std::istringstream& words, float& value)
{
    return static_cast<bool>(words >> value) && std::isfinite(value);
}

bool AtEnd(std::istringstream& words)
{
    std::string extra;
    return !(words >> extra);
}

bool CParser::AddKey(std::istringstream& words, int channel, int valueCount, bool euler)
{
    if (clip->bones.empty())
        return Fail("a key before the first bone");
    long long frame = -1;
    if (!(words >> frame) || frame < 0 || frame > 65535)
        return Fail("the frame must be a whole number from 0 to 65535");
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < valueCount; ++i)
        if (!ReadFinite(words, values[i]))
            return Fail("expected " + std::to_string(valueCount) + " numbers after the frame");
    if (!AtEnd(words))
        return Fail("unexpected text after the key");
    SKey key;
    key.frame = static_cast<std::uint32_t>(frame);
    if (channel == 1) {
        CQuaternion q;
        if (euler) {
            const auto radians = [](float degrees) { return static_cast<float>(degrees * kPi / 180.0); };
            q.SetEuler(radians(values[1]), radians(values[0]), radians(values[2]));
        } else {
            q = CQuaternion(values[0], values[1], values[2], values[3]);
        }
        const double length = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
        if (!(length > 1e-12))
            return Fail("a rotation of length 0");
        // q and -q are the same rotation; the file keeps the one with w >= 0.
        const double sign = q.w < 0.0f ? -1.0 : 1.0;
        // + 0.0f: no negative zeros from the flip.
        values[0] = static_cast<float>(q.x * sign / length) + 0.0f;
        values[1] = static_cast<float>(q.y * sign / length) + 0.0f;
        values[2] = static_cast<float>(q.z * sign / length) + 0.0f;
    }
    key.x = values[0];
    key.y = values[1];
    key.z = values[2];
    std::vector<SKey>& keys = clip->bones.back().channels[channel];
    if (!keys.empty() && key.frame <= keys.back().frame)
        return Fail("keys of a channel must come in increasing frame order");
    if (keys.size() >= Anim::kAnimMaxChannelKeys)
        return Fail("more than 65535 keys in one channel");
    keys.push_back(key);
    return true;
}

bool CParser::Parse(std::istream& in, SClip& target, std::string& message)
{
    clip = &target;
    error = &message;
    std::string text;
    while (std::getline(in, text)) {
        ++line;
        const std::size_t hash = text.find('#');
        if (hash != std::string::npos)
            text.resize(hash);
        std::istringstream words(text);
        std::string command;
        if (!(words >> command))
            continue;
        if (command == "frames") {
            long long count = 0;
            if (!(words >> count) || count < 1 || count > 0xFFFFFFFFll || !AtEnd(words))
                return Fail("frames needs a whole number of at least 1");
            clip->frameCount = static_cast<std::uint32_t>(count);
            clip->haveFrames = true;
        } else if (command == "fps") {
            if (!ReadFinite(words, clip->fps) || clip->fps <= 0.0f || !AtEnd(words))
                return Fail("fps needs a number above 0");
        } else if (command == "motion") {
            for (float& value : clip->motion)
                if (!ReadFinite(words, value))
                    return Fail("motion needs three numbers");
            if (!AtEnd(words))
                return Fail("unexpected text after the motion");
        } else if (command == "bone") {
            clip->bones.emplace_back();
        } else if (command == "pos") {
            if (!AddKey(words, 0, 3, false))
                return false;
        } else if (command == "rot") {
            if (!AddKey(words, 1, 4, false))
                return false;
        } else if (command == "euler") {
            if (!AddKey(words, 1, 3, true))
                return false;
        } else if (command == "scale") {
            if (!AddKey(words, 2, 3, false))
                return false;
        } else {
            return Fail("unknown line \"" + command + "\"");
        }
    }
    if (!clip->haveFrames) {
        message = "no frames line";
        return false;
    }
    for (const SBone& bone : clip->bones)
        for (const std::vector<SKey>& keys : bone.channels)
            if (!keys.empty() && keys.back().frame >= clip->frameCount) {
                message = "a key at frame " + std::to_string(keys.back().frame) + " of a clip of " +
                          std::to_string(clip->frameCount) + " frames";
                return false;
            }
    return true;
}

bool BuildClipData(const SClip& clip, Bytes& data, std::string& error)
{
    Engine::CRecordWriter writer(data);
    writer.U32(clip.frameCount);
    writer.F32(clip.fps);
    for (float value : clip.motion)
        writer.F32(value);
    for (std::uint32_t i = 3; i < Anim::kAnimMotionFloats; ++i)
        writer.F32(0.0f);
    for (int i = 0; i < 6; ++i) // root track: kept by the format, never sampled
        writer.U32(0);
    writer.U32(static_cast<std::uint32_t>(clip.bones.size()));
    std::uint32_t firsts[3] = {0, 0, 0};
    for (const SBone& bone : clip.bones)
        for (int channel = 0; channel < 3; ++channel) {
            writer.U32(firsts[channel]);
            writer.U32(static_cast<std::uint32_t>(bone.channels[channel].size()));
            firsts[channel] += static_cast<std::uint32_t>(bone.channels[channel].size());
        }
    for (int channel = 0; channel < 3; ++channel) {
        writer.U32(firsts[channel]);
        for (const SBone& bone : clip.bones)
            for (const SKey& key : bone.channels[channel]) {
                std::uint16_t halves[3];
                if (!FloatToHalf(key.x, halves[0]) || !FloatToHalf(key.y, halves[1]) || !FloatToHalf(key.z, halves[2])) {
                    error = "a key value at frame " + std::to_string(key.frame) + " is too large for a half float";
                    return false;
                }
                writer.U16(static_cast<std::uint16_t>(key.frame));
                for (std::uint16_t half : halves)
                    writer.U16(half);
            }
    }
    return true;
}

int Error(const std::string& message)
{
    std::fprintf(stderr, "animc: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr, "usage: animc <description.txt> <output.anim>\n"
                             "The description's lines are listed at the top of tools/animc/AnimC.cpp.\n");
        return argc == 2 ? 0 : 1;
    }
    std::ifstream in(argv[1]);
    if (!in)
        return Error(std::string("cannot open ") + argv[1]);
    SClip clip;
    CParser parser;
    std::string error;
    if (!parser.Parse(in, clip, error))
        return Error(std::string(argv[1]) + ": " + error);
    Bytes data;
    if (!BuildClipData(clip, data, error))
        return Error(std::string(argv[1]) + ": " + error);
    Bytes file;
    Engine::AppendResource(file, kResourceAnim, data);
    if (!Engine::WriteWholeFile(argv[2], file))
        return Error(std::string("cannot write ") + argv[2]);
    return 0;
}
