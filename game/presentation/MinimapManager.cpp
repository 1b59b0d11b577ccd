/*
 * Keeps a byte image of the dungeon grid in which cells appear as the player comes near, and draws
 * the part around the player with markers on top. BuildTileTextures selects or creates the stage
 * for a level, UpdateExplored writes its explored bits and buffer, and Render copies that buffer
 * into a texture and draws it. The bits and buffer belong to the stage, so a stage index met again
 * with the same grid size keeps its exploration until Clear. World and screen are reached through
 * two interfaces, and every entry point that draws or scans does nothing until a stage has been
 * built.
 */
#include "game/presentation/MinimapManager.h"

#include "core/input/InputManager.h"
#include "core/math/MathUtils.h"
#include "game/dungeon/ClientRandomDungeon.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/presentation/ScreenCanvas.h"
#include "game/session/PlayerProfile.h"
#include "game/world/ClientWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::int32_t kSourceAlpha = 4;
constexpr std::int32_t kInverseSourceAlpha = 5;
constexpr std::int32_t kMapSpriteFlags = 9;

bool IsFinite(const CVector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The point of anchor a (0 top-left ... 8 bottom-right) of a rectangle.
CVector2 AnchorPoint(std::int32_t anchor, const CVector2& origin, const CVector2& size)
{
    // An anchor splits into column a % 3 and row a / 3, in half sizes. Anchor 5 of a 200 by 100
    // rectangle at the origin is column 2, row 1, so (200, 50). Values outside 0 to 8 count as
    // top-left.
    const std::int32_t a = anchor >= 0 && anchor <= 8 ? anchor : 0;
    return CVector2(origin.x + size.x * 0.5f * static_cast<float>(a % 3),
                    origin.y + size.y * 0.5f * static_cast<float>(a / 3));
}

// Answers the minimap's questions from the client world, the player profile and the input manager.
// A null world is allowed: there is then no level, and no ray is blocked.
class CClientWorldMinimapLink final : public IMinimapWorld {
public:
    explicit CClientWorldMinimapLink(CClientWorld* world) : world(world) {}
    bool GetMinimapLevel(SMinimapLevel& out) override
    {
        const CClientRandomDungeon* dungeon = world ? world->GetClientRandomDungeon() : nullptr;
        if (!dungeon)
            return false;
        out = MinimapLevelOf(*dungeon);
        return true;
    }
    bool IsRayBlocked(const CVector3& from, const CVector3& to) override
    {
        // Without ready physics a ray counts as clear, so the line-of-sight test in UpdateExplored
        // then holds back no cell.
        if (!world || !world->GetPhysicWorld().IsReady())
            return false;
        CVector3 hit;
        return world->GetPhysicWorld().RayCast(CMinimapManager::kRayMask, from, to, &hit);
    }
    const SKeyBindings* GetKeyBindings() override
    {
        const CPlayerProfile* profile = GetPlayerProfile();
        return profile ? &profile->GetData().keyBindings : nullptr;
    }
    std::int32_t GetActivePad() override
    {
        const CInputManager* input = GetInputManager();
        return input ? input->GetActivePad() : 0;
    }
    // The input manager itself: the map key is read wherever the world's
    // own services route their receivers.
    void AddInputReceiver(IInputReceiver* receiver) override
    {
        if (CInputManager* input = GetInputManager())
            input->AddReceiver(receiver);
    }
    void RemoveInputReceiver(IInputReceiver* receiver) override
    {
        if (CInputManager* input = GetInputManager())
            input->RemoveReceiver(receiver);
    }

private:
    CClientWorld* world;
};

} // namespace

SMinimapSettings SMinimapSettings::Small()
{
    return SMinimapSettings();
}

SMinimapSettings SMinimapSettings::Big()
{
    SMinimapSettings big;
    big.size = 360.0f;
    big.cells = 150;
    // Agrees with 360 / 150 at a screen height of 1080; Render recomputes it from the scaled size
    // on each draw.
    big.pixelsPerCell = 2.4f;
    return big;
}

