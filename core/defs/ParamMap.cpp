/*
 * Keeps named values in one array ordered by name and converts them between kinds when they are
 * read. Setters wrap their argument in an SParamValue and go through SetValue, which inserts only
 * absent names; getters go through Find and then one of the value's conversion methods. Merge
 * gathers copies first and hands them to TakeEntries in one go. The paths that add entries also
 * keep onlyArenaStrings truthful, because Clear relies on it to decide whether entries must be
 * destroyed one by one.
 */
#include "core/defs/ParamMap.h"

#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace {

// The copy goes on the heap even when the source lies in an arena, so it can outlive that arena.
SOwnedString* CopyString(const SOwnedString* text) { return text ? SOwnedString::Create(text->View()) : nullptr; }

// Halves go away from zero; out-of-range values saturate and NaN gives 0.
template <typename Real> std::int32_t RoundToInt(Real x)
{
    // The cast at the end cuts toward zero, so 2.5 becomes 3.0 and gives 3, and -2.5 becomes -3.0
    // and gives -3.
    const Real rounded = x >= Real(0) ? x + Real(0.5) : x - Real(0.5);
    // Only NaN differs from itself.
    if (!(rounded == rounded))
        return 0;
    // Both limits are tested before the cast, which is undefined for values that do not fit. As a
    // float the lower limit rounds to -2147483648, which still gives the right minimum.
    if (rounded >= Real(2147483648.0))
        return std::numeric_limits<std::int32_t>::max();
    if (rounded <= Real(-2147483649.0))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}

// x + 0.5 in the value's own precision, 0 unless above 0, then the low 32 bits
// of the 64-bit truncation (what the wrap above 4294967295.5 relies on).
template <typename Real> std::uint32_t RoundToUInt(Real x)
{
    const Real rounded = x + Real(0.5);
    // Written as a negated test so that NaN lands here too. An x of -0.3 passes with 0.2 and is
    // then cut to 0.
    if (!(rounded > Real(0)))
        return 0;
    if (rounded >= Real(9223372036854775808.0))
        return 0;
    // For a double, 4294967301.0 keeps only its low 32 bits and gives 5.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(rounded));
}

} // namespace

// The block must hold the header, the text and one more byte for the terminating zero. Create's
// size limit makes the cast of the length lossless.
SOwnedString* SOwnedString::Fill(void* block, std::string_view text, bool inArena)
{
    SOwnedString* string = new (block) SOwnedString{static_cast<std::uint32_t>(text.size()), inArena ? 1u : 0u};
    char* out = static_cast<char*>(block) + sizeof(SOwnedString);
    // An empty view may carry a null pointer, which memcpy must not be given.
    if (!text.empty())
        std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return string;
}

// Gives null when memory runs out instead of throwing, so callers have to check.
SOwnedString* SOwnedString::CreateOnHeap(std::string_view text)
{
    void* block = ::operator new(sizeof(SOwnedString) + text.size() + 1, std::nothrow);
    return block ? Fill(block, text, false) : nullptr;
}

void SOwnedString::FreeOnHeap(SOwnedString* string) { ::operator delete(string); }

// Copying raw carries over whichever payload is active. An owned string then needs its own copy,
// or two destructors would free the same block; a borrowed string goes on sharing its pointer.
SParamValue::SParamValue(const SParamValue& other) : kind(other.kind), raw(other.raw)
{
    if (kind == kString)
        string = CopyString(other.string);
}

SParamValue& SParamValue::operator=(const SParamValue& other)
{
    // Without this test, Clear would destroy the very string about to be copied.
    if (this == &other)
        return *this;
    Clear();
    kind = other.kind;
    raw = other.raw;
    if (kind == kString)
        string = CopyString(other.string);
    return *this;
}

SParamValue SParamValue::MakeUInt(std::uint32_t value)
{
    SParamValue v;
    v.kind = kUInt32;
    v.u32 = value;
    return v;
}

SParamValue SParamValue::MakeInt(std::int32_t value)
{
    SParamValue v;
    v.kind = kInt32;
    v.i32 = value;
    return v;
}

SParamValue SParamValue::MakeFloat(float value)
{
    SParamValue v;
    v.kind = kFloat;
    v.f32 = value;
    return v;
}

SParamValue SParamValue::MakeDouble(double value)
{
    SParamValue v;
    v.kind = kDouble;
    v.f64 = value;
    return v;
}

SParamValue SParamValue::MakeBool(bool value)
{
    SParamValue v;
    v.kind = kBool;
    v.b = value;
    return v;
}

