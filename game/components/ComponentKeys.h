#pragma once
// Table-driven reading of a definition's keys. Each class keeps one table of
// its keys: the name in the PARAMS block, the member it fills, the default
// given to the getter and the conversion (degrees to radians, a name to its
// index). An absent key gives the default, so the table is also the list of
// the class's effective defaults.

#include "core/defs/DefNode.h"
#include "core/math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

namespace ComponentKeys {

// A name's index in its owner's table, the owner's fallback for a name
// outside it.
using FNameIndex = std::int32_t (*)(const char* name);

enum class EConversion : std::uint8_t {
    NONE,
    DEGREES, // read in degrees, kept in radians
    NAME,    // a string looked up with the entry's name table
};

template <typename T> struct SKey {
    // One alternative per kind of member. The vector alternative fills the
    // component named by axis (0 x, 1 y, 2 z).
    using Member = std::variant<float T::*, std::uint32_t T::*, std::uint8_t T::*, std::int32_t T::*, bool T::*,
                                std::string T::*, CVector3 T::*>;

    const char* key;
    Member member;
    float number = 0.0f;          // default of a number or bool key
    const char* text = "";        // default of a string or name key
    EConversion conversion = EConversion::NONE;
    FNameIndex names = nullptr;
    std::uint8_t axis = 0;
};

template <typename T> SKey<T> Float(const char* key, float T::*member, float fallback)
{
    return {key, member, fallback};
}
// Written in degrees, kept in radians.
template <typename T> SKey<T> Angle(const char* key, float T::*member, float degrees)
{
    return {key, member, degrees, "", EConversion::DEGREES};
}
// Negative values read as 0, fractions rounded (the getter's rule).
template <typename T> SKey<T> Unsigned(const char* key, std::uint32_t T::*member, std::uint32_t fallback)
{
    return {key, member, static_cast<float>(fallback)};
}
// An unsigned key kept in 8 bits: larger values keep their low byte.
template <typename T> SKey<T> Byte(const char* key, std::uint8_t T::*member, std::uint8_t fallback)
{
    return {key, member, static_cast<float>(fallback)};
}
template <typename T> SKey<T> Bool(const char* key, bool T::*member, bool fallback)
{
    return {key, member, fallback ? 1.0f : 0.0f};
}
template <typename T> SKey<T> String(const char* key, std::string T::*member, const char* fallback)
{
    return {key, member, 0.0f, fallback};
}
template <typename T>
SKey<T> Name(const char* key, std::int32_t T::*member, const char* fallback, FNameIndex names)
{
    return {key, member, 0.0f, fallback, EConversion::NAME, names};
}
// One component of a vector member.
template <typename T> SKey<T> Axis(const char* key, CVector3 T::*member, std::uint8_t axis, float fallback)
{
    return {key, member, fallback, "", EConversion::NONE, nullptr, axis};
}

float DegreesToRadians(float degrees);

// Index of the name in a plain table of names, or the fallback.
std::int32_t IndexOfName(const char* name, std::span<const char* const> table, std::int32_t fallback);

// A world event's index (WorldEventFromName), for the WORLD_EVENT keys.
std::int32_t WorldEventIndex(const char* name);

// Reads every key of the table, in the table's order, into the definition.
template <typename T> void ReadKeys(T& def, const DefinitionBlock::CDefNodeRef& params, std::span<const SKey<T>> keys)
{
    for (const SKey<T>& entry : keys) {
        std::visit(
            [&](auto member) {
                using Value = std::remove_reference_t<decltype(def.*member)>;
                Value& value = def.*member;
                if constexpr (std::is_same_v<Value, float>) {
                    value = params.GetFloat(entry.key, entry.number);
                    if (entry.conversion == EConversion::DEGREES)
                        value = DegreesToRadians(value);
                } else if constexpr (std::is_same_v<Value, std::uint32_t>) {
                    value = params.GetUInt(entry.key, static_cast<std::uint32_t>(entry.number));
                } else if constexpr (std::is_same_v<Value, std::uint8_t>) {
                    value = static_cast<std::uint8_t>(params.GetUInt(entry.key, static_cast<std::uint32_t>(entry.number)));
                } else if constexpr (std::is_same_v<Value, std::int32_t>) {
                    const char* text = params.GetString(entry.key, entry.text);
                    value = entry.names ? entry.names(text ? text : "") : 0;
                } else if constexpr (std::is_same_v<Value, bool>) {
                    value = params.GetBool(entry.key, entry.number != 0.0f);
                } else if constexpr (std::is_same_v<Value, std::string>) {
                    const char* text = params.GetString(entry.key, entry.text);
                    value = text ? text : "";
                } else {
                    const float component = params.GetFloat(entry.key, entry.number);
                    (entry.axis == 0 ? value.x : entry.axis == 1 ? value.y : value.z) = component;
                }
            },
            entry.member);
    }
}

} // namespace ComponentKeys
