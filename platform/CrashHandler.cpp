#include "platform/CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace Platform {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = static_cast<int>(sizeof kSignals / sizeof kSignals[0]);
constexpr std::size_t kPathCapacity = 4096;
constexpr std::size_t kAltStackBytes = 64 * 1024;
constexpr int kMaxFrames = 64;

// Prepared at installation; the handler only reads them.
char reportFolder[kPathCapacity];
int reportDataVersion = 0;
long utcOffsetSeconds = 0;
alignas(16) unsigned char altStack[kAltStackBytes];
struct sigaction previousActions[kSignalCount];
bool installed = false;
// The thread writing the report (0: none yet) and whether it has finished.
std::atomic<long> reportingThread{0};
std::atomic<bool> reportWritten{false};
static_assert(std::atomic<long>::is_always_lock_free, "the signal handler needs lock-free state");
// How long a second faulting thread waits for the report: 100 steps of 50 ms.
constexpr int kWaitSteps = 100;
constexpr long kWaitStepNanoseconds = 50L * 1000 * 1000;

// The calling thread's own signal stack and the one it had before.
struct SThreadStack {
    void* memory = nullptr;
    std::size_t bytes = 0;
    stack_t previous {};
};
thread_local SThreadStack threadStack;

// Small async-signal-safe text building: no locale, no allocation.
struct SWriter {
    char* buffer;
    std::size_t capacity;
    std::size_t length = 0;

    void Char(char c)
    {
        if (length + 1 < capacity)
            buffer[length++] = c;
    }
    void Text(const char* text)
    {
        while (text && *text)
            Char(*text++);
    }
    void Decimal(long long value, int minDigits = 1)
    {
        char digits[24];
        int count = 0;
        const bool negative = value < 0;
        unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                                                : static_cast<unsigned long long>(value);
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0 && count < 24);
        if (negative)
            Char('-');
        for (int pad = count; pad < minDigits; ++pad)
            Char('0');
        while (count > 0)
            Char(digits[--count]);
    }
    void Hex(std::uintptr_t value)
    {
        Text("0x");
        char digits[2 * sizeof value];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        } while (value != 0);
        while (count > 0)
            Char(digits[--count]);
    }
    void Finish()
    {
        if (capacity > 0)
            buffer[length < capacity ? length : capacity - 1] = '\0';
    }
};

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV (segmentation fault)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic fault)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (abort)";
    default: return "fatal signal";
    }
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(long long days, int& year, int& month, int& day)
{
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

long CurrentThreadId()
{
    return static_cast<long>(syscall(SYS_gettid));
}

bool WriteAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = write(fd, data, length);
        if (written <= 0)
            return false;
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

void WriteText(int fd, const char* text)
{
    WriteAll(fd, text, std::strlen(text));
}

// The whole report to fd; false when any part of it did not get there.
bool WriteReportBody(int fd, int signal, const siginfo_t* info)
{
    char text[512];
    SWriter out{text, sizeof text};
    out.Text("Full Juvo Tavorak crash report\nSignal: ");
    out.Decimal(signal);
    out.Text(" ");
    out.Text(SignalName(signal));
    out.Text("\nCode: ");
    out.Decimal(info ? info->si_code : 0);
    out.Text("\nAddress: ");
    out.Hex(info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0);
    out.Text("\nProcess: ");
    out.Decimal(getpid());
    out.Text("\nThread: ");
    out.Decimal(CurrentThreadId());
    out.Text("\nBacktrace:\n");
    out.Finish();
    bool ok = WriteAll(fd, text, out.length);
    void* frames[kMaxFrames];
    const int frameCount = backtrace(frames, kMaxFrames);
    // Reports nothing; a failure there shows in the writes after it.
    backtrace_symbols_fd(frames, frameCount, fd);
    static const char kEnd[] = "End of report\n";
    ok = WriteAll(fd, kEnd, sizeof kEnd - 1) && ok;
    return ok;
}

void WriteReport(int signal, const siginfo_t* info)
{
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long local = static_cast<long long>(now.tv_sec) + utcOffsetSeconds;
    long long days = local / 86400;
    long long secondOfDay = local % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        days -= 1;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(days, year, month, day);
    char name[kPathCapacity + 128];
    FormatCrashReportName(name, sizeof name, reportFolder, reportDataVersion, year, month, day,
                          static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                          static_cast<int>(secondOfDay % 60), static_cast<long>(getpid()), CurrentThreadId());
    // Without a save folder the name would be relative to the working folder,
    // which is the game's data: the report goes to stderr instead.
    if (reportFolder[0] == '/') {
        const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            bool whole = WriteReportBody(fd, signal, info);
            whole = fsync(fd) == 0 && whole;
            whole = close(fd) == 0 && whole;
            if (whole) {
                WriteText(STDERR_FILENO, "Crash report written to ");
                WriteText(STDERR_FILENO, name);
                WriteText(STDERR_FILENO, "\n");
                return;
            }
            // A cut report (a full disk) is worse than none next to a whole one on stderr.
            unlink(name);
        }
        WriteText(STDERR_FILENO, "Crash report could not be written to ");
        WriteText(STDERR_FILENO, name);
        WriteText(STDERR_FILENO, "; it follows here\n");
    }
    WriteReportBody(STDERR_FILENO, signal, info);
}