// If the allocation fails, the kind is still kString but the pointer is null; GetStringOr then
// gives the default.
SParamValue SParamValue::MakeString(std::string_view text)
{
    SParamValue v;
    v.kind = kString;
    v.string = SOwnedString::Create(text);
    return v;
}

SParamValue SParamValue::MakeStringRef(const std::string* text)
{
    SParamValue v;
    v.kind = kStringRef;
    v.stringRef = text;
    return v;
}

// 32-bit integers are reinterpreted, not clamped: an unsigned 4294967295 reads as -1. Bools and
// strings have no integer reading and give the default.
std::int32_t SParamValue::ToInt(std::int32_t defaultValue) const
{
    switch (kind) {
    case kUInt8: return u8;
    case kUInt16: return u16;
    case kUInt32:
    case kUInt32Alt:
    case kInt32Alt:
    case kInt32: return i32;
    case kFloat: return RoundToInt(f32);
    case kDouble: return RoundToInt(f64);
    default: return defaultValue;
    }
}

// A stored integer -1 reads as 4294967295 because its bits are reused, whereas a float -1.0 goes
// through rounding and gives 0.
std::uint32_t SParamValue::ToUInt(std::uint32_t defaultValue) const
{
    switch (kind) {
    case kUInt8: return u8;
    case kUInt16: return u16;
    case kUInt32:
    case kUInt32Alt:
    case kInt32Alt:
    case kInt32: return u32;
    case kFloat: return RoundToUInt(f32);
    case kDouble: return RoundToUInt(f64);
    default: return defaultValue;
    }
}

// kUInt32 is converted as unsigned, the other 32-bit kinds as signed. Integers beyond 24 bits may
// lose their low digits: 16777217 becomes 16777216.
float SParamValue::ToFloat(float defaultValue) const
{
    switch (kind) {
    case kUInt8: return static_cast<float>(u8);
    case kUInt16: return static_cast<float>(u16);
    case kUInt32: return static_cast<float>(u32);
    case kUInt32Alt:
    case kInt32Alt:
    case kInt32: return static_cast<float>(i32);
    case kFloat: return f32;
    case kDouble: return static_cast<float>(f64);
    default: return defaultValue;
    }
}

bool SParamValue::ToBool(bool defaultValue) const
{
    switch (kind) {
    case kUInt8: return u8 != 0;
    case kUInt16: return u16 != 0;
    case kUInt32:
    case kUInt32Alt:
    case kInt32Alt:
    case kInt32: return u32 != 0;
    case kBool: return b;
    // Tells whether a string object is attached, not what its text says.
    case kStringRef: return stringRef != nullptr;
    default: return defaultValue;
    }
}

const char* SParamValue::GetStringOr(const char* defaultValue) const
{
    return kind == kString && string ? string->Text() : defaultValue;
}

void CParamMap::CloneFrom(const CParamMap& other)
{
    if (this == &other)
        return;
    Clear();
    // Must follow Clear, which sets the flag to true. The copied values put their strings on the
    // heap, even when the names go to this map's arena.
    onlyArenaStrings = false;
    // Out of memory here leaves the map empty, as the old entries are already gone.
    if (!entries.Reserve(other.entries.size(), arena))
        return;
    for (const SEntry& entry : other.entries) {
        SOwnedString* name = SOwnedString::Create(entry.Name(), arena);
        if (name)
            entries.Emplace(SEntry(name, SParamValue(entry.value)));
    }
}

void CParamMap::Assign(const CParamMap& other) { CloneFrom(other); }

bool CParamMap::TakeEntries(SEntry* incoming, std::size_t count)
{
    // The incoming entries were just made, so looking at them costs little.
    for (std::size_t i = 0; i < count && onlyArenaStrings; ++i) {
        const SEntry& entry = incoming[i];
        // One heap string is enough to make Clear visit the entries; if it were missed, Clear
        // would forget the entries and leak it. An entry that later loses to a present name also
        // turns the flag off, which costs only that visit.
        if ((entry.name && !entry.name->inArena) ||
            (entry.value.kind == SParamValue::kString && entry.value.string && !entry.value.string->inArena))
            onlyArenaStrings = false;
    }
    return DefinitionBlock::MergeByName(entries, incoming, count, arena, [](SEntry&) {});
}

// The copy is made before the name is looked up, so a name already present still costs one.
void CParamMap::SetValue(std::string_view name, const SParamValue& value) { SetValue(name, SParamValue(value)); }

void CParamMap::SetValue(std::string_view name, SParamValue&& value)
{
    // FindByName gives an index past the last entry for an absent name. When the name is present,
    // the caller's value is not moved from.
    if (DefinitionBlock::FindByName(entries, name) < entries.size())
        return;
    // Turned off for any kind of value, without looking whether it holds a heap string.
    onlyArenaStrings = false;
    SOwnedString* copy = SOwnedString::Create(name, arena);
    if (copy)
        DefinitionBlock::InsertByName(entries, SEntry(copy, std::move(value)), arena);
}

