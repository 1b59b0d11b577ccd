#pragma once
// A scratch root's Pack folder built into DataCommon/<name>.pak by the pack
// builder beside the benchmark, before the file system starts (it mounts
// every pack it finds).
#include "bench/support/ScratchDataRoot.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace Bench {

inline bool BuildScratchPack(const CScratchDataRoot& data, const std::string& name)
{
    std::error_code error;
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return false;
    const std::string command = "'" + (binary.parent_path() / "pakbuild").string() + "' build '" + data.root +
                                "DataCommon/" + name + ".pak' '" + data.root + "DataCommon/Pack' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

} // namespace Bench
