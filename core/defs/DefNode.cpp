/*
 * Implements the counted text buffer, the tree blocks and the reference type callers read them
 * through. A buffer holds one text at a time and remembers how to give it back. A block takes its
 * memory from an arena or the heap, with a hidden header word that lets deletion tell which, and
 * fills its lists from parsed items or from another block. Ownership runs downward by reference
 * counts, while parent links are plain pointers that must be mended when blocks are shared or
 * released.
 */
#include "core/defs/DefNode.h"

#include "core/files/File.h"
#include "core/files/FileSystem.h"
#include "core/memory/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace DefinitionBlock {

// Each kind of owner needs its own way of freeing; borrowed text has kNone and is only forgotten.
// Ending in the empty state lets the loaders call this first and the destructor call it again.
void CDefInputBuffer::FreeText()
{
    if (owner == EOwner::kFileSystem)
        FreeFileBuffer(text);
    else if (owner == EOwner::kHeap)
        delete[] text;
    text = nullptr;
    size = 0;
    owner = EOwner::kNone;
}

void CDefInputBuffer::SetPath(const char* newPath)
{
    // A null path counts as empty. A 300-byte path keeps its first 255 bytes, and the terminator
    // then lands in path[255], the last element.
    const std::size_t length = newPath ? std::strlen(newPath) : 0;
    const std::size_t kept = length < kMaxPathLength ? length : kMaxPathLength;
    if (kept)
        std::memcpy(path, newPath, kept);
    path[kept] = '\0';
}

bool CDefInputBuffer::Load(const char* newPath, bool diskOnly)
{
    // The old text goes and the path is set before anything can fail, so after a false return the
    // buffer is empty yet still names the file that was asked for.
    FreeText();
    SetPath(newPath);
    CFileSystem* fileSystem = GetFileSystem();
    if (!fileSystem || !newPath)
        return false;
    std::uint32_t length = 0;
    void* block = fileSystem->LoadFile(newPath, MEMCAT_DEFAULT_MEM2, &length, diskOnly);
    if (!block)
        return false;
    text = static_cast<char*>(block);
    size = length;
    owner = EOwner::kFileSystem;
    return true;
}

bool CDefInputBuffer::SetText(const char* newPath, const char* data, std::uint64_t length)
{
    FreeText();
    SetPath(newPath);
    if (!data || length == 0)
        return false;
    // No terminator is added, so readers must go by GetSize and not look for a zero byte.
    text = new (std::nothrow) char[length];
    if (!text)
        return false;
    std::memcpy(text, data, length);
    size = length;
    owner = EOwner::kHeap;
    return true;
}

bool CDefInputBuffer::ReadFrom(const char* newPath, IFile* file)
{
    FreeText();
    SetPath(newPath);
    if (!file)
        return false;
    file->Rewind();
    const std::uint32_t length = file->GetSize();
    // The sum is done in 64 bits, so a length near the 32-bit maximum cannot wrap. A length of 100
    // gives 131 & ~31 = 128.
    const std::uint64_t padded = (static_cast<std::uint64_t>(length) + 31u) & ~std::uint64_t{31};
    if (length == 0)
        return false;
    text = new (std::nothrow) char[padded];
    if (!text)
        return false;
    // Set before the read, so that FreeText can give the block back when fewer bytes arrive than
    // were asked for.
    owner = EOwner::kHeap;
    if (file->Read(text, length) != length) {
        FreeText();
        return false;
    }
    // Clears the tail, 28 bytes for a length of 100; size still counts only the file's own bytes.
    std::memset(text + length, 0, static_cast<std::size_t>(padded - length));
    size = length;
    return true;
}

bool CDefInputBuffer::BorrowText(const char* newPath, const char* data, std::uint64_t length)
{
    FreeText();
    SetPath(newPath);
    if (!data || length == 0)
        return false;
    text = const_cast<char*>(data); // never written through
    size = length;
    return true;
}

namespace {

// Before each block: the arena it lives in, null on the heap.
constexpr std::size_t kNodeHeader = sizeof(CDefArena*);
// A block starts kNodeHeader bytes past an aligned base, so it is itself aligned only while the
// header is no smaller than the node's alignment.
static_assert(alignof(CDefNode) <= kNodeHeader);

CDefArena*& HeaderOf(void* block) { return *reinterpret_cast<CDefArena**>(static_cast<char*>(block) - kNodeHeader); }

} // namespace

