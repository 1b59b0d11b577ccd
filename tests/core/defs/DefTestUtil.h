#pragma once
// A scratch folder per test for definition files made on the spot.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

class CScratchFolder {
public:
    CScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fjt-defs-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern + "/";
    }
    ~CScratchFolder()
    {
        std::error_code error;
        if (!path.empty())
            std::filesystem::remove_all(path, error);
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    // Writes the bytes and returns the file's full path.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string full = path + name;
        std::FILE* file = std::fopen(full.c_str(), "wb");
        if (file) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return full;
    }
    std::string Read(const std::string& name) const
    {
        std::string bytes;
        std::FILE* file = std::fopen((path + name).c_str(), "rb");
        if (!file)
            return bytes;
        char chunk[4096];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.append(chunk, got);
        std::fclose(file);
        return bytes;
    }
    const std::string& Path() const { return path; }

private:
    std::string path;
};
