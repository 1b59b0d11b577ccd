#pragma once
// The font manager: fonts by path, plus the table of inline text tags from
// "TextTags.def" (a tag name written between "<%" and "%>" in a text stands
// for a small picture drawn in the line).

#include "engine/resources/EngineResourceManager.h"
#include "engine/resources/Font.h"

#include <cstdint>
#include <map>
#include <string>

namespace Engine {

struct STextTag {
    std::int32_t texture = -1;
    bool useBorder = true;
};

class CFontManager : public CEngineResourceManager<CFont, kResourceFont> {
public:
    static constexpr const char* kTagFile = "TextTags.def";

    explicit CFontManager(CRasterizer* rasterizer) : CEngineResourceManager(rasterizer) {}
    ~CFontManager() override { CFontManager::Shutdown(); }

    // The table's first bad entry fails the initialisation; the entries before it stay.
    bool Init() override;
    void Shutdown() override;
    CFont* CreateResource(int param) override;

    // -1 for a name that is not in the table.
    std::int32_t GetTagTexture(const char16_t* name, std::int32_t length) const;
    std::int32_t GetTagTexture(const char* name, std::int32_t length) const;
    std::int32_t GetTagTexture(const std::u16string& name) const;
    std::int32_t GetTagTexture(const char* name) const;
    // True for a name that is not in the table.
    bool GetTagUseBorder(const char16_t* name, std::int32_t length) const;
    bool GetTagUseBorder(const char* name, std::int32_t length) const;
    bool GetTagUseBorder(const std::u16string& name) const;
    bool GetTagUseBorder(const char* name) const;

    std::size_t GetTagCount() const { return tags.size(); }

private:
    bool ReadTags();
    const STextTag* FindTag(const std::u16string& name) const;

    // std::u16string orders by unsigned 16-bit code units.
    std::map<std::u16string, STextTag, std::less<>, CContainerAllocator<std::pair<const std::u16string, STextTag>>> tags;
};

} // namespace Engine
