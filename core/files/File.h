#pragma once
// Sequential byte sources: a disk file (CFile) or a pack entry (CPackedFile).
// Files are read front to back; Rewind is the only way back.

#include <cstdint>
#include <cstdio>
#include <string>

class CFileSystem;

class IFile {
public:
    virtual ~IFile() = default;
    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;

    // Closes whatever was open, then opens the path.
    virtual bool Open(const char* path) = 0;
    // Safe when nothing is open.
    virtual void Close() = 0;
    // The path of the last successful open (at most 255 characters); empty after Close.
    virtual const char* GetName() const = 0;
    virtual std::uint32_t GetSize() const = 0;
    // Copies up to count bytes; gives the number copied.
    virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;
    // Content bytes delivered so far; never more than GetSize.
    virtual std::uint32_t Tell() const = 0;
    virtual void Rewind() = 0;

    CFileSystem* GetOwner() const { return owner; }

protected:
    explicit IFile(CFileSystem* owner) : owner(owner) {}

    CFileSystem* owner;
};

// A disk file. Open follows the disk search order of the owning file system
// (save folder, then "DataPC/", then "DataCommon/"); without an owner the path
// is opened as given.
class CFile : public IFile {
public:
    static constexpr std::size_t kMaxNameLength = 255;

    explicit CFile(CFileSystem* owner);
    ~CFile() override;

    bool Open(const char* path) override;
    // Opens exactly this path, without the search order (archives, tools).
    bool OpenExact(const char* path);
    void Close() override;
    const char* GetName() const override { return name; }
    std::uint32_t GetSize() const override { return size; }
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    std::uint32_t Tell() const override { return static_cast<std::uint32_t>(position); }
    void Rewind() override;

    // Absolute position from the start, at most the size; false when nothing
    // is open or the seek fails.
    bool Seek(std::uint64_t target);
    bool IsOpen() const { return stream != nullptr; }

private:
    bool OpenStream(const std::string& fullPath, const char* givenName);

    std::FILE* stream = nullptr;
    char name[kMaxNameLength + 1] = {};
    std::uint32_t size = 0;
    std::uint64_t position = 0;
};

// Destroys a file through its virtual destructor; null is fine.
void CloseFile(IFile* file);
