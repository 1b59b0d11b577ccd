/*
 * Maps narrow Windows-1252 keys to UTF-16 texts and holds the one shared table. Load picks a
 * language folder and reads a fixed list of files into the map as pairs of key line and text line.
 * Keys are narrowed as they are stored, so GetText can search with a plain char string and widens
 * the key back on a miss. GetTextTable gives null until CreateTextTable has succeeded and again
 * after DestroyTextTable.
 */
#include "core/TextTable.h"

#include "core/files/FileSystem.h"
#include "core/files/TextReader.h"

#include <cstdint>
#include <new>
#include <string>

namespace {

const char* const kTextFiles[] = {
    "Game.txt",  "Menu.txt",     "Quests.txt",       "Challenges.txt", "Juvos.txt", "Gods.txt",
    "Tips.txt",  "Multiplayer.txt", "Skills.txt",    "BossNames.txt",  "Achievements.txt", "Masks.txt",
    "Dialogs.txt", "Pins.txt",   "Buffs.txt",        "Wands.txt",
};

// Indexed by the language number, so the order matters, and the bound of 7 in GetLanguageFolder
// must match the length.
const char* const kLanguageFolders[] = {"Japanese/", "English/", "German/", "French/", "Spanish/", "Italian/", "Dutch/"};

// Windows-1252 bytes 0x80..0x9F; 0 where the code page leaves the byte unused
// (those map to the same code unit, as Windows does).
const char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char NarrowUnit(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    for (int i = 0; i < 32; ++i) {
        // An unused slot stands for its own byte value: 0x20AC is found at index 0 and gives byte
        // 0x80, while 0x81 matches the empty slot at index 1 and gives 0x81.
        const char16_t mapped = kCp1252High[i] ? kCp1252High[i] : static_cast<char16_t>(0x80 + i);
        if (mapped == unit)
            return static_cast<char>(0x80 + i);
    }
    return '_';
}

CTextTable* textTable = nullptr;

bool IsIntegerConversion(char16_t c)
{
    return c == u'd' || c == u'i' || c == u'u';
}

} // namespace

void WideToNarrow(const char16_t* text, std::size_t length, std::string& narrow)
{
    narrow.resize(length);
    for (std::size_t i = 0; i < length; ++i)
        narrow[i] = NarrowUnit(text[i]);
}

std::u16string NarrowToWide(std::string_view text)
{
    std::u16string wide(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        const char16_t high = byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : 0;
        wide[i] = high ? high : static_cast<char16_t>(byte);
    }
    return wide;
}

const char* CTextTable::GetLanguageFolder(int language)
{
    return language >= 0 && language < 7 ? kLanguageFolders[language] : "English/";
}

bool CTextTable::Load(int language)
{
    const std::string folder = std::string("Text/") + GetLanguageFolder(language);
    // Nothing is cleared first: a key loaded again, from a later file or another language, takes
    // the new text, and other keys keep theirs.
    for (const char* file : kTextFiles)
        LoadTextFile(folder.c_str(), "Text/English/", file);
    return true;
}

void CTextTable::LoadTextFile(const char* folder, const char* fallbackFolder, const char* fileName)
{
    const std::string name = fileName ? fileName : "";
    const std::string path = std::string(folder ? folder : "") + name;
    const std::string fallback = std::string(fallbackFolder ? fallbackFolder : "") + name;
    CTextReader reader(GetFileSystem());
    if (!reader.Open(path.c_str(), fallback.c_str()))
        return;
    std::u16string keyLine;
    std::u16string valueLine;
    std::string key;
    while (!reader.AtEnd()) {
        keyLine.clear();
        reader.ReadLine(keyLine);
        if (keyLine.empty())
            continue;
        valueLine.clear();
        reader.ReadLine(valueLine);
        // A key with no text is dropped, so the next line read is again taken as a key.
        if (valueLine.empty())
            continue;
        WideToNarrow(keyLine.data(), keyLine.size(), key);
        texts[key] = valueLine;
    }
    reader.Close();
}

std::u16string CTextTable::GetText(const char* key) const
{
    const std::string_view name = key ? key : "";
    // The map's std::less<> lets find compare the string_view directly, without building a
    // std::string.
    auto at = texts.find(name);
    return at != texts.end() ? at->second : NarrowToWide(name);
}

bool CreateTextTable()
{
    // Frees the old table, so pointers taken earlier from GetTextTable no longer hold.
    DestroyTextTable();
    textTable = new (std::nothrow) CTextTable();
    return textTable != nullptr;
}

void DestroyTextTable()
{
    delete textTable;
    textTable = nullptr;
}

CTextTable* GetTextTable() { return textTable; }

std::u16string FormatNumberText(std::u16string_view text, std::int64_t number, std::size_t maxUnits)
{
    std::u16string out(text);
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        if (text[at] != u'%')
            continue;
        // "%%" is two characters of text, never the start of a token.
        if (text[at + 1] == u'%') {
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        // Only one 'l' is skipped, and only when something follows it, so text[end] stays in
        // range; "%lld" is not a token.
        if (text[end] == u'l' && end + 1 < text.size())
            ++end;
        if (IsIntegerConversion(text[end])) {
            const std::string digits = std::to_string(number);
            // "Level %d!" with 12: at is 6 and end is 7, giving "Level " + "12" + "!".
            out.assign(text.substr(0, at));
            out.append(digits.begin(), digits.end());
            out.append(text.substr(end + 1));
            break;
        }
    }
    if (out.size() > maxUnits)
        out.resize(maxUnits);
    return out;
}
