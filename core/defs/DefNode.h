#pragma once
// The parsed form of a definition file: a tree of blocks with typed parameters,
// named children and an ordered list of unnamed children, read through
// references whose getters take a default and never fail.

#include "core/defs/DefArena.h"
#include "core/defs/ParamMap.h"
#include "core/files/RefCounted.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class IFile;

namespace DefinitionBlock {

class CDefParser;

// The text of one loaded file.
class CDefInputBuffer : public IRefCounted {
public:
    static constexpr std::size_t kMaxPathLength = 255;

    CDefInputBuffer() = default;
    ~CDefInputBuffer() override { FreeText(); }

    // Frees any text held, keeps the path (cut to 255 bytes) and reads the
    // whole file through the file system: from the pack archives, or from the
    // disk when diskOnly is set. False when it cannot be read or is empty.
    bool Load(const char* path, bool diskOnly);
    // Takes a copy of text already in memory.
    bool SetText(const char* path, const char* data, std::uint64_t size);
    // Reads a whole open file, from its start, into a block of its size
    // raised to a multiple of 32.
    bool ReadFrom(const char* path, IFile* file);
    // Reads text that the caller keeps alive for as long as this buffer.
    bool BorrowText(const char* path, const char* data, std::uint64_t size);

    const char* GetText() const { return text; }
    std::uint64_t GetSize() const { return size; }
    const char* GetPath() const { return path; }

private:
    void FreeText();
    void SetPath(const char* newPath);

    enum class EOwner { kNone, kFileSystem, kHeap };

    char* text = nullptr;
    std::uint64_t size = 0;
    EOwner owner = EOwner::kNone;
    char path[kMaxPathLength + 1] = {};
};

class CDefNode : public IRefCounted {
public:
    // A named child and the reference on it; the name is owned like a string value.
    struct SNamedChild {
        SOwnedString* name = nullptr;
        CDefNode* child = nullptr;

        SNamedChild() = default;
        SNamedChild(SOwnedString* name, CDefNode* child) : name(name), child(child) {}
        SNamedChild(SNamedChild&& other) noexcept : name(other.name), child(other.child)
        {
            other.name = nullptr;
            other.child = nullptr;
        }
        SNamedChild& operator=(SNamedChild&& other) noexcept
        {
            if (this != &other) {
                SOwnedString::Destroy(name);
                name = std::exchange(other.name, nullptr);
                child = std::exchange(other.child, nullptr);
            }
            return *this;
        }
        SNamedChild(const SNamedChild&) = delete;
        SNamedChild& operator=(const SNamedChild&) = delete;
        ~SNamedChild() { SOwnedString::Destroy(name); }

        std::string_view Name() const { return name ? name->View() : std::string_view(); }
    };

    explicit CDefNode(CDefNode* parent = nullptr) : parent(parent) {}
    ~CDefNode() override { Clear(); }

    // Blocks made by a parse live in its arena (and keep it alive); others on
    // the heap. Either way they are released like any counted object.
    static CDefNode* Create(CDefArena* arena, CDefNode* parent);
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, const std::nothrow_t&) noexcept { operator delete(block); }
    // The arena this block lives in, if any.
    CDefArena* GetArena() const { return arena; }

    std::int32_t GetInt(std::string_view name, std::int32_t defaultValue) const { return params.GetInt(name, defaultValue); }
    std::uint32_t GetUInt(std::string_view name, std::uint32_t defaultValue) const { return params.GetUInt(name, defaultValue); }
    float GetFloat(std::string_view name, float defaultValue) const { return params.GetFloat(name, defaultValue); }
    const char* GetString(std::string_view name, const char* defaultValue) const { return params.GetStringOr(name, defaultValue); }
    bool GetBool(std::string_view name, bool defaultValue) const { return params.GetBool(name, defaultValue); }

    bool HasParam(std::string_view name) const { return params.GetType(name) != SParamValue::kNone; }
    bool IsStringParam(std::string_view name) const { return params.GetType(name) == SParamValue::kString; }
    bool HasNonStringParam(std::string_view name) const
    {
        const std::int32_t kind = params.GetType(name);
        return kind != SParamValue::kNone && kind != SParamValue::kString;
    }

    // No reference is taken.
    CDefNode* FindChild(std::string_view name) const;
    bool HasChild(std::string_view name) const { return FindChild(name) != nullptr; }

    // Adds what is absent here: parameters and named children by name (shared),
    // unnamed children appended in order (shared). The other block's tree is
    // left as it was.
    void MergeFrom(const CDefNode& other);
    // Children held here whose parent is source name this block instead: for
    // an included root that goes away once merged.
    void AdoptChildrenOf(const CDefNode& source);
    // Takes over parsed parameters and children (references and names made
    // for this block's arena) as if each were added in turn: the first of a
    // name wins and later blocks of that name are released. The items are
    // left moved from.
    void TakeParsed(CParamMap::SEntry* params, std::size_t paramCount, SNamedChild* namedChildren,
                    std::size_t namedCount, CDefNode* const* unnamedChildren, std::size_t unnamedCount);
    // Drops every parameter and child; the text span stays. Blocks released
    // here for good are taken apart without recursion, however deep.
    void Clear();

