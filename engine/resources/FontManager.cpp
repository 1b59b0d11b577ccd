/*
 * Creates fonts and keeps the table of text tags, each a name with a texture and a border flag.
 * Init fills the table from the tag file, lookups read it, and Shutdown hands the textures back.
 * Narrow names are widened first, so every lookup ends in FindTag. Each table entry stands for one
 * texture load and is matched by one release.
 */
#include "engine/resources/FontManager.h"

#include "core/defs/DefNode.h"
#include "engine/resources/TextTags.h"
#include "engine/resources/TextureManager.h"

#include <new>

namespace Engine {

// Returns null when memory runs out. Passing this lets the font reach the tag table later.
CFont* CFontManager::CreateResource(int param) { return new (std::nothrow) CFont(rasterizer, this, param); }

bool CFontManager::Init()
{
    if (!CEngineResourceManager::Init())
        return false;
    return ReadTags();
}

// A tag file that does not load is no error, but one bad entry fails Init. Entries read before it
// stay in the table, where Shutdown releases them.
bool CFontManager::ReadTags()
{
    DefinitionBlock::CDefNodeRef root;
    if (!root.LoadDefFile(kTagFile, -1, false))
        return true; // no tags
    CTextureManager* textures = GetTextureManager();
    const std::uint32_t count = root.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const DefinitionBlock::CDefNodeRef entry = root.GetChildAt(i);
        if (!entry.HasParam("TAG") || !entry.HasParam("SPRITE"))
            return false;
        // Duplicates are refused before the texture is loaded, so no reference is taken that the
        // table could not hold.
        std::u16string name = ToWide(entry.GetString("TAG", ""));
        if (tags.find(name) != tags.end())
            return false;
        // ALTERNATIVE is accepted and not used: the SPRITE texture is always the one.
        const std::int32_t texture = textures ? textures->Load(entry.GetString("SPRITE", ""), 2) : -1;
        if (texture == -1)
            return false;
        tags.emplace(std::move(name), STextTag{texture, entry.GetBool("USE_BORDER", true)});
    }
    return true;
}

// Clearing the table keeps a second call from releasing the textures again.
void CFontManager::Shutdown()
{
    if (CTextureManager* textures = GetTextureManager())
        for (const auto& [name, tag] : tags)
            if (tag.texture != -1)
                textures->Release(tag.texture);
    tags.clear();
    CEngineResourceManager::Shutdown();
}

const STextTag* CFontManager::FindTag(const std::u16string& name) const
{
    auto it = tags.find(name);
    return it == tags.end() ? nullptr : &it->second;
}

std::int32_t CFontManager::GetTagTexture(const std::u16string& name) const
{
    const STextTag* tag = FindTag(name);
    return tag ? tag->texture : -1;
}

// The name is a slice of a longer text without a terminator, so the length decides. Testing it
// first keeps a negative one from becoming a huge size.
std::int32_t CFontManager::GetTagTexture(const char16_t* name, std::int32_t length) const
{
    return name && length > 0 ? GetTagTexture(std::u16string(name, static_cast<std::size_t>(length))) : -1;
}

std::int32_t CFontManager::GetTagTexture(const char* name, std::int32_t length) const
{
    std::u16string wide;
    ToWide(name, length, wide);
    return GetTagTexture(wide);
}

std::int32_t CFontManager::GetTagTexture(const char* name) const { return GetTagTexture(ToWide(name)); }

bool CFontManager::GetTagUseBorder(const std::u16string& name) const
{
    const STextTag* tag = FindTag(name);
    return tag ? tag->useBorder : true;
}

bool CFontManager::GetTagUseBorder(const char16_t* name, std::int32_t length) const
{
    return name && length > 0 ? GetTagUseBorder(std::u16string(name, static_cast<std::size_t>(length))) : true;
}

bool CFontManager::GetTagUseBorder(const char* name, std::int32_t length) const
{
    std::u16string wide;
    ToWide(name, length, wide);
    return GetTagUseBorder(wide);
}

bool CFontManager::GetTagUseBorder(const char* name) const { return GetTagUseBorder(ToWide(name)); }

} // namespace Engine
