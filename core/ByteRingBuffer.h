#pragma once
// A fixed-size circular byte channel between exactly one writer thread and one
// reader thread. Records are a 32-bit tag, a 32-bit length and that many bytes,
// little-endian, and may wrap past the end of the storage at any byte. Only the
// two positions are shared: each side publishes its own with a release store
// after its bytes are copied, and reads the other's with an acquire load.

#include <atomic>
#include <cstddef>
#include <cstdint>


class CByteRingBuffer {
public:
    static constexpr std::uint32_t kHeaderBytes = 8;

    CByteRingBuffer() = default;
    ~CByteRingBuffer();
    CByteRingBuffer(const CByteRingBuffer&) = delete;
    CByteRingBuffer& operator=(const CByteRingBuffer&) = delete;

    // False when the storage cannot be had, or for a capacity of 0.
    bool Init(std::uint32_t capacity);
    void Free();
    // Drops every queued record; only while no other thread uses the ring.
    void Clear();

    // Appends one record when it fits with one byte to spare; false and nothing
    // written otherwise. data may be null when length is 0.
    bool Write(std::uint32_t tag, const void* data, std::uint32_t length);
    // Takes a record's header when 8 bytes are queued; true when its whole
    // payload is queued too. Follow a true with ReadData(length).
    bool ReadHeader(std::uint32_t& tag, std::uint32_t& length);
    // Copies length queued bytes out and consumes them; false (nothing taken) when fewer are queued.
    bool ReadData(void* destination, std::uint32_t length);

    std::uint32_t GetCapacity() const { return capacity; }
    std::uint32_t GetQueuedBytes();

private:
    // One cache line per side, so that one side's stores do not take the line
    // the other side is reading.
    static constexpr std::size_t kLineBytes = 64;

    std::uint32_t Queued(std::uint32_t read, std::uint32_t write) const
    {
        return write >= read ? write - read : capacity - read + write;
    }
    // position + count, wrapped; count is below the capacity.
    std::uint32_t Advance(std::uint32_t position, std::uint64_t count) const
    {
        const std::uint64_t next = position + count;
        return static_cast<std::uint32_t>(next >= capacity ? next - capacity : next);
    }
    // The queued bytes as the reader sees them, refreshing its copy of the
    // write position only when the copy shows fewer than need.
    std::uint32_t QueuedForReader(std::uint32_t read, std::uint64_t need);
    void CopyIn(std::uint32_t position, const void* source, std::uint32_t length);
    void CopyOut(std::uint32_t position, void* destination, std::uint32_t length) const;
    void ResetPositions();

    // Fixed between Init and Free: read by both sides, written by neither.
    std::uint8_t* storage = nullptr;
    std::uint32_t capacity = 0;
    // The writer's line: its position, and the read position it last saw. The
    // reader only moves forward, so a stale copy under-states the free bytes.
    alignas(kLineBytes) std::atomic<std::uint32_t> writePosition{0};
    std::uint32_t writerSeenRead = 0;
    // The reader's line, the same the other way round (the type's alignment
    // pads it to a whole line).
    alignas(kLineBytes) std::atomic<std::uint32_t> readPosition{0};
    std::uint32_t readerSeenWrite = 0;
};
