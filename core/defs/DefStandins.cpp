#include "core/defs/DefStandins.h"

#include <cstdio>
#include <new>

namespace DefinitionBlock {

namespace {
constexpr std::uint64_t kMaxStandinFileBytes = 512ull * 1024 * 1024;

bool IsPathBlank(char c) { return c == ' ' || c == '\t'; }
std::string dataRoot;
} // namespace

void SetStandinDataRoot(const std::string& root) { dataRoot = root; }

bool LoadWholeFileStandin(const char* path, char*& data, std::uint64_t& size)
{
    data = nullptr;
    size = 0;
    if (!path)
        return false;
    std::string trimmed(path);
    while (!trimmed.empty() && IsPathBlank(trimmed.back()))
        trimmed.pop_back();
    std::size_t first = 0;
    while (first < trimmed.size() && IsPathBlank(trimmed[first]))
        ++first;
    trimmed.erase(0, first);
    if (trimmed.empty())
        return false;
    if (trimmed[0] != '/')
        trimmed.insert(0, dataRoot);

    std::FILE* file = std::fopen(trimmed.c_str(), "rb");
    if (!file)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(file) : -1;
    ok = ok && length > 0 && static_cast<std::uint64_t>(length) <= kMaxStandinFileBytes &&
         std::fseek(file, 0, SEEK_SET) == 0;
    char* block = ok ? new (std::nothrow) char[static_cast<std::size_t>(length)] : nullptr;
    ok = block && std::fread(block, 1, static_cast<std::size_t>(length), file) == static_cast<std::size_t>(length);
    std::fclose(file);
    if (!ok) {
        delete[] block;
        return false;
    }
    data = block;
    size = static_cast<std::uint64_t>(length);
    return true;
}

} // namespace DefinitionBlock

namespace {
std::atomic<int> backgroundLoaders{0};
}

bool IsResourceLockingNeeded() { return backgroundLoaders.load(std::memory_order_acquire) > 0; }
void BeginBackgroundLoading() { backgroundLoaders.fetch_add(1, std::memory_order_acq_rel); }
void EndBackgroundLoading()
{
    int current = backgroundLoaders.load(std::memory_order_acquire);
    while (current > 0 && !backgroundLoaders.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel)) {
    }
}
