/*
 * Finds inline picture tags in zero-terminated text and records where each one starts.
 * ParseTextTags tries a match at every index and fills a map of spans. FindUsableTag later reads
 * that map back against the number of characters actually drawn, so one map can serve shorter
 * draws of the same string.
 */
#include "engine/draw2d/TextLayout.h"

#include <algorithm>

namespace Engine {

namespace {

// The tag at the start of the length characters of text.
STextTagSpan MatchTag(const char16_t* text, std::int64_t length)
{
    constexpr std::int32_t opening = 2, closing = 2;
    if (length <= opening + closing || text[0] != kTagOpening[0] || text[1] != kTagOpening[1])
        return {};
    // The name ends at the first '%', so a name can't contain one: "<%a%b%>" matches nothing.
    std::int64_t end = opening;
    while (end < length && text[end] != kTagClosing[0])
        ++end;
    // Both closing characters must be there: a text that stops after the '%'
    // holds no tag.
    if (end + closing > length || text[end + 1] != kTagClosing[1])
        return {};
    return {static_cast<std::int32_t>(end - opening), opening, closing};
}

std::int64_t Length(const char16_t* text)
{
    std::int64_t length = 0;
    while (text[length])
        ++length;
    return length;
}

} // namespace

STextTagSpan MatchTextTag(const char16_t* text)
{
    return text ? MatchTag(text, Length(text)) : STextTagSpan{};
}

void ParseTextTags(const char16_t* text, CTextTagSpanMap& tags)
{
    if (!text)
        return;
    // The cap keeps each index within the map's 32-bit key.
    const std::int64_t length = std::min<std::int64_t>(Length(text), 0x7FFFFFFF);
    for (std::int64_t i = 0; i < length; ++i) {
        const STextTagSpan span = MatchTag(text + i, length - i);
        if (span.nameLength != 0)
            tags[static_cast<std::int32_t>(i)] = span;
    }
}

const STextTagSpan* FindUsableTag(const CTextTagSpanMap& tags, std::int32_t index, std::int32_t length)
{
    if (tags.empty())
        return nullptr;
    const auto found = tags.find(index);
    if (found == tags.end())
        return nullptr;
    const STextTagSpan& span = found->second;
    if (span.nameLength <= 0 || span.openingLength < 0 || span.closingLength < 0)
        return nullptr;
    // "a<%up%>b" has a tag at 1 that is 6 long: usable from length 7, null at 6.
    return std::int64_t(index) + span.GetTotalLength() <= length ? &span : nullptr;
}

} // namespace Engine
