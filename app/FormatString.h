#pragma once
// vsnprintf into a fixed buffer that is always terminated: an overlong result
// is cut, never left open.

#include <cstdarg>
#include <cstddef>

#if defined(__GNUC__)
#define FJT_PRINTF_FORMAT(formatIndex, firstArgument) __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define FJT_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

// Returns what vsnprintf returned (the untruncated length, or negative on error).
int FormatString(char* buffer, std::size_t size, const char* format, ...) FJT_PRINTF_FORMAT(3, 4);
int FormatStringV(char* buffer, std::size_t size, const char* format, va_list arguments);
