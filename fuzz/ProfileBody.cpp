// A save body as the storage hands it to the profile, over any bytes: what
// ReadSaveBody makes of it is clamped against a small game info, and the body
// WriteSaveBody then writes holds a record the clamp leaves unchanged.
#include "game/rules/GameInfo.h"
#include "game/rules/ProfileClamp.h"
#include "game/session/PlayerProfile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// No file is touched: every operation is refused.
class CNoStorage final : public IProfileStorage {
public:
    bool StartLoad(std::int32_t, void*, std::uint32_t) override { return false; }
    bool StartWrite(std::int32_t, const void*, std::uint32_t) override { return false; }
    bool StartDelete(std::int32_t) override { return false; }
    bool IsIdle() const override { return true; }
    std::int32_t GetStatus() const override { return 7; }
    std::uint32_t GetLoadedSize() const override { return 0; }
    bool LockFolder() override { return true; }
    void UnlockFolder() override {}
};

const CGameInfo& SmallGameInfo()
{
    static CGameInfo* info = [] {
        auto* made = new CGameInfo();
        SMainQuestInfo quest;
        quest.index = 0;
        quest.rewardUnlockQuest = 1;
        made->AddQuest(quest);
        quest.index = 5;
        quest.mainQuest = false;
        made->AddQuest(quest);
        SPinInfo pin;
        pin.index = 2;
        pin.levels = 3;
        made->AddPin(pin);
        pin.index = 63;
        pin.levels = 1;
        made->AddPin(pin);
        return made;
    }();
    return *info;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CNoStorage storage;
    static CPlayerProfile* profile = [] {
        auto* made = new CPlayerProfile(nullptr, &storage);
        Check(made->Init());
        made->SetGameInfo(&SmallGameInfo());
        return made;
    }();
    const std::uint32_t loaded = static_cast<std::uint32_t>(std::min<std::size_t>(size, CPlayerProfile::kBufferSize));
    profile->GetData().Reset();
    std::memset(profile->GetBuffer(), 0, CPlayerProfile::kBufferSize);
    if (loaded > 0)
        std::memcpy(profile->GetBuffer(), data, loaded);
    std::uint8_t before[SProfileData::kSize];
    profile->GetData().Write(before);
    if (!profile->ReadSaveBody(loaded)) {
        // Refused: the record is untouched.
        std::uint8_t after[SProfileData::kSize];
        profile->GetData().Write(after);
        Check(std::memcmp(before, after, sizeof before) == 0);
    }
    Check(profile->WriteSaveBody() == CPlayerProfile::kBodySize);
    SProfileData written;
    Check(written.Read(profile->GetBuffer() + 8, SProfileData::kSize));
    SProfileData again = written;
    ClampProfile(again, SmallGameInfo());
    std::uint8_t first[SProfileData::kSize];
    std::uint8_t second[SProfileData::kSize];
    written.Write(first);
    again.Write(second);
    Check(std::memcmp(first, second, sizeof first) == 0);
    // And the body reads back as the record it holds.
    Check(profile->ReadSaveBody(CPlayerProfile::kBodySize));
    std::uint8_t reread[SProfileData::kSize];
    profile->GetData().Write(reread);
    Check(std::memcmp(reread, first, sizeof first) == 0);
    return 0;
}
