#pragma once
// Where the user's files and the installed program live.

#include <string>

namespace Platform {

// "$XDG_DATA_HOME/Quarnel/Full Juvo Tavorak/" (or under "<home>/.local/share"),
// with a trailing '/'. Created when missing; empty when there is no home or
// the folder cannot be made, never the working folder.
std::string GetUserDataFolder();

// The save folder's path for these values, without creating it: under the
// data home when it is absolute, else under the home when that is absolute,
// else empty. Either may be null.
std::string MakeUserDataFolderPath(const char* dataHome, const char* home);

// $HOME when it is an absolute path, else this user's home from the user
// database; empty when neither gives one.
std::string GetHomeFolder();

// Folder of the running executable with a trailing '/', empty when unknown.
std::string GetExecutableFolder();

// Creates every missing folder of the path (with '/' separators).
bool CreateFolders(const std::string& path);

} // namespace Platform
