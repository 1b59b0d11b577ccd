#pragma once
// String helpers of the text code: bounded narrow copies and the byte-wise
// widening of narrow text (Windows-1252, one byte to one code unit).

#include <cstdint>
#include <string>

namespace Engine {

// Resizes wide to exactly count code units, then widens each of the count
// bytes on its own; a null narrow leaves count zero units.
void ToWide(const char* narrow, std::int32_t count, std::u16string& wide);
std::u16string ToWide(const char* narrow);

// length > 0: at most length - 1 characters, then zeros up to length bytes;
// length < 0: the whole source; 0 or a null destination: nothing.
char* CopyStringN(char* destination, const char* source, std::int32_t length);
// Appends within size bytes (size < 0: without bound); the destination's
// current text must be shorter than size.
char* AppendStringN(char* destination, const char* source, std::int32_t size);

} // namespace Engine
