#pragma once
// Fills the client component factory's table with the game's 40 client
// component classes. Run once at start-up, before any client entity exists;
// running it again puts the game's classes back.

void RegisterClientComponents();
