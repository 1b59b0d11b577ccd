/*
 * Loads a whole text into one buffer and hands it out a line at a time, with position as the byte
 * offset of the next code unit. A failed open leaves the reader closed, and a closed reader counts
 * as being at its end.
 */
#include "core/files/TextReader.h"

#include "core/StringUtils.h"
#include "core/files/FileSystem.h"
#include "core/memory/MemoryManager.h"

bool CTextReader::Open(const char* path, const char* fallbackPath)
{
    Close();
    if (!owner)
        return false;
    const char* source = fallbackPath;
    bool diskOnly = false;
    if (path && owner->DiskFileExists(path)) {
        source = path;
        diskOnly = true;
    } else if (path && owner->IsInPack(path)) {
        source = path;
    }
    if (!source)
        return false;
    std::uint32_t loaded = 0;
    text = static_cast<unsigned char*>(owner->LoadFile(source, MEMCAT_DEFAULT_MEM2, &loaded, diskOnly));
    if (!text)
        return false;
    // The mark is the bytes FF FE. The buffer is already in text, so Close frees it on this path.
    if (loaded < 2 || ReadLittleEndian16(text) != 0xFEFF) {
        Close();
        return false;
    }
    size = loaded;
    position = 2;
    open = true;
    return true;
}

bool CTextReader::ReadLine(std::u16string& line)
{
    // A dangling odd byte at the end is no code unit and is never read.
    while (!AtEnd()) {
        const char16_t unit = static_cast<char16_t>(ReadLittleEndian16(text + position));
        position += 2;
        if (unit == u'\n')
            break;
        if (unit != u'\r')
            line.push_back(unit);
    }
    // True can come together with the last line, so the caller must use line before it stops.
    return AtEnd();
}

void CTextReader::Close()
{
    FreeFileBuffer(text);
    text = nullptr;
    size = 0;
    position = 0;
    open = false;
}