SMinimapLevel MinimapLevelOf(const CRandomDungeon& dungeon)
{
    SMinimapLevel level;
    const std::vector<SDungeonCell>& cells = dungeon.GetCells();
    // The product is taken in 64 bits because two large sides can exceed an int: 70000 by 70000 is
    // 4.9 billion cells.
    const std::int64_t count = static_cast<std::int64_t>(dungeon.GetWidth()) * dungeon.GetHeight();
    // A layout whose cells do not cover its size reads as no grid.
    if (dungeon.GetWidth() > 0 && dungeon.GetHeight() > 0 && static_cast<std::int64_t>(cells.size()) >= count) {
        // Just the pointer is taken and no cell is copied, so the returned level must not be used
        // after that array changes or goes away.
        level.grid.cells = cells.data();
        level.grid.width = dungeon.GetWidth();
        level.grid.height = dungeon.GetHeight();
    }
    level.kind = dungeon.GetDungeonType();
    level.stageIndex = dungeon.GetStageIndex();
    return level;
}

// Initialisers run in the order the members are declared, so ownWorld has to be declared before
// world, which takes its pointer.
CMinimapManager::CMinimapManager(CClientWorld* clientWorld)
    : ownWorld(std::make_unique<CClientWorldMinimapLink>(clientWorld)), world(ownWorld.get()),
      canvas(&GetEngineScreenCanvas())
{
}

// Neither pointer is owned. Both objects must outlive the manager, because the destructor still
// releases textures and removes the input receiver through them.
CMinimapManager::CMinimapManager(IMinimapWorld* world, IScreenCanvas* canvas) : world(world), canvas(canvas) {}

CMinimapManager::~CMinimapManager()
{
    Release();
}

// The receiver is registered before the renderer check, so the map key also works without a
// renderer, a case that counts as success. Repeated calls register once and load just the textures
// still lacking, which makes a retry after a failed load possible.
bool CMinimapManager::LoadTextures()
{
    if (!registered && world) {
        world->AddInputReceiver(this);
        registered = true;
    }
    if (!canvas || !canvas->HasRenderer())
        return true;
    if (frameTexture < 0)
        frameTexture = canvas->LoadTexture(kFrameTexture);
    if (parchmentTexture < 0)
        parchmentTexture = canvas->LoadTexture(kParchmentTexture);
    return frameTexture != -1 && parchmentTexture != -1;
}

bool CMinimapManager::BuildTileTextures(const CRandomDungeon* dungeon)
{
    if (!dungeon)
        return false;
    return BuildTileTextures(MinimapLevelOf(*dungeon));
}

