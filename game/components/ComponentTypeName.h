#pragma once
// The data's key of each component type, for tools and checks that list
// types by name.

#include <cstdint>

// "NULL" for ids outside 0 to 101.
const char* ComponentTypeName(std::int32_t type);
