/*
 * Stands in for a client panel and stores what a component tells it in public fields that a test
 * reads back. Most setters keep just the latest values, labels are kept by name, and the per-frame
 * calls are counted.
 */
#pragma once
// A client panel that keeps what it was told, for the tests of the
// components that place layouts over the world.

#include "client/components/ClientPanel.h"

#include <map>
#include <string>

class CRecordingPanel final : public IClientPanel {
public:
    explicit CRecordingPanel(std::string layout) : layout(std::move(layout)) {}

    // Fades do not touch this flag: a panel that was faded out still reports itself visible until
    // SetVisible(false).
    void SetVisible(bool value) override { visible = value; }
    bool IsVisible() const override { return visible; }
    void FadeIn(float seconds) override
    {
        fade = 1;
        fadeTime = seconds;
    }
    void FadeOut(float seconds) override
    {
        fade = -1;
        fadeTime = seconds;
    }
    void SnapInterpolation() override { ++snaps; }
    void MoveTo(const CVector2& point, bool immediate) override
    {
        position = point;
        placedAtOnce = immediate;
    }
    bool SetLabel(const std::string& name, const std::string& text, bool localise) override
    {
        // The text is stored as given, even when localise is set; the flag is kept under the same
        // name. Any label name is accepted.
        labels[name] = text;
        localised[name] = localise;
        return true;
    }
    bool SetProgress(const std::string& name, float value, bool immediate) override
    {
        // Unlike labels, only the last bar is remembered: setting A and then B leaves just B's
        // values.
        progressName = name;
        percent = value;
        percentAtOnce = immediate;
        return true;
    }
    void Update(float) override { ++updates; }
    void Interpolate(float, float) override { ++interpolations; }
    void Render() override { ++renders; }

    // Faded in last (1), out (-1) or never (0).
    bool FadedIn() const { return fade == 1; }

    std::string layout;
    // Starts true, so a test cannot tell SetVisible(true) from no call at all.
    bool visible = true;
    int fade = 0;
    // Negative until the first fade, which tells a fade of zero seconds from none.
    float fadeTime = -1.0f;
    int snaps = 0;
    CVector2 position;
    bool placedAtOnce = false;
    std::map<std::string, std::string> labels;
    std::map<std::string, bool> localised;
    std::string progressName;
    float percent = -1.0f;
    bool percentAtOnce = false;
    int updates = 0;
    int interpolations = 0;
    int renders = 0;
};
