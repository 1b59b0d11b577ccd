#pragma once
// Enumerates the entries of one folder (used to discover pack archives).

#include <filesystem>
#include <string>

class CFileSystem;

struct SFileFinderEntry {
    char name[256] = {};
    bool isDirectory = false;
};

class CFileFinder {
public:
    explicit CFileFinder(CFileSystem* owner) : owner(owner) {}
    ~CFileFinder() { Close(); }
    CFileFinder(const CFileFinder&) = delete;
    CFileFinder& operator=(const CFileFinder&) = delete;

    // Closes an open enumeration; false when the folder cannot be listed.
    bool Begin(const char* folder);
    // The next entry; false at the end. The first call after Begin restarts
    // the listing.
    bool Next(SFileFinderEntry& entry);
    // The next file (not a folder) whose name is "<at least one character>.<extension>",
    // compared case-sensitively.
    bool NextWithExtension(const char* extension, SFileFinderEntry& entry);
    void Close();

    CFileSystem* GetOwner() const { return owner; }

private:
    bool Restart();

    CFileSystem* owner;
    std::string folder;
    std::filesystem::directory_iterator iterator;
    bool active = false;
    bool firstCall = false;
};
