#pragma once
// Named, typed values. Reading converts between kinds by fixed rules and falls
// back to the caller's default; writing never replaces a value already there.

#include "core/memory/MemoryManager.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The text of an owned string value: length and bytes with a terminating
// zero, in one allocation.
struct SOwnedString {
    std::uint32_t length;

    static SOwnedString* Create(std::string_view text);
    static void Destroy(SOwnedString* string);
    // The bytes follow the header.
    const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
    std::string_view View() const { return std::string_view(Text(), length); }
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
    SParamValue(SParamValue&& other) noexcept;
    SParamValue& operator=(const SParamValue& other);
    SParamValue& operator=(SParamValue&& other) noexcept;
    ~SParamValue() { Clear(); }

    static SParamValue MakeUInt(std::uint32_t value);
    static SParamValue MakeInt(std::int32_t value);
    static SParamValue MakeFloat(float value);
    static SParamValue MakeDouble(double value);
    static SParamValue MakeBool(bool value);
    static SParamValue MakeString(std::string_view text);
    static SParamValue MakeStringRef(const std::string* text);

    void Clear();

    std::int32_t ToInt(std::int32_t defaultValue) const;
    std::uint32_t ToUInt(std::uint32_t defaultValue) const;
    float ToFloat(float defaultValue) const;
    bool ToBool(bool defaultValue) const;
    // Text of an owned string, else the default.
    const char* GetStringOr(const char* defaultValue) const;
};

class CParamMap {
public:
    using Map = std::map<std::string, SParamValue, std::less<>,
                         CContainerAllocator<std::pair<const std::string, SParamValue>>>;

    CParamMap() = default;
    CParamMap(const CParamMap& other) { CloneFrom(other); }
    CParamMap& operator=(const CParamMap& other)
    {
        Assign(other);
        return *this;
    }
    virtual ~CParamMap() = default;

    void CloneFrom(const CParamMap& other) { entries = other.entries; }
    void Assign(const CParamMap& other);
    void Clear() { entries.clear(); }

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
    const Map& GetEntries() const { return entries; }

private:
    Map entries;
};

class CParamList {
public:
    CParamList() = default;
    CParamList(const CParamList&) = default;
    CParamList& operator=(const CParamList&) = default;
    virtual ~CParamList() = default;

    std::vector<SParamValue, CContainerAllocator<SParamValue>> values;
};
