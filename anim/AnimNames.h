#pragma once
// Name tables of the animation data: exact, case-sensitive matches in table
// order; the first equal name gives its index.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Anim {

template <std::size_t N>
std::int32_t FindAnimName(const char* const (&names)[N], const char* name, std::int32_t defaultValue, bool* found = nullptr)
{
    if (name)
        for (std::size_t i = 0; i < N; ++i)
            if (std::strcmp(names[i], name) == 0) {
                if (found)
                    *found = true;
                return static_cast<std::int32_t>(i);
            }
    if (found)
        *found = false;
    return defaultValue;
}

// Copies at most 63 characters and terminates; null gives the empty string.
inline void CopyAnimName(char (&destination)[64], const char* source)
{
    std::size_t length = 0;
    if (source)
        while (length < sizeof destination - 1 && source[length] != '\0')
            ++length;
    if (length)
        std::memcpy(destination, source, length);
    destination[length] = '\0';
}

} // namespace Anim
