/*
 * Checks how the save folder is chosen from the data home and the home, and where the home comes
 * from when HOME is of no use. The first test passes its inputs as arguments; the second changes
 * HOME for the whole process and has to put it back.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

TEST(SaveFolder, PathFromTheDataHomeOrTheHome)
{
    struct SCase {
        const char* dataHome;
        const char* home;
        std::string folder;
    };
    // An absolute data home wins and needs no home; otherwise .local/share is added to the home. A
    // trailing slash makes no difference: /data and /data/ give the same folder.
    const SCase cases[] = {
        {"/data", "/home/u", "/data/Quarnel/Full Juvo Tavorak/"},
        {"/data/", nullptr, "/data/Quarnel/Full Juvo Tavorak/"},
        {nullptr, "/home/u", "/home/u/.local/share/Quarnel/Full Juvo Tavorak/"},
        {"", "/home/u/", "/home/u/.local/share/Quarnel/Full Juvo Tavorak/"},
        {"relative", "/home/u", "/home/u/.local/share/Quarnel/Full Juvo Tavorak/"},
        // No absolute home at all: no folder, rather than the working folder.
        {nullptr, nullptr, ""},
        {"", "", ""},
        {"relative", "also-relative", ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.dataHome ? c.dataHome : "(null)") + " " + (c.home ? c.home : "(null)"));
        EXPECT_EQ(Platform::MakeUserDataFolderPath(c.dataHome, c.home), c.folder);
    }
}

// Without HOME the user database still gives the home folder.
TEST(SaveFolder, HomeFromTheUserDatabaseWhenHomeIsUnset)
{
    const char* previous = std::getenv("HOME");
    // Copied now, since setenv may invalidate what getenv returned; later the old pointer is only
    // tested for null.
    const std::string saved = previous ? previous : "";
    const passwd* entry = getpwuid(getuid());
    const std::string expected = entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : "";
    // The cast gives the list a single element type, const char*.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative"}) {
        if (value)
            setenv("HOME", value, 1);
        else
            unsetenv("HOME");
        EXPECT_EQ(Platform::GetHomeFolder(), expected) << (value ? value : "(unset)");
    }
    setenv("HOME", "/somewhere/else", 1);
    EXPECT_EQ(Platform::GetHomeFolder(), "/somewhere/else");
    if (previous)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
}
