#pragma once
// Writes text in the definition syntax: parameters, comments and blocks, with
// nesting shown by indentation. Every write does nothing while no file is open.

#include <cstdint>
#include <cstdio>

namespace DefinitionBlock {

class CDefWriter {
public:
    CDefWriter() = default;
    CDefWriter(const CDefWriter&) = delete;
    CDefWriter& operator=(const CDefWriter&) = delete;
    // The user closes the file; this only keeps the stream from leaking.
    ~CDefWriter() { Close(); }

    // False when a file is already open or the open fails. Empties the file.
    bool Open(const char* path, bool readWrite);
    void Close();
    // The standard library's close result: 0 on success (buffered write errors included).
    int CloseFile();
    // Taken only while no file is open.
    void SetIndentStep(std::uint32_t step);
    bool IsOpen() const { return open; }

    void NewLine();
    void WriteIndent(std::uint32_t units);
    void WriteInt(const char* key, std::int32_t value, bool newLine, bool indent);
    void WriteUInt(const char* key, std::uint32_t value, bool newLine, bool indent);
    void WriteFloat(const char* key, float value, bool newLine, bool indent);
    void WriteBool(const char* key, bool value, bool newLine, bool indent);
    // Quoted, with '"' and '\' escaped by a backslash.
    void WriteString(const char* key, const char* text, bool newLine, bool indent);
    void WriteComment(const char* text);
    // key may be null for an unnamed block.
    void BeginBlock(const char* key, bool newLine, bool indent);
    void EndBlock(bool newLine, bool indent);

private:
    void BeginParam(bool indent);
    void EndParam(bool newLine);

    std::FILE* file = nullptr;
    std::uint32_t indentStep = 2;
    std::uint32_t indent = 0;
    bool open = false;
};

} // namespace DefinitionBlock