// Makes the level's stage current and gives it a fresh ring of textures. False means that the
// textures could not be made; the stage is ready even then, so exploration goes on without a
// renderer.
bool CMinimapManager::BuildTileTextures(const SMinimapLevel& level)
{
    // Owes the stage one scan of the whole grid, which rewrites the buffer with this level's cells
    // and fill value instead of just the area near the player.
    ++fullScanCount;
    fillValue = IsWideDungeonKind(level.kind) ? kUnexploredWide : kUnexploredOpen;
    const std::int32_t stage = level.stageIndex;
    const std::int32_t width = std::max(level.grid.width, 0);
    // A grid without cells gets height 0, hence no cells at all, and UpdateExplored later turns it
    // away.
    const std::int32_t height = level.grid.cells ? std::max(level.grid.height, 0) : 0;
    const std::size_t cellCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);

    currentStage = nullptr;
    for (auto it = stages.rbegin(); it != stages.rend(); ++it) {
        if ((*it)->stageIndex == stage) {
            currentStage = it->get();
            break;
        }
    }
    if (!currentStage) {
        // Stages are held by pointer, so currentStage stays valid when the vector grows.
        stages.push_back(std::make_unique<SMinimapStage>());
        currentStage = stages.back().get();
        currentStage->stageIndex = stage;
        // No real width is negative here, so the size check below is bound to fail for a new stage
        // and allocates its bits and buffer.
        currentStage->width = -1;
    }
    // A stage index that comes back with another grid size starts afresh:
    // its old bits and buffer no longer cover the cells.
    if (currentStage->width != width || currentStage->height != height) {
        currentStage->explored.Allocate(static_cast<std::int32_t>(cellCount), true, 0, 0);
        currentStage->explored.SetRowWidth(width);
        currentStage->buffer.assign(cellCount, fillValue);
        currentStage->width = width;
        currentStage->height = height;
    }

    // The old ring can go at any time, since the picture itself lives in the stage's buffer and
    // Upload writes it out in full at each draw.
    for (std::int32_t& texture : tileTextures) {
        if (canvas && texture != -1)
            canvas->ReleaseTexture(texture);
        texture = -1;
    }
    gridWidth = width;
    gridHeight = height;

    bool created = canvas && canvas->HasRenderer();
    for (int j = 0; j < kRingSize && created; ++j) {
        char name[64];
        std::snprintf(name, sizeof name, "MINIMAP_TEXTURE_%d_%d", stage, j);
        tileTextures[j] = canvas->CreateGreyTexture(name, static_cast<std::uint32_t>(AlignUp32(gridWidth)),
                                                    static_cast<std::uint32_t>(AlignUp32(gridHeight)));
        if (tileTextures[j] == -1) {
            created = false;
            break;
        }
        std::uint32_t pitch = 0;
        // A texture that cannot be locked still counts as created; it merely misses this first
        // fill.
        if (auto* texels = static_cast<std::uint8_t*>(canvas->LockTexture(tileTextures[j], pitch))) {
            for (std::int32_t y = 0; y < AlignUp32(gridHeight); ++y)
                std::memset(texels + static_cast<std::size_t>(y) * pitch, fillValue,
                            std::min<std::size_t>(pitch, static_cast<std::size_t>(AlignUp32(gridWidth))));
            canvas->UnlockTexture(tileTextures[j]);
        }
        canvas->SetAddressMode(tileTextures[j], 0, 0);
    }
    dirty = false;
    return created;
}

// A position with a NaN or infinite part is dropped and the last good one kept, because it feeds
// the reveal distances and the texture coordinates.
void CMinimapManager::SetPlayerPosition(const CVector3& position)
{
    if (IsFinite(position))
        playerPosition = position;
}

// While hidden nothing is explored, and a full scan that is owed stays owed until an update gets
// through.
void CMinimapManager::Update(float)
{
    if (hidden || !dirty || !world || !currentStage)
        return;
    SMinimapLevel level;
    if (!world->GetMinimapLevel(level))
        return;
    UpdateExplored(level);
}

