#pragma once
// Temporary stand-in for the worker pool's resource-lock switch
// (core/WorkerPool.h), which has not landed yet. Goes away when it does.

// True while a loader thread or a video decoder may reach the resource managers.
bool IsResourceLockingNeeded();
void BeginBackgroundLoading();
void EndBackgroundLoading();
