#include "core/files/File.h"

#include "core/files/FileSystem.h"

#include <sys/stat.h>

#include <cstring>

namespace {

// Longer paths than this are refused rather than cut, so that a cut path
// never opens some other file.
constexpr std::size_t kMaxFullPathLength = 4095;

void CopyName(char* destination, const char* source)
{
    std::size_t length = std::strlen(source);
    if (length > CFile::kMaxNameLength)
        length = CFile::kMaxNameLength;
    std::memcpy(destination, source, length);
    destination[length] = '\0';
}

} // namespace

CFile::CFile(CFileSystem* owner) : IFile(owner) {}

CFile::~CFile() { Close(); }

bool CFile::OpenStream(const std::string& fullPath, const char* givenName)
{
    if (fullPath.empty() || fullPath.size() > kMaxFullPathLength)
        return false;
    std::FILE* candidate = std::fopen(fullPath.c_str(), "rb");
    if (!candidate)
        return false;
    // Folders open fine with fopen on this platform; only regular files count,
    // and only sizes the interface can report.
    struct stat info {};
    if (fstat(fileno(candidate), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::uint64_t>(info.st_size) > 0xFFFFFFFFull) {
        std::fclose(candidate);
        return false;
    }
    stream = candidate;
    size = static_cast<std::uint32_t>(info.st_size);
    position = 0;
    CopyName(name, givenName);
    return true;
}

bool CFile::Open(const char* path)
{
    Close();
    if (!path)
        return false;
    if (!owner)
        return OpenStream(path, path);
    const std::string& base = owner->GetBasePath();
    if (!base.empty() && OpenStream(base + path, path))
        return true;
    const std::string& root = owner->GetDataRoot();
    if (OpenStream(root + GetDataPlatformFolder() + path, path))
        return true;
    return OpenStream(root + GetDataCommonFolder() + path, path);
}

bool CFile::OpenExact(const char* path)
{
    Close();
    return path && OpenStream(path, path);
}

void CFile::Close()
{
    if (stream)
        std::fclose(stream);
    stream = nullptr;
    name[0] = '\0';
    size = 0;
    position = 0;
}

std::uint32_t CFile::Read(void* buffer, std::uint32_t count)
{
    if (!stream || !buffer || position >= size)
        return 0;
    // The size measured at open is the file's size for its readers, even if
    // the file grows meanwhile.
    const std::uint64_t left = size - position;
    const std::size_t wanted = static_cast<std::size_t>(count < left ? count : left);
    const std::size_t got = std::fread(buffer, 1, wanted, stream);
    position += got;
    return static_cast<std::uint32_t>(got);
}

void CFile::Rewind()
{
    if (stream)
        std::rewind(stream);
    position = 0;
}

bool CFile::Seek(std::uint64_t target)
{
    if (!stream || target > size)
        return false;
    if (fseeko(stream, static_cast<off_t>(target), SEEK_SET) != 0)
        return false;
    position = target;
    return true;
}

void CloseFile(IFile* file) { delete file; }
