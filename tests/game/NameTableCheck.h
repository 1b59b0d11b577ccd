#pragma once
// Checks a name table: every name to its value, and near misses (case, spaces,
// a shortened name) and unknown names to the table's fallback.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace GameTest {

struct SName {
    const char* name;
    int value;
};

inline std::string Lower(std::string text)
{
    for (char& ch : text)
        ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return text;
}

// Every name to its value; lower case, a trailing or leading space, a prefix
// and unknown names to the fallback.
template <typename Lookup>
void ExpectTable(const std::vector<SName>& table, Lookup lookup, int fallback, std::vector<const char*> unknown)
{
    for (const SName& entry : table) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(static_cast<int>(lookup(entry.name)), entry.value);
        const std::string name = entry.name;
        if (Lower(name) != name) {
            EXPECT_EQ(static_cast<int>(lookup(Lower(name).c_str())), fallback);
        }
        EXPECT_EQ(static_cast<int>(lookup((name + " ").c_str())), fallback);
        EXPECT_EQ(static_cast<int>(lookup((" " + name).c_str())), fallback);
        const std::string prefix = name.substr(0, name.size() - 1);
        const bool prefixIsAName = std::any_of(table.begin(), table.end(), [&](const SName& e) { return prefix == e.name; });
        if (!prefixIsAName) {
            EXPECT_EQ(static_cast<int>(lookup(prefix.c_str())), fallback);
        }
    }
    unknown.push_back("");
    unknown.push_back(nullptr);
    for (const char* name : unknown) {
        SCOPED_TRACE(name ? name : "(null)");
        EXPECT_EQ(static_cast<int>(lookup(name)), fallback);
    }
}

} // namespace GameTest
