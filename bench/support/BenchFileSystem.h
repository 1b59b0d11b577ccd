#pragma once
// Starts the file system on a benchmark's data root, headless and without
// syntax reports, the way every world benchmark needs it.
#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "platform/MessageBox.h"

#include <string>

namespace Bench {

inline bool MountFileSystem(const std::string& root)
{
    Platform::SetMessageBoxHeadless(true);
    DefinitionBlock::SetSyntaxFaultReports(false);
    if (!CreateFileSystem(CFileSystem::kDataVersion))
        return false;
    GetFileSystem()->SetDataRoot(root);
    GetFileSystem()->Init(CFileSystem::kDataVersion);
    GetFileSystem()->SetBasePath("");
    return true;
}

} // namespace Bench