// An arena that is missing, not open or returns null leads to the heap, and the header then
// records null, not the arena asked for. A block made in the arena takes one arena reference,
// which operator delete gives back.
void* CDefNode::Allocate(std::size_t size, CDefArena* arena) noexcept
{
    char* base = nullptr;
    if (arena && arena->IsOpen())
        base = static_cast<char*>(arena->Allocate(kNodeHeader + size, alignof(CDefNode)));
    if (base)
        arena->AddRef();
    else {
        arena = nullptr;
        base = static_cast<char*>(::operator new(kNodeHeader + size, std::nothrow));
        if (!base)
            return nullptr;
    }
    void* block = base + kNodeHeader;
    HeaderOf(block) = arena;
    return block;
}

void* CDefNode::operator new(std::size_t size)
{
    void* block = Allocate(size, nullptr);
    if (!block)
        std::abort(); // what a failed plain new comes to without exceptions
    return block;
}

void* CDefNode::operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, nullptr); }

void CDefNode::operator delete(void* block) noexcept
{
    if (!block)
        return;
    // An arena block only returns its reference; a heap block is freed from its true start, one
    // header before the pointer given.
    if (CDefArena* arena = HeaderOf(block))
        arena->Release();
    else
        ::operator delete(static_cast<char*>(block) - kNodeHeader);
}

CDefNode* CDefNode::Create(CDefArena* arena, CDefNode* parent)
{
    void* block = Allocate(sizeof(CDefNode), arena);
    if (!block)
        return nullptr;
    CDefNode* node = ::new (block) CDefNode(parent);
    // Read back from the header, since Allocate may have used the heap although an arena was
    // passed. The parameters and child lists must use the arena the block really lives in.
    node->arena = HeaderOf(block);
    node->params.UseArena(node->arena);
    return node;
}

CDefNode* CDefNode::FindChild(std::string_view name) const
{
    const std::size_t at = FindByName(named, name);
    return at < named.size() ? named[at].child : nullptr;
}

bool CDefNode::AddNamedChild(std::string_view name, CDefNode* child)
{
    if (FindByName(named, name) < named.size())
        return false;
    // True reports that the reference was taken, so a failed name copy or insertion releases the
    // child here and still returns true.
    SOwnedString* copy = SOwnedString::Create(name, arena);
    SNamedChild entry(copy, child);
    if (!copy || !InsertByName(named, std::move(entry), arena))
        child->Release(); // the reference was handed over
    return true;
}

void CDefNode::AddUnnamedChild(CDefNode* child)
{
    // Moving a raw pointer leaves it unchanged, so child can still be released when the list
    // cannot grow.
    if (!unnamed.PushBack(std::move(child), arena))
        child->Release();
}

void CDefNode::TakeParsed(CParamMap::SEntry* newParams, std::size_t paramCount, SNamedChild* namedChildren,
                          std::size_t namedCount, CDefNode* const* unnamedChildren, std::size_t unnamedCount)
{
    params.TakeEntries(newParams, paramCount);
    // Emptying the entry as its child is released makes a second call harmless, so the loop after
    // a failed merge may pass over entries already dropped.
    const auto drop = [](SNamedChild& entry) {
        if (CDefNode* child = std::exchange(entry.child, nullptr))
            child->Release();
    };
    if (!MergeByName(named, namedChildren, namedCount, arena, drop)) {
        for (std::size_t i = 0; i < namedCount; ++i)
            drop(namedChildren[i]);
    }
    // Room for the whole batch is taken at once, so the Emplace calls need no check; without room
    // each child's reference is released, not leaked.
    const bool room = unnamed.Reserve(unnamed.size() + unnamedCount, arena);
    for (std::size_t i = 0; i < unnamedCount; ++i) {
        CDefNode* child = unnamedChildren[i];
        if (room)
            unnamed.Emplace(std::move(child));
        else
            child->Release();
    }
}

void CDefNode::MergeFrom(const CDefNode& other)
{
    if (&other == this)
        return;
    params.Merge(other.params);
    // New children are gathered apart and handed over in one batch, so named does not change while
    // FindChild searches it.
    std::vector<SNamedChild, CContainerAllocator<SNamedChild>> adding;
    for (const SNamedChild& entry : other.named) {
        if (FindChild(entry.Name()))
            continue;
        SOwnedString* copy = SOwnedString::Create(entry.Name(), arena);
        if (!copy)
            continue;
        // Both trees now hold this child, and its parent link still names the block it came from
        // until AdoptChildrenOf changes it.
        entry.child->AddRef();
        adding.emplace_back(copy, entry.child);
    }
    TakeParsed(nullptr, 0, adding.data(), adding.size(), nullptr, 0);
    if (!unnamed.Reserve(unnamed.size() + other.unnamed.size(), arena))
        return;
    for (CDefNode* child : other.unnamed) {
        child->AddRef();
        unnamed.Emplace(std::move(child));
    }
}

