/*
 * Gives tests their disk work and tool runs through the standard library and POSIX calls. Tests
 * typically make a scratch folder, write inputs into it, run a tool with its output sent to a file
 * there, and read that file back.
 */
#include "tests/support/Files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

std::filesystem::path MakeScratchFolder(const std::string& prefix)
{
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error)
        return {};
    const std::string pattern = (temp / (prefix + "-XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy of
    // the pattern.
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made ? std::filesystem::path(made) : std::filesystem::path();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int RunTool(const std::string& tool, const std::string& arguments, const std::string& outputFile)
{
    // stdout is redirected first, so that 2>&1 sends stderr to the same file.
    const std::string command =
        Quote(std::string(FJT_BIN_DIR) + "/" + tool) + " " + arguments + " >" + Quote(outputFile) + " 2>&1";
    const int status = std::system(command.c_str());
    // system returns a wait status, not the exit code: on Linux an exit code of 3 arrives as 768.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace TestSupport
