#pragma once
// The working state of one scan of definition text. Tokens are views into the
// text, cut at 2,047 bytes; only a quoted value with escapes is copied.

#include "core/defs/DefNode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace DefinitionBlock {

class CDefParser {
public:
    static constexpr std::size_t kMaxTokenBytes = 2047;
    // Includes nested deeper than this are refused like a missing file.
    static constexpr int kMaxIncludeDepth = 16;
    // Blocks open at once, counted across includes. The deepest shipped file
    // nests 11 levels; 256 leaves content twenty times that, while every
    // reader that builds its own tree by recursion (graphs, emitters,
    // layouts) stays within a small part of a 256 KiB loader thread's stack.
    // A file nested deeper is refused whole.
    static constexpr std::int32_t kMaxNestingDepth = 256;

    // path: the file's whole name (null: the buffer's); includer: the scan
    // whose include started this one. Both serve the cycle check. The scan
    // takes over the caller's reference on an open arena (null: it makes one).
    CDefParser(CDefInputBuffer* buffer, const char* path, const CDefParser* includer, CDefArena* arena = nullptr);
    ~CDefParser();
    CDefParser(const CDefParser&) = delete;
    CDefParser& operator=(const CDefParser&) = delete;

    bool Scan(std::int64_t offset, std::int64_t length, std::int32_t depthLimit, CDefNode* block);
    // The scan, or a file it included, opened more than kMaxNestingDepth
    // blocks: reported once, and the file is refused.
    bool IsRefused() const { return refused; }

    // The normalised, trimmed form of an include path, as the cycle check compares it.
    static std::string IncludeKey(std::string_view path);

private:
    bool WithinLimit(std::int32_t atDepth) const { return depthLimit < 0 || atDepth <= depthLimit; }
    bool AtComment(const char* at) const { return at + 1 < end && at[0] == '/' && at[1] == '/'; }
    // A block being read: its parameters and children wait in the shared
    // lists from these marks until it closes.
    struct SFrame {
        CDefNode* node;
        CDefArena* arena; // where its names and strings go: its own arena, or none
        std::uint32_t paramMark;
        std::uint32_t namedMark;
        std::uint32_t unnamedMark;
    };

    // A name for a block of the frame: one shared copy per distinct name in
    // the arena, a copy of its own on the heap. Null when out of memory.
    SOwnedString* MakeName(std::string_view text, CDefArena* into);
    void GrowNames();
    void PushFrame(CDefNode* node);
    // Hands the top block what waits for it.
    void FlushTop();
    void ReadKey();
    std::string_view ReadValue(bool& quoted);
    bool AddParam();
    bool OpenBlock();
    bool CloseBlock();
    bool Include();
    bool IsIncluding(const std::string& key) const;
    void Report(const char* what, const char* at) const;
    // The 1-based line of a byte of the text.
    std::uint64_t LineOf(const char* at) const;

    CDefInputBuffer* buffer;
    const CDefParser* includer;
    int includeDepth;
    // Blocks already open in the including scans when this one started.
    std::int32_t outerDepth;
    std::string fileKey;
    // Set from the scans this one included, too.
    mutable bool refused = false;

    bool pending = false;
    const char* start = nullptr;
    const char* pos = nullptr;
    const char* end = nullptr;
    std::int32_t depth = 0;
    std::int32_t depthLimit = -1;
    CDefNode* current = nullptr;
    std::string_view key;
    char valueBuffer[kMaxTokenBytes + 1];
    CDefArena* arena = nullptr;
    std::vector<SFrame, CContainerAllocator<SFrame>> frames;
    std::vector<CParamMap::SEntry, CContainerAllocator<CParamMap::SEntry>> params;
    std::vector<CDefNode::SNamedChild, CContainerAllocator<CDefNode::SNamedChild>> named;
    std::vector<CDefNode*, CContainerAllocator<CDefNode*>> unnamed;
    // Open addressing, a power of two in size, at most half full.
    // The first eight bytes (zero filled) and the length settle most probes.
    struct SNameSlot {
        SOwnedString* name;
        std::uint64_t prefix;
        std::uint64_t hash;
    };
    std::vector<SNameSlot, CContainerAllocator<SNameSlot>> names;
    std::size_t nameCount = 0;
};

} // namespace DefinitionBlock
