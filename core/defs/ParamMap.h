#pragma once
// Named, typed values. Reading converts between kinds by fixed rules and falls
// back to the caller's default; writing never replaces a value already there.

#include "core/defs/DefArena.h"
#include "core/memory/MemoryManager.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The text of an owned string value: length and bytes with a terminating
// zero, in one allocation on the heap or in a parse's arena.
struct SOwnedString {
    std::uint32_t length;
    std::uint32_t inArena; // freed with its arena, never on its own

    static SOwnedString* Create(std::string_view text) { return Create(text, nullptr); }
    // In the arena while it is open, else on the heap.
    static SOwnedString* Create(std::string_view text, DefinitionBlock::CDefArena* arena)
    {
        // Values are cut at 2,047 bytes when parsed; nothing near 4 GB gets here.
        if (text.size() >= 0xFFFFFFF0u)
            return nullptr;
        void* block = arena ? arena->Allocate(sizeof(SOwnedString) + text.size() + 1, alignof(SOwnedString)) : nullptr;
        return block ? Fill(block, text, true) : CreateOnHeap(text);
    }
    // Null is ignored.
    static void Destroy(SOwnedString* string)
    {
        if (string && !string->inArena)
            FreeOnHeap(string);
    }
    // The bytes follow the header.
    const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
    std::string_view View() const { return std::string_view(Text(), length); }

private:
    static SOwnedString* Fill(void* block, std::string_view text, bool inArena);
    static SOwnedString* CreateOnHeap(std::string_view text);
    static void FreeOnHeap(SOwnedString* string);
};

// A kind tag and an eight-byte payload.
struct SParamValue {
    enum EKind : std::int32_t {
        kNone = 0,
        kUInt8 = 1,
        kUInt16 = 2,
        kUInt32 = 3,
        kUInt32Alt = 4, // read like kUInt32 / kInt32; nothing creates it
        kInt32Alt = 5,
        kInt32 = 6,
        kFloat = 7,
        kDouble = 8,
        kBool = 9,
        kString = 10,    // owned copy
        kStringRef = 11, // borrowed, never freed
    };

    std::int32_t kind = kNone;
    union {
        std::uint8_t u8;
        std::uint16_t u16;
        std::uint32_t u32;
        std::int32_t i32;
        float f32;
        double f64;
        bool b;
        SOwnedString* string;
        const std::string* stringRef;
        std::uint64_t raw;
    };

    SParamValue() : raw(0) {}
    SParamValue(const SParamValue& other);
    SParamValue(SParamValue&& other) noexcept : kind(other.kind), raw(other.raw)
    {
        other.kind = kNone;
        other.raw = 0;
    }
    SParamValue& operator=(const SParamValue& other);
    SParamValue& operator=(SParamValue&& other) noexcept
    {
        if (this != &other) {
            Clear();
            kind = other.kind;
            raw = other.raw;
            other.kind = kNone;
            other.raw = 0;
        }
        return *this;
    }
    ~SParamValue() { Clear(); }

    static SParamValue MakeUInt(std::uint32_t value);
    static SParamValue MakeInt(std::int32_t value);
    static SParamValue MakeFloat(float value);
    static SParamValue MakeDouble(double value);
    static SParamValue MakeBool(bool value);
    static SParamValue MakeString(std::string_view text);
    static SParamValue MakeStringRef(const std::string* text);

    void Clear()
    {
        if (kind == kString)
            SOwnedString::Destroy(string);
        kind = kNone;
        raw = 0;
    }

    std::int32_t ToInt(std::int32_t defaultValue) const;
    std::uint32_t ToUInt(std::uint32_t defaultValue) const;
    float ToFloat(float defaultValue) const;
    bool ToBool(bool defaultValue) const;
    // Text of an owned string, else the default.
    const char* GetStringOr(const char* defaultValue) const;
};

class CParamMap {
public:
    // One named value; the name is owned like a string value.
    struct SEntry {
        SOwnedString* name = nullptr;
        SParamValue value;

        SEntry() = default;
        SEntry(SOwnedString* name, SParamValue&& value) : name(name), value(std::move(value)) {}
        SEntry(SEntry&& other) noexcept : name(other.name), value(std::move(other.value)) { other.name = nullptr; }
        SEntry& operator=(SEntry&& other) noexcept
        {
            if (this != &other) {
                SOwnedString::Destroy(name);
                name = other.name;
                other.name = nullptr;
                value = std::move(other.value);
            }
            return *this;
        }
        SEntry(const SEntry&) = delete;
        SEntry& operator=(const SEntry&) = delete;
        ~SEntry() { SOwnedString::Destroy(name); }

