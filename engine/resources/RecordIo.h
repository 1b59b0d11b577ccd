#pragma once
// Little-endian field readers and writers for the compiled records of fonts,
// models, meshes and material sets, shared by the loaders and the content
// tools. The reader never passes its end: a read that does not fit marks it
// failed and yields zeros.

#include "core/StringUtils.h"
#include "core/files/Resource.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Engine {

inline float ReadFloat32(const unsigned char* bytes)
{
    const std::uint32_t bits = ReadLittleEndian32(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

class CRecordReader {
public:
    CRecordReader(const unsigned char* data, std::uint64_t size) : data(data), size(data ? size : 0) {}

    std::uint32_t U32()
    {
        const unsigned char* at = Take(4);
        return at ? ReadLittleEndian32(at) : 0;
    }
    std::uint16_t U16()
    {
        const unsigned char* at = Take(2);
        return at ? ReadLittleEndian16(at) : 0;
    }
    std::int32_t S32() { return static_cast<std::int32_t>(U32()); }
    float F32()
    {
        const unsigned char* at = Take(4);
        return at ? ReadFloat32(at) : 0.0f;
    }
    void Bytes(void* destination, std::uint64_t count)
    {
        const unsigned char* at = Take(count);
        if (at)
            std::memcpy(destination, at, static_cast<std::size_t>(count));
        else
            std::memset(destination, 0, static_cast<std::size_t>(count));
    }
    void Skip(std::uint64_t count) { Take(count); }

    bool Ok() const { return ok; }
    std::uint64_t Remaining() const { return size - position; }

private:
    const unsigned char* Take(std::uint64_t count)
    {
        if (!ok || count > size - position) {
            ok = false;
            return nullptr;
        }
        const unsigned char* at = data + position;
        position += count;
        return at;
    }

    const unsigned char* data;
    std::uint64_t size;
    std::uint64_t position = 0;
    bool ok = true;
};

class CRecordWriter {
public:
    explicit CRecordWriter(std::vector<unsigned char>& out) : out(out) {}

    void U32(std::uint32_t value)
    {
        unsigned char bytes[4];
        WriteLittleEndian32(bytes, value);
        out.insert(out.end(), bytes, bytes + 4);
    }
    void U16(std::uint16_t value)
    {
        unsigned char bytes[2];
        WriteLittleEndian16(bytes, value);
        out.insert(out.end(), bytes, bytes + 2);
    }
    void S32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
    void F32(float value)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        U32(bits);
    }
    void Bytes(const void* source, std::size_t count)
    {
        const auto* bytes = static_cast<const unsigned char*>(source);
        out.insert(out.end(), bytes, bytes + count);
    }
    // A text field of exactly count bytes, cut and zero-filled.
    void Text(const char* text, std::size_t count)
    {
        const std::size_t length = text ? strnlen(text, count) : 0;
        Bytes(text, length);
        Zero(count - length);
    }
    void Zero(std::size_t count) { out.insert(out.end(), count, 0); }
    void PadTo32(std::size_t from)
    {
        while ((out.size() - from) % 32 != 0)
            out.push_back(0);
    }

private:
    std::vector<unsigned char>& out;
};

// A complete compiled resource: the 32-byte header, then the data.
inline void AppendResource(std::vector<unsigned char>& out, std::int32_t kind, const std::vector<unsigned char>& data,
                           std::uint32_t headerWord = 0)
{
    CRecordWriter writer(out);
    writer.Bytes("RSRC", 4);
    writer.Bytes(GetResourceKindTag(kind), 4);
    writer.U32(GetResourceKindVersion(kind));
    writer.U32(static_cast<std::uint32_t>(data.size()));
    writer.U32(headerWord);
    writer.Zero(12);
    writer.Bytes(data.data(), data.size());
}

// Writes a tool's output through a temporary file renamed into place, so a
// failed run never leaves half a file under the real name.
inline bool WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace Engine
