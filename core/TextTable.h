#pragma once
// Localised text by key. A key the table lacks comes back as itself, so a
// missing translation shows its key instead of failing.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class CTextTable {
public:
    // Loads the sixteen files of the language's folder under "Text/"; a file
    // missing there comes from "Text/English/". Always true.
    bool Load(int language);
    // One file of key and text line pairs: folder + name as a loose file or
    // from the archives, else fallbackFolder + name from the archives. A file
    // without the UTF-16 byte-order mark, or missing everywhere, adds nothing.
    void LoadTextFile(const char* folder, const char* fallbackFolder, const char* fileName);

    // A copy of the text, or the key itself widened through the code page.
    std::u16string GetText(const char* key) const;
    // Finds the key or inserts it with an empty text.
    std::u16string& operator[](const std::string& key) { return texts[key]; }
    std::size_t GetCount() const { return texts.size(); }

    static const char* GetLanguageFolder(int language);

private:
    std::map<std::string, std::u16string, std::less<>> texts;
};

// The process-wide table, made by the entry point after the settings are read.
bool CreateTextTable();
void DestroyTextTable();
CTextTable* GetTextTable();

// Each code unit on its own to one Windows-1252 byte, "_" where the code page
// has no byte for it.
void WideToNarrow(const char16_t* text, std::size_t length, std::string& narrow);
// Each Windows-1252 byte on its own to one code unit.
std::u16string NarrowToWide(std::string_view text);

// A number put into a localised text without reading the text as a format:
// the first integer token ("%d", "%i" or "%u", with or without an "l") is
// replaced by the number, and every other "%" stays as it stands, so a
// translation with a stray "%s" shows it instead of reading garbage. A text
// without a token is kept as it is. At most maxUnits code units come back.
constexpr std::size_t kNumberTextUnits = 128;
std::u16string FormatNumberText(std::u16string_view text, std::int64_t number,
                                std::size_t maxUnits = kNumberTextUnits);
