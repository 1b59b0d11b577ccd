#pragma once
// A data root of files a benchmark writes for itself: in memory when /dev/shm
// is there, else in the temporary folder; removed with the object.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace Bench {

class CScratchDataRoot {
public:
    explicit CScratchDataRoot(const std::string& name)
    {
        const std::filesystem::path memory = "/dev/shm";
        const auto parent = std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
        root = (parent / ("fjt-bench-" + name + "-" + std::to_string(::getpid()))).string() + "/";
        std::filesystem::create_directories(root + "DataCommon");
    }
    ~CScratchDataRoot()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    CScratchDataRoot(const CScratchDataRoot&) = delete;
    CScratchDataRoot& operator=(const CScratchDataRoot&) = delete;

    // A file under DataCommon/, its folders made as needed.
    void Write(const std::string& path, const std::string& text) const
    {
        const std::filesystem::path file = root + "DataCommon/" + path;
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
        std::ofstream(file, std::ios::binary) << text;
    }

    std::string root;
};

} // namespace Bench
