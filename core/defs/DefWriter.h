#pragma once
// Writes text in the definition syntax: parameters, comments and blocks, with
// nesting shown by indentation. Every write does nothing while no file is open.

#include <cstdint>
#include <cstdio>
#include <string>

namespace DefinitionBlock {

class CDefWriter {
public:
    CDefWriter() = default;
    CDefWriter(const CDefWriter&) = delete;
    CDefWriter& operator=(const CDefWriter&) = delete;
    // A file never closed is abandoned: the old file at the path stays.
    ~CDefWriter() { Abandon(); }

    // False when a file is already open or the open fails. The text goes to a
    // temporary file beside the path, which replaces the file at the path
    // only when it is closed whole, so a failure never leaves half a file.
    bool Open(const char* path, bool readWrite);
    void Close();
    // 0 when the text was written, flushed and moved to the path; otherwise
    // non-zero, and the old file at the path is left as it was.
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
    // Quoted, with '"', '\\', a line feed and a carriage return escaped as
    // \", \\, \n and \r, which the reader undoes.
    void WriteString(const char* key, const char* text, bool newLine, bool indent);
    void WriteComment(const char* text);
    // key may be null for an unnamed block.
    void BeginBlock(const char* key, bool newLine, bool indent);
    void EndBlock(bool newLine, bool indent);

private:
    void BeginParam(bool indent);
    void EndParam(bool newLine);
    // Closes and removes the temporary file.
    void Abandon();

    std::FILE* file = nullptr;
    std::string finalPath;
    std::string temporaryPath;
    std::uint32_t indentStep = 2;
    std::uint32_t indent = 0;
    bool open = false;
};

} // namespace DefinitionBlock
