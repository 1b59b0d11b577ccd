#pragma once
// Reads a UTF-16 little-endian text with a byte-order mark line by line.

#include <cstdint>
#include <string>

class CFileSystem;

class CTextReader {
public:
    explicit CTextReader(CFileSystem* owner) : owner(owner) {}
    ~CTextReader() { Close(); }
    CTextReader(const CTextReader&) = delete;
    CTextReader& operator=(const CTextReader&) = delete;

    // The path as a loose disk file, else from the archives, else the
    // fall-back path from the archives. Fails without the byte-order mark.
    bool Open(const char* path, const char* fallbackPath);
    // Appends the next line's code units (CR and LF dropped) to line; gives AtEnd.
    bool ReadLine(std::u16string& line);
    bool AtEnd() const { return !open || position + 1 >= size; }
    void Close();
    bool IsOpen() const { return open; }

private:
    CFileSystem* owner;
    unsigned char* text = nullptr;
    std::uint32_t size = 0;
    std::uint32_t position = 0;
    bool open = false;
};
