#include "core/defs/DefNode.h"

#include "core/files/File.h"
#include "core/files/FileSystem.h"
#include "core/memory/MemoryManager.h"

#include <cstring>
#include <new>

namespace DefinitionBlock {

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
    const std::size_t length = newPath ? std::strlen(newPath) : 0;
    const std::size_t kept = length < kMaxPathLength ? length : kMaxPathLength;
    if (kept)
        std::memcpy(path, newPath, kept);
    path[kept] = '\0';
}

bool CDefInputBuffer::Load(const char* newPath, bool diskOnly)
{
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
    const std::uint64_t padded = (static_cast<std::uint64_t>(length) + 31u) & ~std::uint64_t{31};
    if (length == 0)
        return false;
    text = new (std::nothrow) char[padded];
    if (!text)
        return false;
    owner = EOwner::kHeap;
    if (file->Read(text, length) != length) {
        FreeText();
        return false;
    }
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

CDefNode* CDefNode::FindChild(std::string_view name) const
{
    auto at = named.find(name);
    return at == named.end() ? nullptr : at->second;
}

bool CDefNode::AddNamedChild(std::string_view name, CDefNode* child)
{
    auto at = named.lower_bound(name);
    if (at != named.end() && at->first == name)
        return false;
    named.emplace_hint(at, std::string(name), child);
    return true;
}

void CDefNode::AddUnnamedChild(CDefNode* child) { unnamed.push_back(child); }

void CDefNode::MergeFrom(const CDefNode& other)
{
    if (&other == this)
        return;
    params.Merge(other.params);
    for (const auto& [name, child] : other.named) {
        if (AddNamedChild(name, child)) {
            child->AddRef();
            if (child->parent == &other)
                child->parent = this; // the included root goes away after the merge
        }
    }
    unnamed.reserve(unnamed.size() + other.unnamed.size());
    for (CDefNode* child : other.unnamed) {
        child->AddRef();
        if (child->parent == &other)
            child->parent = this;
        unnamed.push_back(child);
    }
}

void CDefNode::Clear()
{
    params.Clear();
    NamedChildren namedChildren;
    namedChildren.swap(named);
    for (auto& entry : namedChildren)
        entry.second->Release();
    UnnamedChildren unnamedChildren;
    unnamedChildren.swap(unnamed);
    for (CDefNode* child : unnamedChildren)
        child->Release();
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
    return child ? CDefNodeRef(child, buffer) : CDefNodeRef();
}

CDefNodeRef CDefNodeRef::GetChildAt(std::uint32_t index) const
{
    if (!node)
        return CDefNodeRef();
    return CDefNodeRef(node->GetChildAt(index), buffer);
}

std::uint32_t CDefNodeRef::GetChildCount() const
{
    return node ? static_cast<std::uint32_t>(node->GetChildCount()) : 0;
}

std::int32_t CDefNodeRef::GetInt(std::string_view name, std::int32_t defaultValue) const
{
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
