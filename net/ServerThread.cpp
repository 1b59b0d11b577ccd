#include "net/ServerThread.h"

#include <atomic>

namespace {
SServerStartValues lastStartValues;
std::atomic<std::uint32_t> debugFlags{0};

void SetDebugBit(std::uint32_t bit, bool on)
{
    if (on)
        debugFlags.fetch_or(bit);
    else
        debugFlags.fetch_and(~bit);
}
} // namespace

bool StartServerThread(const SServerStartValues& values)
{
    StopServerThread();
    lastStartValues = values;
    if (lastStartValues.name.size() > kMaxServerNameChars)
        lastStartValues.name.resize(kMaxServerNameChars);
    return false; // no server in this build
}

void StopServerThread()
{
}

bool IsServerRunning()
{
    return false;
}

const SServerStartValues& GetLastServerStartValues()
{
    return lastStartValues;
}

void PostServerSuspend()
{
}

void PostServerResume()
{
}

void PostServerThreadEvent(std::uint32_t)
{
}

void PostServerDebugRequest()
{
}

bool IsServerRequestPending()
{
    return false;
}

void PollServerThreadEvents()
{
}

void SetDrawEntityDebug(bool on) { SetDebugBit(kServerDebugEntity, on); }
void SetServerDebugFlag2(bool on) { SetDebugBit(kServerDebugOnlineFrustum, on); }
void SetDrawServerDungeonDebug(bool on) { SetDebugBit(kServerDebugDungeon, on); }
void SetDrawServerPhysicsDebug(bool on) { SetDebugBit(kServerDebugPhysics, on); }
void SetDrawDropDebug(bool on) { SetDebugBit(kServerDebugDrop, on); }

std::uint32_t GetServerDebugFlags()
{
    return debugFlags.load();
}
