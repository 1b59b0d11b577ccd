#pragma once
// Debug switches of the networking layer, set from the debug menu on the main
// thread and read by the client and the server thread.

void SetDrawOnlineDebug(bool on);
bool IsDrawOnlineDebug();
// Off: predicted pushes are not pending and snapshot entities start without delay.
void SetClientPredictionEnabled(bool on);
bool IsClientPredictionEnabled();
void SetClientExtrapolationEnabled(bool on);
bool IsClientExtrapolationEnabled();
// On: the server rewinds and replays up to 8 ticks for late inputs.
void SetLagCompensationEnabled(bool on);
bool IsLagCompensationEnabled();
