/*
 * Treats a null name as empty, normalises up to 255 characters in the buffer and longer names in
 * longName, and points view at whichever was filled.
 */
#include "engine/resources/ResourceManager.h"

#include "core/StringUtils.h"

#include <cstring>

CNormalisedName::CNormalisedName(const char* name)
{
    const char* source = name ? name : "";
    const std::size_t length = std::strlen(source);
    if (length < sizeof buffer) {
        NormalisePathBuffer(source, buffer, static_cast<int>(sizeof buffer));
        view = std::string_view(buffer, length);
    } else {
        NormalisePath(std::string(source, length), longName);
        view = longName;
    }
}
