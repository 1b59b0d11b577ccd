#pragma once
// A loaded layout as the world-placed client components drive it: shown,
// faded, placed at a screen point, its named labels and progress bar set.
// The components hold this instead of the GUI wrapper so that tests can
// stand a recording panel in its place.

#include "core/math/Vector2.h"

#include <cstdint>
#include <memory>
#include <string>

namespace GUI {
class CGUIControlWrapper;
}

class IClientPanel {
public:
    virtual ~IClientPanel() = default;

    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void FadeIn(float seconds) = 0;
    virtual void FadeOut(float seconds) = 0;
    virtual void SnapInterpolation() = 0;
    // The point at once, or as a target to slide to.
    virtual void MoveTo(const CVector2& point, bool immediate) = 0;
    // An empty name is the root control; false when it is not a label.
    virtual bool SetLabel(const std::string& name, const std::string& text, bool localise) = 0;
    // False when the control is not a progress bar.
    virtual bool SetProgress(const std::string& name, float percent, bool immediate) = 0;
    virtual void Update(float dt) = 0;
    virtual void Interpolate(float dt, float alpha) = 0;
    virtual void Render() = 0;
};

// The panel over a GUI wrapper, which it owns.
class CGUIClientPanel final : public IClientPanel {
public:
    explicit CGUIClientPanel(GUI::CGUIControlWrapper* wrapper);
    ~CGUIClientPanel() override;
    CGUIClientPanel(const CGUIClientPanel&) = delete;
    CGUIClientPanel& operator=(const CGUIClientPanel&) = delete;

    void SetVisible(bool visible) override;
    bool IsVisible() const override;
    void FadeIn(float seconds) override;
    void FadeOut(float seconds) override;
    void SnapInterpolation() override;
    void MoveTo(const CVector2& point, bool immediate) override;
    bool SetLabel(const std::string& name, const std::string& text, bool localise) override;
    bool SetProgress(const std::string& name, float percent, bool immediate) override;
    void Update(float dt) override;
    void Interpolate(float dt, float alpha) override;
    void Render() override;

    GUI::CGUIControlWrapper* GetWrapper() const { return wrapper; }

private:
    GUI::CGUIControlWrapper* Find(const std::string& name) const;

    GUI::CGUIControlWrapper* wrapper; // owned
};

// A new panel of the layout resource, null for -1 or when it cannot be built.
std::unique_ptr<IClientPanel> LoadClientPanel(std::int32_t layoutHandle);
