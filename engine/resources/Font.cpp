#include "engine/resources/Font.h"

#include "core/StringUtils.h"
#include "core/files/File.h"
#include "engine/device/TextureFile.h"
#include "engine/resources/FontManager.h"
#include "engine/resources/TextTags.h"
#include "engine/resources/TextureManager.h"

#include <algorithm>
#include <cstring>

namespace Engine {

namespace {

float ReadFloat(const unsigned char* bytes)
{
    const std::uint32_t bits = ReadLittleEndian32(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool ReadU32(CStreamInMem& stream, std::uint32_t& value)
{
    unsigned char bytes[4];
    if (!stream.Read(bytes, 4, nullptr))
        return false;
    value = ReadLittleEndian32(bytes);
    return true;
}

} // namespace

SFontGlyph ReadFontGlyph(const unsigned char* record)
{
    SFontGlyph glyph;
    glyph.code = ReadLittleEndian16(record + 0);
    glyph.reserved = ReadLittleEndian16(record + 2);
    glyph.page = ReadLittleEndian32(record + 4);
    glyph.width = ReadFloat(record + 8);
    glyph.height = ReadFloat(record + 12);
    glyph.left = ReadFloat(record + 16);
    glyph.top = ReadFloat(record + 20);
    glyph.right = ReadFloat(record + 24);
    glyph.bottom = ReadFloat(record + 28);
    glyph.offsetX = ReadFloat(record + 32);
    glyph.offsetY = ReadFloat(record + 36);
    glyph.advance = ReadFloat(record + 40);
    return glyph;
}

CFont::CFont(CRasterizer* rasterizer, CFontManager* manager, std::int32_t param)
    : IManagedEngineResource(rasterizer, manager, param)
{
}

CFont::~CFont() { CFont::ReleaseData(); }

bool CFont::Parse()
{
    CStreamInMem* stream = GetStream();
    glyphs.clear();
    pageCount = 0;
    std::uint32_t heightBits = 0, count = 0;
    if (!stream || !ReadU32(*stream, heightBits) || !ReadU32(*stream, count))
        return false;
    std::memcpy(&lineHeight, &heightBits, sizeof lineHeight);
    const std::uint64_t recordBytes = std::uint64_t(count) * kFontGlyphRecordBytes;
    if (recordBytes > std::uint64_t(stream->Size() - stream->Tell()))
        return false;
    const unsigned char* records = stream->CurrentPointer();
    for (std::uint32_t i = 0; i < count; ++i) {
        const SFontGlyph glyph = ReadFontGlyph(records + std::uint64_t(i) * kFontGlyphRecordBytes);
        glyphs.emplace(glyph.code, glyph); // the first record of a code wins
    }
    if (!stream->Seek(IStreamIn::kSeekCurrent, static_cast<std::int64_t>(recordBytes)) || !ReadU32(*stream, pageCount))
        return false;
    return true;
}

bool CFont::LoadFromFile(IFile* file)
{
    if (!IResource::LoadFromFile(file)) {
        ReleaseData();
        return false;
    }
    // Every page is a complete compiled texture in the rest of the file: a
    // count the file cannot hold is cut, and the pages it loses are missing.
    const std::uint64_t rest = file->GetSize() >= file->Tell() ? file->GetSize() - file->Tell() : 0;
    pageCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(pageCount, rest / kMinTextureFileBytes));

    CTextureManager* textures = GetTextureManager();
    pageTextures.reserve(pageCount);
    for (std::uint32_t page = 0; page < pageCount; ++page) {
        // Past the end of the file there are no more pages to read.
        if (file->Tell() >= file->GetSize()) {
            pageCount = page;
            break;
        }
        const std::string name = GetPageTextureName(GetName(), page);
        pageTextures.push_back(textures ? textures->LoadFromStream(name.c_str(), file, 2) : -1);
    }
    // A glyph on a page the font does not have is a missing glyph.
    for (auto it = glyphs.begin(); it != glyphs.end();)
        it = it->second.page >= pageCount ? glyphs.erase(it) : std::next(it);
    return true;
}

void CFont::ReleaseData()
{
    if (CTextureManager* textures = GetTextureManager())
        for (std::int32_t handle : pageTextures)
            if (handle != -1)
                textures->Release(handle);
    pageTextures.clear();
    IResource::ReleaseData();
}

std::string CFont::GetPageTextureName(const std::string& fontName, std::uint32_t page)
{
    // The whole name and number: pages of one font never share a name.
    return fontName + "_" + std::to_string(page);
}

const SFontGlyph* CFont::GetGlyph(std::uint16_t code) const
{
    auto it = glyphs.find(code);
    if (it == glyphs.end())
        it = glyphs.find(kFallbackCode);
    return it == glyphs.end() ? nullptr : &it->second;
}

std::int32_t CFont::GetTexture(std::uint32_t page) const
{
    return page < pageTextures.size() ? pageTextures[page] : -1;
}

std::int32_t CFont::GetCharTexture(std::uint16_t code) const
{
    const SFontGlyph* glyph = GetGlyph(code);
    return glyph ? GetTexture(glyph->page) : -1;
}

CFontManager* CFont::GetFontManager() const { return dynamic_cast<CFontManager*>(GetManager()); }

std::int32_t CFont::GetTagTexture(const char16_t* name, std::int32_t length) const
{
    const CFontManager* manager = GetFontManager();
    return manager ? manager->GetTagTexture(name, length) : -1;
}
std::int32_t CFont::GetTagTexture(const char* name, std::int32_t length) const
{
    const CFontManager* manager = GetFontManager();
    return manager ? manager->GetTagTexture(name, length) : -1;
}
std::int32_t CFont::GetTagTexture(const std::u16string& name) const
{
    const CFontManager* manager = GetFontManager();
    return manager ? manager->GetTagTexture(name) : -1;
}
std::int32_t CFont::GetTagTexture(const char* name) const
{
    const CFontManager* manager = GetFontManager();
    return manager ? manager->GetTagTexture(name) : -1;
}
bool CFont::GetTagUseBorder(const char16_t* name, std::int32_t length) const
{
    const CFontManager* manager = GetFontManager();
    return manager ? manager->GetTagUseBorder(name, length) : true;
}
bool CFont::GetTagUseBorder(const char* name, std::int32_t length) const
{
    const CFontManager* manager = GetFontManager();
    return manager ? manager->GetTagUseBorder(name, length) : true;
}
bool CFont::GetTagUseBorder(const std::u16string& name) const
{
    const CFontManager* manager = GetFontManager();
    return manager ? manager->GetTagUseBorder(name) : true;
}
bool CFont::GetTagUseBorder(const char* name) const
{
    const CFontManager* manager = GetFontManager();
    return manager ? manager->GetTagUseBorder(name) : true;
}

} // namespace Engine
