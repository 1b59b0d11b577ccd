#pragma once
// Where the user's files and the installed program live.

#include <string>

namespace Platform {

// "$XDG_DATA_HOME/Quarnel/Full Juvo Tavorak/" (or under "$HOME/.local/share"),
// with a trailing '/'. Created when missing; empty when that fails.
std::string GetUserDataFolder();

// Folder of the running executable with a trailing '/', empty when unknown.
std::string GetExecutableFolder();

// Creates every missing folder of the path (with '/' separators).
bool CreateFolders(const std::string& path);

} // namespace Platform