void CMinimapManager::UpdateExplored(const SMinimapLevel& level)
{
    const std::int32_t w = level.grid.width;
    const std::int32_t h = level.grid.height;
    // Only the grid the stage was built for is written.
    if (!currentStage || !level.grid.cells || level.stageIndex != currentStage->stageIndex || w <= 0 || h <= 0 ||
        w != currentStage->width || h != currentStage->height || !currentStage->explored.IsValid())
        return;

    const CIntVector2 p = WorldToCell(playerPosition);
    // A cell is two world units wide, so half the radius is its reach in cells, rounded up: a
    // radius of 25 gives 13.
    const std::int32_t r = static_cast<std::int32_t>(std::ceil(settings->revealRadius / 2.0f));
    std::int32_t x0 = 0, x1 = w, y0 = 0, y1 = h;
    // One owed scan is used up per call, and calls turned away above use up none. Otherwise just a
    // window around the player is visited: at p.x 50 with r 10 in a wide grid, columns 39 to 60.
    // The clamps leave the outermost rows and columns to the full scans.
    if (fullScanCount > 0) {
        --fullScanCount;
    } else {
        const std::int32_t hiX = std::max(w - 1, 1);
        const std::int32_t hiY = std::max(h - 1, 1);
        x0 = std::clamp(p.x - r - 1, 1, hiX);
        x1 = std::clamp(p.x + r + 1, 1, hiX);
        y0 = std::clamp(p.y - r - 1, 1, hiY);
        y1 = std::clamp(p.y + r + 1, 1, hiY);
    }
    // The player may stand outside the grid; clamping keeps the room lookup inside the cell array.
    const CIntVector2 playerCell(std::clamp(p.x, 0, w - 1), std::clamp(p.y, 0, h - 1));
    const std::int32_t playerRoom = level.grid.cells[playerCell.y * w + playerCell.x].roomId;
    const bool wide = IsWideDungeonKind(level.kind);
    CBitSet& explored = currentStage->explored;
    std::uint8_t* buffer = currentStage->buffer.data();

    for (std::int32_t y = y0; y < y1; ++y) {
        for (std::int32_t x = x0; x < x1; ++x) {
            const std::int32_t i = y * w + x;
            const SDungeonCell& cell = level.grid.cells[i];
            const bool occupied = !cell.IsEmpty();
            std::uint8_t v;
            // Revealing everything changes the buffer but not the explored bits, so a full scan
            // after switching it off brings back what the player had really seen.
            if (revealAll) {
                v = occupied ? kOccupied : kFree;
            } else {
                if (!explored.Test(i)) {
                    const CVector3 c = CellToWorld(CIntVector2(x, y));
                    const float dx = playerPosition.x - c.x, dy = playerPosition.y - c.y, dz = playerPosition.z - c.z;
                    // The tests run from cheap to dear. Distance, height included, applies to
                    // every kind of dungeon. In a wide one an empty cell outside the player's room
                    // also needs a clear ray, while occupied cells need none. Room ids below 0 do
                    // not match each other, so being in no room is not a shared room.
                    if (dx * dx + dy * dy + dz * dz <= settings->revealRadiusSq &&
                        (!wide || (playerRoom >= 0 && playerRoom == cell.roomId) || occupied ||
                         !world->IsRayBlocked(playerPosition, c)))
                        explored.Set(i, true);
                }
                v = !explored.Test(i) ? fillValue : occupied ? kOccupied : kFree;
            }
            buffer[i] = v;
        }
    }
}

void CMinimapManager::Interpolate(float, float) {}

// Copies the stage buffer into a texture of one byte per cell. The caller must have checked the
// canvas, and that the stage has the size of gridWidth by gridHeight, or the copy would read past
// the buffer.
void CMinimapManager::Upload(std::int32_t texture, std::uint8_t fill)
{
    if (texture == -1 || !currentStage)
        return;
    std::uint32_t pitch = 0;
    auto* texels = static_cast<std::uint8_t*>(canvas->LockTexture(texture, pitch));
    if (!texels)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(AlignUp32(gridWidth));
    // Rows lie pitch bytes apart, which may differ from the texture's width, so writes stop at the
    // smaller of the two. With 100 cells in a row of 128 bytes, 100 are copied and 28 filled,
    // which makes the padding look unexplored.
    const std::size_t span = std::min<std::size_t>(rowBytes, pitch);
    const std::size_t copy = std::min<std::size_t>(static_cast<std::size_t>(gridWidth), span);
    const std::int32_t rows = AlignUp32(gridHeight);
    for (std::int32_t y = 0; y < rows; ++y) {
        std::uint8_t* row = texels + static_cast<std::size_t>(y) * pitch;
        if (y < gridHeight) {
            std::memcpy(row, currentStage->buffer.data() + static_cast<std::size_t>(y) * gridWidth, copy);
            std::memset(row + copy, fill, span - copy);
        } else {
            std::memset(row, fill, span);
        }
    }
    canvas->UnlockTexture(texture);
}

