#pragma once
// Writes a text crash report when the process dies of a fatal signal (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT): the signal, the faulting address and a
// backtrace, under
//   <folder>Version0.<data version>-YYYYMMDD-HHMMSS-<pid>-<tid>.dmp
// Everything the handler needs is prepared by InstallCrashHandler; the handler
// itself only makes async-signal-safe calls, runs on the faulting thread's
// own signal stack (so a stack overflow is reported too) and then lets the
// signal's default action end the process. A thread that faults while
// another writes the report waits for it. The backtrace names the program's
// functions when the executable exports its symbols (-rdynamic).
// A written report is named on stderr in one line; a report that cannot be
// written whole (no folder, a full disk) is removed and goes to stderr.

#include <cstddef>
#include <string>

namespace Platform {

// folder ends in '/'. Installing again replaces the folder and version. The
// calling thread gets its signal stack here; every other thread needs its own
// (below).
bool InstallCrashHandler(const std::string& folder, int dataVersion);
void UninstallCrashHandler();

// Installs the alt stack for the calling thread: a signal stack of its own,
// so that a stack overflow on it still leaves a report. StartNativeThread
// does this for every thread the program starts; a thread started any other
// way calls it first and RemoveThreadCrashStack last. False when no stack
// could be made (the thread runs on without one).
bool InstallThreadCrashStack();
// Puts back the signal stack the thread had before and frees its own.
void RemoveThreadCrashStack();

// The report name for the given time and ids, as the handler builds it; used
// by the handler and by tests. Always terminates; returns the length written.
std::size_t FormatCrashReportName(char* buffer, std::size_t capacity, const char* folder, int dataVersion,
                                  int year, int month, int day, int hour, int minute, int second, long processId,
                                  long threadId);

} // namespace Platform
