#pragma once
// What a rasterizer start needs of the packs now that its material types
// check their shader sources: either the build's own content behind the
// global file system, or stand-in sources for a test's own packs.

#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// Creates the global file system over the build tree's DataCommon (the
// content build's Base.pak); false when it cannot.
bool MountBuiltContent();
void UnmountBuiltContent();

// One (path, text) per shader source a rasterizer start loads or checks (the
// material types' and the renderer's), each an empty program.
std::vector<std::pair<std::string, std::string>> MaterialShaderStubs();

} // namespace TestSupport
