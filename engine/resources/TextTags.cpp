/*
 * Copies, appends and widens narrow text in buffers the callers own. The sign of the length picks
 * bounded or unbounded work. AppendStringN finds the end of the text and hands the remaining room
 * to CopyStringN, so both cut and zero-fill alike.
 */
#include "engine/resources/TextTags.h"

#include "core/TextTable.h"

#include <cstring>
#include <string_view>

namespace Engine {

void ToWide(const char* narrow, std::int32_t count, std::u16string& wide)
{
    // A negative count is taken as zero and gives an empty string.
    const std::size_t length = count > 0 ? static_cast<std::size_t>(count) : 0;
    wide.assign(length, u'\0');
    if (narrow && length > 0)
        wide = NarrowToWide(std::string_view(narrow, length));
}

std::u16string ToWide(const char* narrow)
{
    std::u16string wide;
    if (narrow)
        ToWide(narrow, static_cast<std::int32_t>(std::strlen(narrow)), wide);
    return wide;
}

char* CopyStringN(char* destination, const char* source, std::int32_t length)
{
    if (!destination || length == 0)
        return destination;
    if (!source) {
        destination[0] = '\0';
        return destination;
    }
    if (length < 0) {
        std::memmove(destination, source, std::strlen(source) + 1);
        return destination;
    }
    const std::size_t room = static_cast<std::size_t>(length);
    // One byte is held back for the terminator: "hello" with length 4 copies "hel" and one zero,
    // "ab" with length 5 copies two characters and three zeros.
    const std::size_t copied = strnlen(source, room - 1);
    std::memmove(destination, source, copied);
    std::memset(destination + copied, 0, room - copied);
    return destination;
}

char* AppendStringN(char* destination, const char* source, std::int32_t size)
{
    if (!destination || size == 0)
        return destination;
    if (!source) {
        destination[0] = '\0';
        return destination;
    }
    if (size < 0) {
        std::strcat(destination, source);
        return destination;
    }
    const std::size_t current = strnlen(destination, static_cast<std::size_t>(size));
    // A destination already as long as its buffer gets nothing more.
    if (current >= static_cast<std::size_t>(size))
        return destination;
    // The room left is at least 1 here, so CopyStringN cannot take its zero or unbounded path.
    CopyStringN(destination + current, source, size - static_cast<std::int32_t>(current));
    return destination;
}

} // namespace Engine
