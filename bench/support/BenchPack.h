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
    // Appended piece by piece: GCC 12 reports a chain of + on a literal as an
    // overlapping copy (a false positive).
    std::string command = "'";
    command += (binary.parent_path() / "pakbuild").string();
    command += "' build '";
    command += data.root;
    command += "DataCommon/";
    command += name;
    command += ".pak' '";
    command += data.root;
    command += "DataCommon/Pack' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

} // namespace Bench
