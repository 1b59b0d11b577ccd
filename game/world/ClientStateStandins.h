#pragma once
// Stand-in for the entity manager's part of a client's snapshot until its
// relevance selection lands: every entity is written, as the entity itself
// and its components fill the record.

class CEntityManager;
class CSnapshot;

// Each entity's state goes into snapshot under its id. An entry whose record
// equals the one in previous keeps previous's stamp, so that only a changed
// state carries the snapshot's time.
void WriteEntityStatesStandin(const CEntityManager& entities, CSnapshot& snapshot, const CSnapshot* previous);

// Stand-in for the environment's effects flag until the environment manager
// carries it: on, as the environment starts, so entities under the fog of
// war are hidden.
bool GetEnvironmentEffectsFlagStandin();
// For tests of both answers; the flag is process-wide.
void SetEnvironmentEffectsFlagStandin(bool on);
