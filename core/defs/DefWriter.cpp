/*
 * Writes definition text to a temporary file and puts it at the target path only when all of it
 * has reached the disk. Open creates the temporary file, the write methods append to it through
 * one stdio stream, and CloseFile syncs and renames it, while Abandon deletes it. Each value
 * writer checks the open flag, then calls BeginParam for the indentation, prints the key and
 * value, and calls EndParam for the separator. BeginBlock and EndBlock move the shared indent that
 * those writers use.
 */
#include "core/defs/DefWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace DefinitionBlock {

namespace {

// Keeps the slash, so "/a.def" gives "/" and not an empty name; "a.def" gives ".".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// So the rename itself survives a crash.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool CDefWriter::Open(const char* path, bool readWrite)
{
    if (file || !path || !*path)
        return false;
    // Blocks left unclosed in an earlier file must not shift this one.
    indent = 0;
    // Same folder as the target, because rename cannot cross file systems. mkstemp overwrites the
    // X characters in place, so it needs this writable copy.
    std::string temporary = std::string(path) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    // The new file keeps the permissions of the one it replaces.
    struct stat info {};
    ::fchmod(fd, ::stat(path, &info) == 0 ? (info.st_mode & 07777) : 0644);
    // From here the stream owns the descriptor and fclose closes it; only when fdopen fails must
    // it be closed by hand.
    file = ::fdopen(fd, readWrite ? "w+" : "w");
    if (!file) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    finalPath = path;
    temporaryPath = std::move(temporary);
    open = true;
    return true;
}

void CDefWriter::Close() { CloseFile(); }

int CDefWriter::CloseFile()
{
    if (!file)
        return 0;
    // The order matters: fflush hands the buffered text to the system, and only then can fsync
    // force it to disk. ferror catches failures of earlier writes, whose results the write methods
    // do not look at.
    bool written = std::fflush(file) == 0 && !std::ferror(file) && ::fsync(::fileno(file)) == 0;
    // fclose stands first so that it runs even when written is already false.
    written = std::fclose(file) == 0 && written;
    file = nullptr;
    open = false;
    if (written && std::rename(temporaryPath.c_str(), finalPath.c_str()) == 0) {
        SyncFolder(FolderOf(finalPath));
        finalPath.clear();
        temporaryPath.clear();
        return 0;
    }
    ::unlink(temporaryPath.c_str());
    finalPath.clear();
    temporaryPath.clear();
    return EOF;
}

void CDefWriter::Abandon()
{
    if (!file)
        return;
    std::fclose(file);
    file = nullptr;
    open = false;
    ::unlink(temporaryPath.c_str());
    finalPath.clear();
    temporaryPath.clear();
}

// Fixed while a file is open, since EndBlock must subtract the same step that BeginBlock added.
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

// One unit is two spaces, so the default step of 2 indents each nesting level by four.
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

// Does not test the open flag; callers must have done so, as file is null when nothing is open.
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
    // Always four decimals: 1.5 is written as 1.5000, and 0.00001 as 0.0000.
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
    // Null text is written as an empty pair of quotes.
    for (const char* c = text ? text : ""; *c; ++c) {
        switch (*c) {
        case '"': std::fputs("\\\"", file); break;
        case '\\': std::fputs("\\\\", file); break;
        // A raw line end would end the quoted value and lose the rest of the file.
        case '\n': std::fputs("\\n", file); break;
        case '\r': std::fputs("\\r", file); break;
        default: std::fputc(*c, file); break;
        }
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
    // Raised after the brace is printed, so the brace stays at the outer level and only the
    // content moves in.
    indent += indentStep;
}

void CDefWriter::EndBlock(bool newLine, bool withIndent)
{
    if (!open)
        return;
    // An EndBlock without a matching BeginBlock leaves indent alone; the unsigned subtraction
    // would otherwise wrap to a huge count.
    if (indent >= indentStep)
        indent -= indentStep;
    BeginParam(withIndent);
    std::fputs(newLine ? "}\n" : "} ", file);
}

} // namespace DefinitionBlock
