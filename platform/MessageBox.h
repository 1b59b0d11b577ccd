#pragma once
// A modal message with one OK button. Without a display (or when the process
// runs headless, as tests do) the title and text go to stderr and the call
// returns at once as if OK was pressed.

namespace Platform {

void ShowMessageBox(const char* title, const char* text);

// Forces the stderr form even where a display exists (tests, tools, an
// unattended run).
void SetMessageBoxHeadless(bool headless);

} // namespace Platform