void CMinimapManager::Render()
{
    if (hidden || !currentStage || !canvas || !world)
        return;
    SMinimapLevel level;
    if (!world->GetMinimapLevel(level) || level.stageIndex != currentStage->stageIndex)
        return;
    // Upload reads the buffer by the grid size, so a stage of another size must not get that far.
    if (currentStage->width != gridWidth || currentStage->height != gridHeight)
        return;

    // Each draw writes the next texture of the ring, so the one locked now was last drawn
    // kRingSize draws ago. Its content is that old too, which is why Upload replaces all of it.
    ringIndex = (ringIndex + 1) % kRingSize;
    const std::int32_t tile = tileTextures[ringIndex];
    Upload(tile, fillValue);

    const CVector2 screen = canvas->GetScreenSize();
    // Sizes are given for a screen 1080 high: at 2160 k is 2 and a map of 360 covers 720 pixels.
    const float k = screen.y / 1080.0f;
    const float size = settings->size * k;
    const CVector2 target = AnchorPoint(settings->screenAnchor, CVector2(0.0f, 0.0f), screen) + settings->offset * k;
    const CVector2 pos = target - (AnchorPoint(settings->ownAnchor, CVector2(0.0f, 0.0f), CVector2(size, size)));
    // The border is 7.5 percent of the map but at least 10 before scaling: a map of 360 gets 27,
    // and sizes below about 133 get 10.
    const float border = std::max(settings->size * 0.075f, 10.0f) * k;
    // Written back into the active settings; the marker loop below needs the value of this draw.
    settings->pixelsPerCell = size / static_cast<float>(settings->cells);
    const CColor white(1.0f, 1.0f, 1.0f, 1.0f);

    if (settings->drawFrame)
        canvas->DrawTexturedRect(pos - CVector2(border, border), pos + CVector2(size + border, size + border),
                                 frameTexture, CVector2(0.0f, 0.0f), CVector2(1.0f, 1.0f), CColor(0.0f, 0.0f, 0.0f, 1.0f),
                                 0, kSourceAlpha, kInverseSourceAlpha);

    const float w = static_cast<float>(AlignUp32(gridWidth));
    const float h = static_cast<float>(AlignUp32(gridHeight));
    const float n = static_cast<float>(settings->cells);
    if (w > 0.0f && h > 0.0f) {
        // The first cell shown is the player's position in cells less half the window: at x 400
        // with 150 cells, 200 - 75 = 125. Dividing by the texture's aligned size, not the grid's,
        // keeps the padding from stretching the map.
        const float u0 = playerPosition.x / 2.0f - n * 0.5f;
        const float v0 = playerPosition.z / 2.0f - n * 0.5f;
        canvas->DrawTexturedRect(pos, pos + CVector2(size, size), tile, CVector2(u0 / w, v0 / h),
                                 CVector2(n / w, n / h), white, kMapSpriteFlags, kSourceAlpha, kInverseSourceAlpha);
        const float q = 0.25f;
        // The parchment scrolls at a quarter of the map's rate. The factor a cancels w, so both
        // axes are in effect divided by h and the pattern keeps its proportions on an oblong grid.
        const float a = w / h;
        canvas->DrawTexturedRect(pos, pos + CVector2(size, size), parchmentTexture,
                                 CVector2(u0 * q * a / w, v0 * q / h), CVector2(n * q * a / w, n * q / h), white,
                                 kMapSpriteFlags, 2, 0);
    }

    const float half = size * 0.5f;
    for (const SMinimapMarker& marker : markers) {
        const CIntVector2 cell = WorldToCell(marker.position);
        // The bounds test must come before the explored lookup, which is made with these cell
        // coordinates.
        if (cell.x < 0 || cell.y < 0 || cell.x >= gridWidth || cell.y >= gridHeight)
            continue;
        if (!revealAll && !marker.alwaysVisible && !currentStage->explored.TestCell(cell.x, cell.y))
            continue;
        CVector3 v = marker.position - playerPosition;
        const float lengthSq = v.x * v.x + v.y * v.y + v.z * v.z;
        const float length = std::sqrt(lengthSq);
        // Direction times length restores the plain offset, so a height difference does not move
        // the marker. At 2.4 pixels per cell, 10 units along x become 12 pixels. A marker at the
        // player's own position skips the division by zero and lands in the centre.
        const float t = length * settings->pixelsPerCell / 2.0f;
        if (lengthSq > 0.0f)
            v = v * (1.0f / length);
        // Screen y grows downward, so z is subtracted to put larger z higher on the map.
        const CVector2 centre(pos.x + half + v.x * t, pos.y + half - v.z * t);
        const CVector2 extent(marker.scale * k, marker.scale * k);
        if (marker.texture == -1)
            canvas->AddRect(centre, extent, 0.0f, marker.colour, kSourceAlpha, kInverseSourceAlpha);
        else
            canvas->AddSprite(centre, extent, 0.0f, marker.texture, marker.colour, 0, kSourceAlpha,
                              kInverseSourceAlpha);
    }
}

