#include "core/defs/DefWriter.h"

namespace DefinitionBlock {

bool CDefWriter::Open(const char* path, bool readWrite)
{
    if (file || !path)
        return false;
    indent = 0;
    file = std::fopen(path, readWrite ? "w+" : "w");
    if (!file)
        return false;
    open = true;
    return true;
}

void CDefWriter::Close() { CloseFile(); }

int CDefWriter::CloseFile()
{
    int result = 0;
    if (file)
        result = std::fclose(file);
    file = nullptr;
    open = false;
    return result;
}

void CDefWriter::SetIndentStep(std::uint32_t step)
{
    if (!open)
        indentStep = step;
}

void CDefWriter::NewLine()
{
    if (open)
        std::fputc('\n', file);
}

void CDefWriter::WriteIndent(std::uint32_t units)
{
    if (!open)
        return;
    for (std::uint32_t i = 0; i < units; ++i)
        std::fputs("  ", file);
}

void CDefWriter::BeginParam(bool withIndent)
{
    if (withIndent)
        WriteIndent(indent);
}

void CDefWriter::EndParam(bool newLine) { std::fputc(newLine ? '\n' : ' ', file); }

void CDefWriter::WriteInt(const char* key, std::int32_t value, bool newLine, bool withIndent)
{
    if (!open)
        return;
    BeginParam(withIndent);
    std::fprintf(file, "*%s %d", key ? key : "", static_cast<int>(value));
    EndParam(newLine);
}

void CDefWriter::WriteUInt(const char* key, std::uint32_t value, bool newLine, bool withIndent)
{
    if (!open)
        return;
    BeginParam(withIndent);
    std::fprintf(file, "*%s %u", key ? key : "", static_cast<unsigned>(value));
    EndParam(newLine);
}

void CDefWriter::WriteFloat(const char* key, float value, bool newLine, bool withIndent)
{
    if (!open)
        return;
    BeginParam(withIndent);
    std::fprintf(file, "*%s %.4f", key ? key : "", static_cast<double>(value));
    EndParam(newLine);
}

void CDefWriter::WriteBool(const char* key, bool value, bool newLine, bool withIndent)
{
    if (!open)
        return;
    BeginParam(withIndent);
    std::fprintf(file, "*%s %c", key ? key : "", value ? '1' : '0');
    EndParam(newLine);
}

void CDefWriter::WriteString(const char* key, const char* text, bool newLine, bool withIndent)
{
    if (!open)
        return;
    BeginParam(withIndent);
    std::fprintf(file, "*%s \"", key ? key : "");
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '"' || *c == '\\')
            std::fputc('\\', file);
        std::fputc(*c, file);
    }
    std::fputc('"', file);
    EndParam(newLine);
}

void CDefWriter::WriteComment(const char* text)
{
    if (!open)
        return;
    WriteIndent(indent);
    std::fprintf(file, "//%s\n", text ? text : "");
}

void CDefWriter::BeginBlock(const char* key, bool newLine, bool withIndent)
{
    if (!open)
        return;
    if (key) {
        BeginParam(withIndent);
        std::fprintf(file, "*%s", key);
        EndParam(newLine);
    }
    BeginParam(withIndent);
    std::fputs(newLine ? "{\n" : "{ ", file);
    indent += indentStep;
}

void CDefWriter::EndBlock(bool newLine, bool withIndent)
{
    if (!open)
        return;
    if (indent >= indentStep)
        indent -= indentStep;
    BeginParam(withIndent);
    std::fputs(newLine ? "}\n" : "} ", file);
}

} // namespace DefinitionBlock
