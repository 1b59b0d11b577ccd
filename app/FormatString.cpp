/*
 * Formats into the caller's buffer with vsnprintf; the variadic form forwards to the va_list form,
 * so both handle errors alike.
 */
#include "app/FormatString.h"

#include <cstdio>

int FormatStringV(char* buffer, std::size_t size, const char* format, va_list arguments)
{
    if (!buffer || size == 0)
        return -1;
    // With size 4, the text "abcdef" leaves "abc" in the buffer and returns 6, so a result of size
    // or more means the text was cut.
    const int result = std::vsnprintf(buffer, size, format ? format : "", arguments);
    buffer[size - 1] = '\0';
    if (result < 0)
        buffer[0] = '\0';
    return result;
}

int FormatString(char* buffer, std::size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int result = FormatStringV(buffer, size, format, arguments);
    va_end(arguments);
    return result;
}
