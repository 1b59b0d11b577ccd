#pragma once
// Start and stop hooks of the animation subsystem in the application's chains.

bool InitAnimation();
void ShutdownAnimation();