    // Takes over the caller's reference; false (the reference kept by the
    // caller) when the name is present, since the first block wins.
    bool AddNamedChild(std::string_view name, CDefNode* child);
    // Takes over the caller's reference.
    void AddUnnamedChild(CDefNode* child);

    // Not owned; cleared when the parent goes while this block lives on
    // (shared into another tree).
    CDefNode* GetParent() const { return parent; }
    void SetParent(CDefNode* newParent) { parent = newParent; }
    CParamMap& GetParams() { return params; }
    const CParamMap& GetParams() const { return params; }
    std::size_t GetChildCount() const { return unnamed.size(); }
    CDefNode* GetChildAt(std::size_t index) const { return index < unnamed.size() ? unnamed[index] : nullptr; }
    std::size_t GetNamedChildCount() const { return named.size(); }

    std::int32_t GetTextOffset() const { return textOffset; }
    std::int32_t GetTextLength() const { return textLength; }
    void SetTextSpan(std::int32_t offset, std::int32_t length)
    {
        textOffset = offset;
        textLength = length;
    }
    bool IsComplete() const { return complete; }
    void SetComplete(bool value) { complete = value; }

private:
    static void* Allocate(std::size_t size, CDefArena* arena) noexcept;

    CDefNode* parent;
    CDefArena* arena = nullptr;
    CParamMap params;
    CArenaArray<SNamedChild> named;
    CArenaArray<CDefNode*> unnamed;
    std::int32_t textOffset = 0;
    std::int32_t textLength = 0;
    bool complete = false;
};

class CDefNodeRef {
public:
    CDefNodeRef() = default;
    // Takes one more reference on both when set.
    CDefNodeRef(CDefNode* node, CDefInputBuffer* buffer);
    CDefNodeRef(const CDefNodeRef& other) : CDefNodeRef(other.node, other.buffer) {}
    CDefNodeRef& operator=(const CDefNodeRef& other)
    {
        Assign(other);
        return *this;
    }
    ~CDefNodeRef() { Release(); }

    void Assign(const CDefNodeRef& other);
    void Release();

    // Loads and parses a file into a new root block. True when the file was
    // read; syntax faults are reported on stderr and keep what was read. A
    // file nested past CDefParser::kMaxNestingDepth is refused: false, one
    // line on stderr, and the reference stays empty.
    // A negative depth limit parses everything and drops the text afterwards.
    bool LoadDefFile(const char* path, std::int32_t depthLimit, bool diskOnly);
    // Reads the whole open file (from its start) and parses it like LoadDefFile.
    bool LoadDefFromStream(const char* path, IFile* file, std::int32_t depthLimit);
    // Parses text already in memory as if it were the named file; the text is
    // copied only when the depth limit keeps it for later expansion.
    bool LoadDefFromMemory(const char* path, const char* data, std::uint64_t size, std::int32_t depthLimit);
    // Clears the block and parses its recorded span again from the kept text.
    bool ExpandNode(std::int32_t depthLimit);

    CDefNodeRef GetChild(std::string_view name) const;
    CDefNodeRef GetChildAt(std::uint32_t index) const;
    std::uint32_t GetChildCount() const;

    std::int32_t GetInt(std::string_view name, std::int32_t defaultValue) const;
    std::uint32_t GetUInt(std::string_view name, std::uint32_t defaultValue) const;
    float GetFloat(std::string_view name, float defaultValue) const;
    const char* GetString(std::string_view name, const char* defaultValue) const;
    bool GetBool(std::string_view name, bool defaultValue) const;
    bool HasParam(std::string_view name) const { return node && node->HasParam(name); }
    bool IsStringParam(std::string_view name) const { return node && node->IsStringParam(name); }
    bool HasNonStringParam(std::string_view name) const { return node && node->HasNonStringParam(name); }

    bool IsEmpty() const { return node == nullptr; }
    CDefNode* GetNode() const { return node; }
    CDefInputBuffer* GetBuffer() const { return buffer; }

private:
    friend class CDefParser;
    // Takes over the caller's reference on the buffer, which holds the file's
    // text when filled is set; path is the file's whole name (the buffer
    // keeps it cut), for the include cycle check.
    bool ParseLoaded(CDefInputBuffer* loaded, bool filled, const char* path, std::int32_t depthLimit,
                     const CDefParser* includer);

    CDefNode* node = nullptr;
    CDefInputBuffer* buffer = nullptr;
};

// Parses a whole buffer into a new root block (reference count 1, owned by
// the caller). The root is returned even when the scan stops early; empty
// when the text is refused for its nesting.
CDefNode* ParseDefNode(CDefInputBuffer* buffer, std::int32_t depthLimit);
// Parses [offset, offset + length) of the buffer into the block. False at once
// for a missing buffer or block; false after a syntax fault or unclosed blocks.
bool ScanDefTokens(CDefInputBuffer* buffer, std::int64_t offset, std::int64_t length, std::int32_t depthLimit,
                   CDefNode* block);
// Syntax faults print one line on stderr unless switched off (fuzzing, benchmarks).
void SetSyntaxFaultReports(bool enabled);

} // namespace DefinitionBlock
