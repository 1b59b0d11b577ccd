// Definition text of any shape: parsing never crashes, overruns or leaks, and
// every getter stays safe on what was read.
#include "core/defs/DefNode.h"

#include <cstddef>
#include <cstdint>

namespace {

void Walk(const DefinitionBlock::CDefNodeRef& ref, int depth)
{
    if (depth > 64)
        return;
    ref.GetInt("A", 0);
    ref.GetUInt("A", 0);
    ref.GetFloat("A", 0.0f);
    ref.GetBool("A", false);
    ref.GetString("A", "");
    ref.GetChild("A");
    const std::uint32_t count = ref.GetChildCount();
    for (std::uint32_t i = 0; i <= count && i < 64; ++i)
        Walk(ref.GetChildAt(i), depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DefinitionBlock::SetSyntaxFaultReports(false);
    // The first byte picks the depth limit, so partial parses and expansion run too.
    const std::int32_t depthLimit = size > 0 ? static_cast<std::int32_t>(data[0] % 4) - 1 : -1;
    DefinitionBlock::CDefNodeRef ref;
    if (!ref.LoadDefFromMemory("fuzz.def", reinterpret_cast<const char*>(data), size, depthLimit))
        return 0;
    Walk(ref, 0);
    if (depthLimit >= 0) {
        for (std::uint32_t i = 0; i < ref.GetChildCount() && i < 8; ++i) {
            DefinitionBlock::CDefNodeRef child = ref.GetChildAt(i);
            child.ExpandNode(-1);
            Walk(child, 0);
        }
    }
    return 0;
}
