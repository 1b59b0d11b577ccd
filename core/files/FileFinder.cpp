/*
 * Walks one folder with a std::filesystem iterator and copies entry names into a fixed-size
 * record. Begin stores the folder and lists it once to learn whether it can be listed at all; the
 * first Next lists it again, and later calls step the same iterator. NextWithExtension is a filter
 * on top of Next, so both advance one shared position. After Close, Next returns false until
 * another Begin succeeds.
 */
#include "core/files/FileFinder.h"

#include <cstring>
#include <system_error>

bool CFileFinder::Restart()
{
    std::error_code error;
    iterator = std::filesystem::directory_iterator(folder, error);
    if (error) {
        // An end iterator makes a later Next stop at once instead of stepping a failed listing.
        iterator = std::filesystem::directory_iterator();
        return false;
    }
    return true;
}

bool CFileFinder::Begin(const char* path)
{
    Close();
    if (!path || std::strlen(path) >= 256)
        return false;
    // An empty path means the working folder.
    folder = *path ? path : ".";
    if (!Restart())
        return false;
    active = true;
    firstCall = true;
    return true;
}

bool CFileFinder::Next(SFileFinderEntry& entry)
{
    if (!active)
        return false;
    if (firstCall) {
        firstCall = false;
        if (!Restart())
            return false;
    }
    std::error_code error;
    while (iterator != std::filesystem::directory_iterator()) {
        const std::filesystem::directory_entry& current = *iterator;
        // Name and kind are taken before the increment, because stepping the iterator ends the
        // life of the entry that current refers to.
        const std::string name = current.path().filename().string();
        const bool isDirectory = current.is_directory(error);
        iterator.increment(error);
        // An error while stepping ends the listing after this entry, which is still delivered.
        if (error)
            iterator = std::filesystem::directory_iterator();
        // A name of 256 bytes or more does not fit with its terminator and is skipped, not cut.
        if (name.size() >= sizeof entry.name)
            continue;
        std::memcpy(entry.name, name.c_str(), name.size() + 1);
        entry.isDirectory = isDirectory;
        return true;
    }
    return false;
}

bool CFileFinder::NextWithExtension(const char* extension, SFileFinderEntry& entry)
{
    if (!extension)
        return false;
    const std::size_t extensionLength = std::strlen(extension);
    while (Next(entry)) {
        if (entry.isDirectory)
            continue;
        const std::size_t length = std::strlen(entry.name);
        // Room for the dot and one character before it: with "pak", "a.pak" (5) passes and ".pak"
        // (4) does not. It also keeps tail[-1] inside the name.
        if (length < extensionLength + 2)
            continue;
        const char* tail = entry.name + length - extensionLength;
        if (tail[-1] == '.' && std::strcmp(tail, extension) == 0)
            return true;
    }
    return false;
}

void CFileFinder::Close()
{
    iterator = std::filesystem::directory_iterator();
    folder.clear();
    active = false;
    firstCall = false;
}