void CParamMap::SetCString(std::string_view name, const char* text)
{
    // Null text is stored as an empty string, so the name exists afterwards and reads back as "".
    SetValue(name, SParamValue::MakeString(text ? std::string_view(text) : std::string_view()));
}

// Values already here win: merging {a=2, b=3} into {a=1} gives {a=1, b=3}.
void CParamMap::Merge(const CParamMap& other)
{
    if (this == &other || other.entries.empty())
        return;
    std::vector<SEntry, CContainerAllocator<SEntry>> copies;
    copies.reserve(other.entries.size());
    for (const SEntry& entry : other.entries) {
        // Skipping present names early saves copies that TakeEntries would only discard.
        if (DefinitionBlock::FindByName(entries, entry.Name()) < entries.size())
            continue;
        SOwnedString* name = SOwnedString::Create(entry.Name(), arena);
        if (name)
            copies.emplace_back(name, SParamValue(entry.value));
    }
    TakeEntries(copies.data(), copies.size());
}

bool CParamMap::Remove(std::string_view name)
{
    const std::size_t at = DefinitionBlock::FindByName(entries, name);
    if (at >= entries.size())
        return false;
    entries.Erase(at);
    return true;
}

// The pointer leads into the entry array, so it must not be kept across a change to the map.
const SParamValue* CParamMap::Find(std::string_view name) const
{
    const std::size_t at = DefinitionBlock::FindByName(entries, name);
    return at < entries.size() ? &entries[at].value : nullptr;
}

// kNone can mean an absent name or a stored value without a kind; Find tells them apart.
std::int32_t CParamMap::GetType(std::string_view name) const
{
    const SParamValue* value = Find(name);
    return value ? value->kind : SParamValue::kNone;
}

// The default comes back both for an absent name and for a kind that has no integer reading.
std::int32_t CParamMap::GetInt(std::string_view name, std::int32_t defaultValue) const
{
    const SParamValue* value = Find(name);
    return value ? value->ToInt(defaultValue) : defaultValue;
}

std::uint32_t CParamMap::GetUInt(std::string_view name, std::uint32_t defaultValue) const
{
    const SParamValue* value = Find(name);
    return value ? value->ToUInt(defaultValue) : defaultValue;
}

float CParamMap::GetFloat(std::string_view name, float defaultValue) const
{
    const SParamValue* value = Find(name);
    return value ? value->ToFloat(defaultValue) : defaultValue;
}

bool CParamMap::GetBool(std::string_view name, bool defaultValue) const
{
    const SParamValue* value = Find(name);
    return value ? value->ToBool(defaultValue) : defaultValue;
}

// The text belongs to the entry and must not be used after that entry is removed or the map is
// cleared.
const char* CParamMap::GetStringOr(std::string_view name, const char* defaultValue) const
{
    const SParamValue* value = Find(name);
    return value ? value->GetStringOr(defaultValue) : defaultValue;
}

// True says only that the name exists: a string value gives true with out set to 0.
bool CParamMap::TryGetInt(std::string_view name, std::int32_t& out) const
{
    const SParamValue* value = Find(name);
    if (!value)
        return false;
    out = value->ToInt(0);
    return true;
}

bool CParamMap::TryGetUInt(std::string_view name, std::uint32_t& out) const
{
    const SParamValue* value = Find(name);
    if (!value)
        return false;
    out = value->ToUInt(0);
    return true;
}

bool CParamMap::TryGetFloat(std::string_view name, float& out) const
{
    const SParamValue* value = Find(name);
    if (!value)
        return false;
    out = value->ToFloat(0.0f);
    return true;
}

bool CParamMap::TryGetBool(std::string_view name, bool& out) const
{
    const SParamValue* value = Find(name);
    if (!value)
        return false;
    out = value->ToBool(false);
    return true;
}

// A true result can still come with a null out, so callers must test both.
bool CParamMap::GetCString(std::string_view name, const char*& out) const
{
    const SParamValue* value = Find(name);
    if (!value)
        return false;
    out = value->GetStringOr(nullptr);
    return true;
}

bool CParamMap::GetString(std::string_view name, const std::string*& out) const
{
    const SParamValue* value = Find(name);
    if (!value)
        return false;
    // Owned strings hold no std::string object, so they give null here and are read with
    // GetCString.
    out = value->kind == SParamValue::kStringRef ? value->stringRef : nullptr;
    return true;
}
