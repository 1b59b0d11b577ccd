/*
 * Finds the user's data folder and the program's own folder, and creates folders on the way.
 * GetUserDataFolder reads the environment, lets MakeUserDataFolderPath build the path from those
 * values alone, then has CreateFolders make it. Failure is reported as an empty string or false.
 */
#include "platform/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Platform {

bool CreateFolders(const std::string& path)
{
    if (path.empty())
        return false;
    std::string partial;
    partial.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        partial.push_back(path[i]);
        const bool atEnd = i + 1 == path.size();
        // Each prefix that ends in a slash is made in turn: "/a/b" gives "/a/" and then "/a/b".
        // The root alone is skipped.
        if ((path[i] == '/' || atEnd) && partial != "/") {
            if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so the last word is whether
    // the whole path is a folder.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

} // namespace

std::string MakeUserDataFolderPath(const char* dataHome, const char* home)
{
    // With no usable data home, "/home/u" and "/home/u/" both lead to "/home/u/.local/share/" plus
    // the fixed folders.
    std::string base;
    if (IsAbsolute(dataHome))
        base = dataHome;
    else if (IsAbsolute(home))
        base = std::string(home) + (home[std::strlen(home) - 1] == '/' ? "" : "/") + ".local/share";
    else
        return std::string();
    if (base.back() != '/')
        base.push_back('/');
    return base + "Quarnel/Full Juvo Tavorak/";
}

std::string GetHomeFolder()
{
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home))
        return home;
    // Services and sandboxes often run without HOME; the user database still knows.
    long capacity = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit, which lands here too.
    if (capacity < 1024)
        capacity = 16384;
    std::vector<char> buffer(static_cast<std::size_t>(capacity));
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !IsAbsolute(found->pw_dir))
        return std::string();
    // pw_dir points into the local buffer; the returned string is a copy made before that buffer
    // goes.
    return found->pw_dir;
}

std::string GetUserDataFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string home = IsAbsolute(dataHome) ? std::string() : GetHomeFolder();
    const std::string folder = MakeUserDataFolderPath(dataHome, home.c_str());
    if (folder.empty() || !CreateFolders(folder))
        return std::string();
    return folder;
}

std::string GetExecutableFolder()
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return std::string();
    // readlink writes no terminating zero, so the returned length marks the end.
    std::string path(buffer, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash + 1);
}

} // namespace Platform
