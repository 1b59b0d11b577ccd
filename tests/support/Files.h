#pragma once
// Scratch folders, whole-file reads and writes, and runs of the build's
// tools, as the tests that touch the disk use them.

#include <filesystem>
#include <string>

namespace TestSupport {

// A fresh folder "<prefix>-XXXXXX" in the temporary directory; empty when
// none could be made. The caller removes it.
std::filesystem::path MakeScratchFolder(const std::string& prefix);

// Writes the bytes at path (replacing the file), making its folders.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// The whole file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Text in single quotes for the shell (the tests' paths hold no quote).
inline std::string Quote(const std::string& text) { return "'" + text + "'"; }

// Runs tool from the build's bin folder with arguments (quoted by the caller),
// its output into outputFile; gives its exit status, -1 when it did not exit.
int RunTool(const std::string& tool, const std::string& arguments, const std::string& outputFile = "/dev/null");

} // namespace TestSupport