extern "C" void OnFatalSignal(int signal, siginfo_t* info, void*)
{
    const long self = CurrentThreadId();
    long writer = 0;
    if (reportingThread.compare_exchange_strong(writer, self)) {
        WriteReport(signal, info);
        reportWritten.store(true);
    } else if (writer != self) {
        // Another thread is writing the report; its signal ends the process
        // once it is done. Only a writer that never finishes lets us go on.
        struct timespec step {0, kWaitStepNanoseconds};
        for (int i = 0; i < kWaitSteps && !reportWritten.load(); ++i)
            nanosleep(&step, nullptr);
    }
    // Then (and at once for a fault inside the writer itself) hand the signal
    // to its default action: a fault re-executes and dies, a raised signal is
    // delivered again as soon as this handler returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

} // namespace

std::size_t FormatCrashReportName(char* buffer, std::size_t capacity, const char* folder, int dataVersion,
                                  int year, int month, int day, int hour, int minute, int second, long processId,
                                  long threadId)
{
    if (!buffer || capacity == 0)
        return 0;
    SWriter out{buffer, capacity};
    out.Text(folder);
    out.Text("Version0.");
    out.Decimal(dataVersion);
    out.Char('-');
    out.Decimal(year, 4);
    out.Decimal(month, 2);
    out.Decimal(day, 2);
    out.Char('-');
    out.Decimal(hour, 2);
    out.Decimal(minute, 2);
    out.Decimal(second, 2);
    out.Char('-');
    out.Decimal(processId);
    out.Char('-');
    out.Decimal(threadId);
    out.Text(".dmp");
    out.Finish();
    return out.length;
}

bool InstallCrashHandler(const std::string& folder, int dataVersion)
{
    if (folder.size() + 1 > kPathCapacity)
        return false;
    std::memcpy(reportFolder, folder.c_str(), folder.size() + 1);
    reportDataVersion = dataVersion;

    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    utcOffsetSeconds = local.tm_gmtoff;

    // The first backtrace() loads the unwinder, which allocates: do it now.
    void* warmUp[4];
    backtrace(warmUp, 4);

    stack_t stack {};
    stack.ss_sp = altStack;
    stack.ss_size = sizeof altStack;
    if (sigaltstack(&stack, nullptr) != 0)
        return false;

    if (installed)
        return true;
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &previousActions[i]);
    installed = true;
    reportingThread.store(0);
    reportWritten.store(false);
    return true;
}

bool InstallThreadCrashStack()
{
    if (threadStack.memory)
        return true;
    const long minimum = sysconf(_SC_MINSIGSTKSZ);
    std::size_t bytes = kAltStackBytes;
    if (minimum > 0 && static_cast<std::size_t>(minimum) * 4 > bytes)
        bytes = static_cast<std::size_t>(minimum) * 4;
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    stack_t stack {};
    stack.ss_sp = memory;
    stack.ss_size = bytes;
    stack_t previous {};
    if (sigaltstack(&stack, &previous) != 0) {
        munmap(memory, bytes);
        return false;
    }
    threadStack.memory = memory;
    threadStack.bytes = bytes;
    threadStack.previous = previous;
    return true;
}

void RemoveThreadCrashStack()
{
    if (!threadStack.memory)
        return;
    // Whatever ran before us on this thread (a sanitizer) gets its stack back.
    stack_t restore = threadStack.previous;
    if (restore.ss_sp == nullptr || (restore.ss_flags & SS_DISABLE) != 0) {
        restore = stack_t{};
        restore.ss_flags = SS_DISABLE;
    }
    if (sigaltstack(&restore, nullptr) != 0)
        return; // still in use: keep the memory rather than pull it away
    munmap(threadStack.memory, threadStack.bytes);
    threadStack = SThreadStack{};
}

void UninstallCrashHandler()
{
    if (!installed)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &previousActions[i], nullptr);
    installed = false;
}

} // namespace Platform
