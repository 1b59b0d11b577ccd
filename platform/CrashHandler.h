#pragma once
// Writes a text crash report when the process dies of a fatal signal (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT): the signal, the faulting address and a
// backtrace, under
//   <folder>Version0.<data version>-YYYYMMDD-HHMMSS-<pid>-<tid>.dmp
// Everything the handler needs is prepared by InstallCrashHandler; the handler
// itself only makes async-signal-safe calls, runs on its own stack (so a stack
// overflow is reported too) and then lets the signal's default action end the
// process.

#include <cstddef>
#include <string>

namespace Platform {

// folder ends in '/'. Installing again replaces the folder and version.
bool InstallCrashHandler(const std::string& folder, int dataVersion);
void UninstallCrashHandler();

// The report name for the given time and ids, as the handler builds it; used
// by the handler and by tests. Always terminates; returns the length written.
std::size_t FormatCrashReportName(char* buffer, std::size_t capacity, const char* folder, int dataVersion,
                                  int year, int month, int day, int hour, int minute, int second, long processId,
                                  long threadId);

} // namespace Platform
