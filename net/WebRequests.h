#pragma once
// The web-request library's global state, started with the program's own
// allocator behind every allocation it makes.

bool InitWebRequests();
void ShutdownWebRequests();
