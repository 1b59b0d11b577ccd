/*
 * Keeps four process-wide flags behind plain setters and getters. Each is its own atomic, so
 * threads share it without a lock, but changing two flags is not one step: a reader may see the
 * first change before the second.
 */
#include "game/session/NetSwitches.h"

#include <atomic>

namespace {
std::atomic<bool> drawOnlineDebug{false};
std::atomic<bool> clientPrediction{true};
std::atomic<bool> clientExtrapolation{true};
std::atomic<bool> lagCompensation{true};
} // namespace

void SetDrawOnlineDebug(bool on) { drawOnlineDebug.store(on); }
bool IsDrawOnlineDebug() { return drawOnlineDebug.load(); }
void SetClientPredictionEnabled(bool on) { clientPrediction.store(on); }
bool IsClientPredictionEnabled() { return clientPrediction.load(); }
void SetClientExtrapolationEnabled(bool on) { clientExtrapolation.store(on); }
bool IsClientExtrapolationEnabled() { return clientExtrapolation.load(); }
void SetLagCompensationEnabled(bool on) { lagCompensation.store(on); }
bool IsLagCompensationEnabled() { return lagCompensation.load(); }
