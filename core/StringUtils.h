#pragma once
// Small shared helpers: the canonical path form, bounded compare, CRC-32,
// byte order, integer clamp and the Halloween date test.

#include <cstddef>
#include <cstdint>
#include <string>

// Backslashes become '/', A-Z become a-z, every other byte stays.
void NormalisePath(const std::string& source, std::string& destination);
std::string NormalisePath(const std::string& source);
// Writes the normalised form of a zero-terminated string into buffer; keeps at
// most capacity - 1 characters and always terminates. A negative capacity
// means unbounded; a null buffer or capacity 0 does nothing.
char* NormalisePathBuffer(const char* source, char* buffer, int capacity);

// The CRC register run over the bytes (reflected 0xEDB88320). No inversion on
// entry or exit: start with 0xFFFFFFFF and store the register as it ends, i.e.
// the bitwise complement of the usual CRC-32 of the same bytes.
std::uint32_t Crc32(const void* data, std::size_t length, std::uint32_t crcRegister);
constexpr std::uint32_t kCrc32Start = 0xFFFFFFFFu;

std::uint32_t ReadBigEndian32(const void* pointer);
std::uint32_t ReadLittleEndian32(const void* pointer);
std::uint16_t ReadBigEndian16(const void* pointer);
std::uint16_t ReadLittleEndian16(const void* pointer);
// Byte-reversed only when bigEndian is 1.
std::uint32_t ReadUInt32Endian(int bigEndian, const void* pointer);
void WriteBigEndian32(void* pointer, std::uint32_t value);
void WriteLittleEndian32(void* pointer, std::uint32_t value);
void WriteBigEndian16(void* pointer, std::uint16_t value);
void WriteLittleEndian16(void* pointer, std::uint16_t value);

// n > 0: bounded compare of at most n characters; n == 0: equal; n < 0: whole
// strings as unsigned bytes. Result is -1, 0 or 1.
int CompareStringsN(const char* a, const char* b, int n);

// The high bound is applied first, so a low bound above the high one wins.
int ClampInt(int value, int low, int high);

bool IsHalloweenDate(int year, int month, int day);
// From the local date.
bool IsHalloweenDate();