// Takes a marker if it lies within half the window of the player on both axes, 75 cells with the
// big map. The player position and the active settings of this moment decide, so set the position
// first. Duplicates are kept, and drawing removes nothing: markers stay until
// ReleaseMarkerTextures.
void CMinimapManager::AddMarker(const CVector3& position, const CColor& colour, float scale, int textureHandle,
                                bool alwaysVisible)
{
    if (!IsFinite(position) || !std::isfinite(scale))
        return;
    const CIntVector2 cell = WorldToCell(position);
    const CIntVector2 player = WorldToCell(playerPosition);
    const std::int64_t reach = settings->cells / 2;
    // The subtraction is widened to 64 bits so that cells very far apart cannot overflow.
    if (std::llabs(static_cast<std::int64_t>(cell.x) - player.x) > reach ||
        std::llabs(static_cast<std::int64_t>(cell.y) - player.y) > reach)
        return;
    SMinimapMarker marker;
    marker.position = position;
    marker.colour = colour;
    marker.scale = scale;
    // All negative handles become -1, the one value that the drawing and releasing code tests for.
    marker.texture = textureHandle < 0 ? -1 : textureHandle;
    marker.alwaysVisible = alwaysVisible;
    // Every textured marker holds its own reference, which ReleaseMarkerTextures gives back;
    // emptying the list any other way would leak it.
    if (marker.texture != -1 && canvas)
        canvas->AddTextureRef(marker.texture);
    markers.push_back(marker);
}

void CMinimapManager::ReleaseMarkerTextures()
{
    for (const SMinimapMarker& marker : markers) {
        if (marker.texture != -1 && canvas)
            canvas->ReleaseTexture(marker.texture);
    }
    markers.clear();
}

// The buffer still shows the old mode, so a full scan is owed to rewrite it.
void CMinimapManager::SetRevealAll(bool value)
{
    revealAll = value;
    ++fullScanCount;
}

// Forgets all exploration, markers and tile textures but keeps the frame, the parchment and the
// input registration. Update and Render then stay idle until BuildTileTextures runs again.
void CMinimapManager::Clear()
{
    for (std::int32_t& texture : tileTextures) {
        if (canvas && texture != -1)
            canvas->ReleaseTexture(texture);
        texture = -1;
    }
    stages.clear();
    // It pointed into the stages just destroyed.
    currentStage = nullptr;
    ReleaseMarkerTextures();
    SetRevealAll(false);
}

// Handles are reset to -1 and the registration flag is cleared, so a second call, such as the
// destructor's after an explicit one, releases nothing twice.
void CMinimapManager::Release()
{
    Clear();
    for (std::int32_t* texture : {&parchmentTexture, &frameTexture}) {
        if (canvas && *texture != -1)
            canvas->ReleaseTexture(*texture);
        *texture = -1;
    }
    if (registered && world)
        world->RemoveInputReceiver(this);
    registered = false;
}

// Holding the map key, or the left trigger of the active pad, shows the big map, and letting go
// returns to the small one. Just the settings pointer changes, so both views share the same
// exploration. The result is true for these inputs alone.
bool CMinimapManager::OnInputEvent(const SInputEvent& event)
{
    switch (event.kind) {
    case EV_KEY_PRESSED:
    case EV_KEY_RELEASED: {
        const SKeyBindings* bindings = world ? world->GetKeyBindings() : nullptr;
        // The binding's kind is not looked at: a mouse binding's code is
        // compared with keyboard keys too.
        if (!bindings || event.data0 != bindings->code[kKeyMapRow])
            return false;
        settings = event.kind == EV_KEY_PRESSED ? &bigSettings : &smallSettings;
        return true;
    }
    case EV_GAMEPAD_BUTTON_PRESSED:
    case EV_GAMEPAD_BUTTON_RELEASED:
        if (!world || event.data1 != world->GetActivePad() || event.data0 != kButtonLeftTrigger)
            return false;
        settings = event.kind == EV_GAMEPAD_BUTTON_PRESSED ? &bigSettings : &smallSettings;
        return true;
    default:
        return false;
    }
}
