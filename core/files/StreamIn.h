#pragma once
// Read streams over bytes already in memory, through which compiled resources
// parse their data in place.

#include <cstdint>

class IStreamIn {
public:
    enum ESeekOrigin : int {
        kSeekStart = 0,
        kSeekCurrent = 1,
        kSeekEnd = 2, // the offset counts back from the end
    };

    virtual ~IStreamIn() = default;
    // Copies up to count bytes; true when all of them were copied.
    virtual bool Read(void* destination, std::uint32_t count, std::uint32_t* outCount) = 0;
    virtual const unsigned char* CurrentPointer() const = 0;
    virtual std::uint32_t Tell() const = 0;
    virtual std::uint32_t Size() const = 0;
    // Fails, unchanged, for a target outside the stream or an unknown origin.
    virtual bool Seek(int origin, std::int64_t offset) = 0;
    // To the next multiple of 32 from the start; fails, unchanged, past the end.
    virtual bool AlignTo32() = 0;
    virtual bool AtEnd() const = 0;

    // Little-endian values of a message payload. A value that does not fit
    // in what is left reads as 0, consumes nothing and sets the failed flag,
    // which stays set: later typed reads give 0 too, so one test after a run
    // of reads tells whether all fit. Read itself ignores the flag.
    std::uint8_t ReadUInt8();
    std::uint16_t ReadUInt16();
    std::uint32_t ReadUInt32();
    std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }
    float ReadFloat();
    bool HasFailed() const { return failed; }
    void ClearFailed() { failed = false; }

private:
    // count of at most 4; false (and failed set) when it does not fit.
    bool ReadLittleEndian(std::uint32_t count, std::uint32_t& value);

    bool failed = false;
};

// A stream over a block it does not own.
class CStreamInMem : public IStreamIn {
public:
    CStreamInMem() = default;
    CStreamInMem(const CStreamInMem&) = delete;
    CStreamInMem& operator=(const CStreamInMem&) = delete;

    // A null block or a size of 0 leaves the stream closed.
    bool Open(const void* block, std::uint32_t size);
    void Close();
    bool IsOpen() const { return open; }

    bool Read(void* destination, std::uint32_t count, std::uint32_t* outCount) override;
    const unsigned char* CurrentPointer() const override { return current; }
    std::uint32_t Tell() const override { return static_cast<std::uint32_t>(current - start); }
    std::uint32_t Size() const override { return static_cast<std::uint32_t>(end - start); }
    bool Seek(int origin, std::int64_t offset) override;
    bool AlignTo32() override;
    bool AtEnd() const override { return current >= end; }

private:
    bool open = false;
    const unsigned char* start = nullptr;
    const unsigned char* end = nullptr;
    const unsigned char* current = nullptr;
};