// Only links that name source are changed, so a block shared from a third tree keeps its own
// parent.
void CDefNode::AdoptChildrenOf(const CDefNode& source)
{
    for (SNamedChild& entry : named)
        if (entry.child->parent == &source)
            entry.child->parent = this;
    for (CDefNode* child : unnamed)
        if (child->parent == &source)
            child->parent = this;
}

void CDefNode::Clear()
{
    params.Clear();
    // Blocks whose last reference goes here are taken apart level by level
    // from a list threaded through their parent links, not by recursion:
    // a deep tree must not use a stack frame per level. A child shared into
    // another tree outlives this block and must not keep pointing here.
    CDefNode* doomed = nullptr;
    // The link to from is cut before the count is tested because a shared child lives on. A child
    // held only here no longer needs its link, so the field carries the list: letting go of A,
    // then B, leaves doomed = B and B's parent = A.
    const auto letGo = [&doomed](CDefNode* child, const CDefNode* from) {
        if (child->parent == from)
            child->parent = nullptr;
        if (child->GetRefCount() > 1) {
            child->Release();
            return;
        }
        child->parent = doomed;
        doomed = child;
    };
    const auto takeChildren = [&letGo](CDefNode& block) {
        CArenaArray<SNamedChild> namedChildren;
        // Swapping the list into a local leaves the block childless, so its own Clear finds
        // nothing to do later.
        namedChildren.Swap(block.named);
        for (SNamedChild& entry : namedChildren)
            letGo(std::exchange(entry.child, nullptr), &block);
        CArenaArray<CDefNode*> unnamedChildren;
        unnamedChildren.Swap(block.unnamed);
        for (CDefNode* child : unnamedChildren)
            letGo(child, &block);
    };
    takeChildren(*this);
    while (doomed) {
        CDefNode* block = doomed;
        // The next link must be read before the parent field is wiped and before takeChildren puts
        // this block's children on the same list.
        doomed = block->parent;
        block->parent = nullptr;
        takeChildren(*block);
        block->Release(); // childless now: its own Clear goes no deeper
    }
    complete = false;
}

CDefNodeRef::CDefNodeRef(CDefNode* newNode, CDefInputBuffer* newBuffer) : node(newNode), buffer(newBuffer)
{
    if (node)
        node->AddRef();
    if (buffer)
        buffer->AddRef();
}

void CDefNodeRef::Assign(const CDefNodeRef& other)
{
    if (this == &other)
        return;
    // The new references are taken before the old ones are dropped, so a node or buffer common to
    // both sides cannot be freed in between.
    if (other.node)
        other.node->AddRef();
    if (other.buffer)
        other.buffer->AddRef();
    Release();
    node = other.node;
    buffer = other.buffer;
}

void CDefNodeRef::Release()
{
    if (node)
        node->Release();
    // Nulling the pointers lets the destructor run after an explicit Release without dropping a
    // reference twice.
    node = nullptr;
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

CDefNodeRef CDefNodeRef::GetChild(std::string_view name) const
{
    if (!node)
        return CDefNodeRef();
    CDefNode* child = node->FindChild(name);
    // A missing child gives an empty reference, so lookups can be chained:
    // GetChild("a").GetChild("b").GetInt("c", 5) gives 5 when there is no a.
    return child ? CDefNodeRef(child, buffer) : CDefNodeRef();
}

CDefNodeRef CDefNodeRef::GetChildAt(std::uint32_t index) const
{
    if (!node)
        return CDefNodeRef();
    // An index past the end gives a null node; the result then holds the buffer, but IsEmpty is
    // still true.
    return CDefNodeRef(node->GetChildAt(index), buffer);
}

std::uint32_t CDefNodeRef::GetChildCount() const
{
    // Counts the unnamed children only, the list that GetChildAt indexes.
    return node ? static_cast<std::uint32_t>(node->GetChildCount()) : 0;
}

std::int32_t CDefNodeRef::GetInt(std::string_view name, std::int32_t defaultValue) const
{
    // An empty reference answers like a block without the parameter; the getters below keep the
    // same rule.
    return node ? node->GetInt(name, defaultValue) : defaultValue;
}

std::uint32_t CDefNodeRef::GetUInt(std::string_view name, std::uint32_t defaultValue) const
{
    return node ? node->GetUInt(name, defaultValue) : defaultValue;
}

float CDefNodeRef::GetFloat(std::string_view name, float defaultValue) const
{
    return node ? node->GetFloat(name, defaultValue) : defaultValue;
}

const char* CDefNodeRef::GetString(std::string_view name, const char* defaultValue) const
{
    return node ? node->GetString(name, defaultValue) : defaultValue;
}

bool CDefNodeRef::GetBool(std::string_view name, bool defaultValue) const
{
    return node ? node->GetBool(name, defaultValue) : defaultValue;
}

} // namespace DefinitionBlock
