#pragma once
// A game mode and a console that record their calls, for the client's tests:
// the mode writes "mode <id> <call>" into the services' log (its Load, which
// may run on the creator thread, records nothing), the console keeps what it
// printed. Install puts both behind the client's recording services.

#include "net/ClientServices.h"
#include "net/ClientStandins.h"
#include "net/GameMode.h"

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class CRecordingClientConsole : public IClientConsole {
public:
    explicit CRecordingClientConsole(std::vector<std::string>* log) : log(log) {}

    void Enable() override
    {
        enabled = true;
        Record("console Enable");
    }
    void Disable() override
    {
        enabled = false;
        typing = false;
        Record("console Disable");
    }
    void PrintLine(std::int32_t, const char* text) override { lines.emplace_back(text ? text : ""); }
    void PrintMessage(std::int32_t, const char16_t* name, std::uint32_t, const char16_t* text) override
    {
        const std::string sender = Narrow(name);
        lines.push_back(sender.empty() ? Narrow(text) : sender + ": " + Narrow(text));
    }
    void Update(float) override {}
    void Render() override {}
    bool IsTyping() const override { return typing; }

    bool enabled = false;
    bool typing = false;
    std::vector<std::string> lines;

private:
    static std::string Narrow(const char16_t* text)
    {
        std::string out;
        for (; text && *text; ++text)
            out.push_back(static_cast<char>(*text));
        return out;
    }
    void Record(const char* what)
    {
        if (log)
            log->push_back(what);
    }
    std::vector<std::string>* log;
};

// Its fade is the in-game mode's.
class CRecordingGameMode : public IMainGameMode {
public:
    CRecordingGameMode(CClient* client, std::int32_t id, std::vector<std::string>* log)
        : IMainGameMode(client), id(id), log(log)
    {
    }
    ~CRecordingGameMode() override { Record("deleted"); }

    bool Load() override { return loadResult; }
    bool Init() override
    {
        Record("Init");
        return initResult;
    }
    void Update(float) override { Record("Update"); }
    void UpdateStates(float) override { Record("UpdateStates"); }
    void Interpolate(float, float alpha) override
    {
        lastAlpha = alpha;
        Record("Interpolate");
    }
    void Render() override { Record("Render"); }
    void RenderOverlay() override { Record("RenderOverlay"); }
    void OnText(const char16_t* line) override
    {
        std::string text;
        for (; line && *line; ++line)
            text.push_back(static_cast<char>(*line));
        Record("OnText " + text);
    }
    void Shutdown() override { Record("Shutdown"); }
    std::int32_t GetModeId() const override { return id; }
    void SetFade(std::int32_t kind) override { Record("SetFade " + std::to_string(kind)); }
    void SetAfterFadeAction(std::int32_t action) override { Record("SetAfterFadeAction " + std::to_string(action)); }

    bool loadResult = true;
    bool initResult = true;
    // The blend the last frame's interpolation was given.
    float lastAlpha = -1.0f;

private:
    void Record(const std::string& what)
    {
        if (log)
            log->push_back("mode " + std::to_string(id) + " " + what);
    }
    std::int32_t id;
    std::vector<std::string>* log;
};

// Recording modes for ids 1-4 and a recording console, logged into the
// services' log; the last console made is kept here (the client owns it).
struct SRecordingFrontEnd {
    // A mode factory the services already have is kept.
    void Install(CStandinClientServices& services)
    {
        if (!services.modeFactory)
            services.modeFactory = [&services](std::int32_t id, CClient& client) -> std::unique_ptr<IGameMode> {
            if (id < MODE_INTRO || id > MODE_TEST)
                return nullptr;
            return std::make_unique<CRecordingGameMode>(&client, id, &services.log);
        };
        services.consoleFactory = [this, &services](CClient&) -> std::unique_ptr<IClientConsole> {
            auto made = std::make_unique<CRecordingClientConsole>(&services.log);
            console = made.get();
            return made;
        };
    }

    CRecordingClientConsole* console = nullptr;
};

} // namespace TestSupport
