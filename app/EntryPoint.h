#pragma once
// The process entry: start chain, configuration, window, application object,
// the frame loop, and the way out, which always runs whatever started.

#include <string>

// Runs the game; 0 after a normal run, 1 when the start failed (the failed
// step is named on stderr and, where a display exists, in a message box).
int RunGame(int argc, const char* const* argv);

// Whether failures skip the message box: "+no_message_box", or "+max_frames"
// with no terminal on stdin, stdout or stderr.
bool IsUnattendedRun(int argc, const char* const* argv, bool hasTerminal);

// The folder the game runs in so that "DataPC/" and "DataCommon/" are found:
// the "+data_root" argument when given (a data folder itself, such as
// ".../DataCommon", stands for the folder that holds it), else the executable's folder when it
// holds a data folder, else its parent (the build tree keeps the data beside
// bin/), else the executable's folder.
std::string FindDataRoot(int argc, const char* const* argv, const std::string& executableFolder);
// The file of "+script <file>", empty without one (read from the raw
// arguments: a path may hold blanks).
std::string FindScriptArgument(int argc, const char* const* argv);