        std::string_view Name() const { return name ? name->View() : std::string_view(); }
    };

    CParamMap() = default;
    CParamMap(const CParamMap& other) { CloneFrom(other); }
    CParamMap& operator=(const CParamMap& other)
    {
        Assign(other);
        return *this;
    }
    virtual ~CParamMap() = default;

    void CloneFrom(const CParamMap& other);
    void Assign(const CParamMap& other);
    void Clear()
    {
        // Entries whose strings all live in an arena free nothing: their
        // storage goes without a visit.
        if (onlyArenaStrings)
            entries.Forget();
        else
            entries.Reset();
        onlyArenaStrings = true;
    }

    // Where names, strings and storage go while the arena is open (the
    // block's own, for a parsed block); the heap otherwise.
    void UseArena(DefinitionBlock::CDefArena* newArena) { arena = newArena; }
    DefinitionBlock::CDefArena* GetArena() const { return arena; }
    // Takes over the entries (in any order, names possibly repeated, made for
    // this map's arena): a name present here, or earlier in the list, wins.
    // The entries are left moved from; false when out of memory.
    bool TakeEntries(SEntry* incoming, std::size_t count);

    // Adds a copy under the name when it is absent; a present name keeps its value.
    void SetValue(std::string_view name, const SParamValue& value);
    // Same, taking the value over (it is left empty when the name was absent).
    void SetValue(std::string_view name, SParamValue&& value);
    void SetInt(std::string_view name, std::int32_t value) { SetValue(name, SParamValue::MakeInt(value)); }
    void SetUInt(std::string_view name, std::uint32_t value) { SetValue(name, SParamValue::MakeUInt(value)); }
    void SetFloat(std::string_view name, float value) { SetValue(name, SParamValue::MakeFloat(value)); }
    void SetDouble(std::string_view name, double value) { SetValue(name, SParamValue::MakeDouble(value)); }
    void SetBool(std::string_view name, bool value) { SetValue(name, SParamValue::MakeBool(value)); }
    void SetCString(std::string_view name, const char* text);
    // Stores the pointer; the string must outlive the entry.
    void SetString(std::string_view name, const std::string* text) { SetValue(name, SParamValue::MakeStringRef(text)); }

    void Merge(const CParamMap& other);
    bool Remove(std::string_view name);

    std::int32_t GetType(std::string_view name) const;
    const SParamValue* Find(std::string_view name) const;

    std::int32_t GetInt(std::string_view name, std::int32_t defaultValue) const;
    std::uint32_t GetUInt(std::string_view name, std::uint32_t defaultValue) const;
    float GetFloat(std::string_view name, float defaultValue) const;
    bool GetBool(std::string_view name, bool defaultValue) const;
    const char* GetStringOr(std::string_view name, const char* defaultValue) const;

    // Try-getters: false (output untouched) when absent, else the value
    // converted with a zero default, whatever its kind.
    bool TryGetInt(std::string_view name, std::int32_t& out) const;
    bool TryGetUInt(std::string_view name, std::uint32_t& out) const;
    bool TryGetFloat(std::string_view name, float& out) const;
    bool TryGetBool(std::string_view name, bool& out) const;
    // Text of an owned string, null for other kinds.
    bool GetCString(std::string_view name, const char*& out) const;
    // The string object of a borrowed string, null for other kinds.
    bool GetString(std::string_view name, const std::string*& out) const;

    std::size_t GetCount() const { return entries.size(); }
    // In name order (byte by byte, the shorter first on a common prefix).
    std::span<const SEntry> GetEntries() const { return std::span<const SEntry>(entries.begin(), entries.size()); }

private:
    DefinitionBlock::CArenaArray<SEntry> entries;
    DefinitionBlock::CDefArena* arena = nullptr;
    // True while no entry's name or string value is on the heap.
    bool onlyArenaStrings = true;
};

class CParamList {
public:
    CParamList() = default;
    CParamList(const CParamList&) = default;
    CParamList& operator=(const CParamList&) = default;
    virtual ~CParamList() = default;

    std::vector<SParamValue, CContainerAllocator<SParamValue>> values;
};
