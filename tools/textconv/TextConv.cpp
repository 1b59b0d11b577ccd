// textconv: turns a text table kept as UTF-8 in the repository into the
// UTF-16 little-endian file with a byte-order mark that the game reads.
// The source is checked on the way: valid UTF-8, and lines taken in pairs of
// a key (printable ASCII, no blanks) and a non-empty text; empty lines
// between pairs are allowed, as the reader skips them.

#include "engine/resources/RecordIo.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void PrintUsage()
{
    std::fprintf(stderr, "usage: textconv <input.txt> <output.txt>\n"
                         "Reads UTF-8 (an optional UTF-8 byte-order mark is dropped, CR characters are\n"
                         "removed) and writes UTF-16 little-endian with the byte-order mark 0xFEFF.\n");
}

int Error(const std::string& file, std::size_t line, const std::string& message)
{
    if (line)
        std::fprintf(stderr, "%s:%zu: %s\n", file.c_str(), line, message.c_str());
    else
        std::fprintf(stderr, "textconv: %s: %s\n", file.c_str(), message.c_str());
    return 1;
}

// Decodes one code point at text[i], advancing i; false on a malformed,
// overlong or surrogate sequence or a value above U+10FFFF.
bool DecodeUtf8(const std::string& text, std::size_t& i, std::uint32_t& codePoint)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        ++i;
        return true;
    }
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return false;
    }
    if (text.size() - i <= extra)
        return false;
    for (std::size_t k = 1; k <= extra; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return false;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return false;
    i += extra + 1;
    return true;
}

void PutUnit(std::vector<unsigned char>& out, std::uint32_t unit)
{
    out.push_back(static_cast<unsigned char>(unit & 0xFF));
    out.push_back(static_cast<unsigned char>((unit >> 8) & 0xFF));
}

bool IsKey(const std::string& line)
{
    for (char c : line)
        if (c <= ' ' || c > '~')
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        PrintUsage();
        return 1;
    }
    const std::string inputPath = argv[1];
    const std::string outputPath = argv[2];
    std::ifstream input(inputPath, std::ios::binary);
    if (!input)
        return Error(inputPath, 0, "cannot open the file");
    std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    if (input.bad())
        return Error(inputPath, 0, "cannot read the file");
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);

    std::vector<unsigned char> out;
    out.reserve(2 + text.size() * 2);
    PutUnit(out, 0xFEFF);
    std::string line;
    std::size_t lineNumber = 1;
    bool expectingText = false; // the last non-empty line was a key
    std::size_t keyLine = 0;
    auto endLine = [&]() -> int {
        if (expectingText) {
            if (line.empty())
                return Error(inputPath, keyLine, "the key has no text on the next line");
            expectingText = false;
        } else if (!line.empty()) {
            if (!IsKey(line))
                return Error(inputPath, lineNumber, "a key must be printable ASCII without blanks: " + line);
            expectingText = true;
            keyLine = lineNumber;
        }
        line.clear();
        ++lineNumber;
        return 0;
    };
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        std::uint32_t codePoint = 0;
        if (!DecodeUtf8(text, i, codePoint))
            return Error(inputPath, lineNumber, "not valid UTF-8");
        if (codePoint == '\r')
            continue;
        if (codePoint == 0)
            return Error(inputPath, lineNumber, "a zero character");
        if (codePoint == '\n') {
            if (endLine() != 0)
                return 1;
            PutUnit(out, '\n');
            continue;
        }
        line.append(text, start, i - start);
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            PutUnit(out, 0xD800 + (codePoint >> 10));
            PutUnit(out, 0xDC00 + (codePoint & 0x3FF));
        } else {
            PutUnit(out, codePoint);
        }
    }
    if (!line.empty() || expectingText) {
        if (endLine() != 0)
            return 1;
        if (expectingText)
            return Error(inputPath, keyLine, "the key has no text on the next line");
        PutUnit(out, '\n');
    }

    // Written beside the target and renamed, so a failed run leaves no half file.
    if (!Engine::WriteWholeFile(outputPath, out))
        return Error(outputPath, 0, "cannot write the file");
    return 0;
}
