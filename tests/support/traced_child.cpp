/*
 * Forks a child, follows it with ptrace from one system call to the next and kills it at a chosen
 * one. The child's work calls traceFromHere, which stops the child; runTraced waits for that stop,
 * sets its options and then resumes the child again and again. opens and textAt read the child's
 * registers and memory to find the call where counting begins. killPoints turns a number of calls
 * into values for killAt.
 */
#include "support/traced_child.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qb::test {

namespace {

// The text at an address of the child, up to its first zero byte.
std::string textAt(pid_t child, unsigned long long address) {
    std::string text;
    // Reads one long at a time; the bound of 512 words is 4096 bytes where a long has 8.
    for (int word = 0; word < 512; ++word) {
        // The word read is the return value itself, so -1 can be real data and errno alone tells
        // an error.
        errno = 0;
        const long data = ::ptrace(PTRACE_PEEKDATA, child, address + word * sizeof(long), nullptr);
        if (errno != 0) break;
        char bytes[sizeof(long)];
        std::memcpy(bytes, &data, sizeof bytes);
        for (char byte : bytes) {
            if (byte == '\0') return text;
            text += byte;
        }
    }
    return text;
}

bool opens(pid_t child, const std::string& suffix) {
#if defined(__x86_64__)
    // At the entry of a call on x86-64, orig_rax holds its number and rsi its second argument,
    // which for openat is the path.
    user_regs_struct regs{};
    if (::ptrace(PTRACE_GETREGS, child, nullptr, &regs) != 0 || regs.orig_rax != SYS_openat) return false;
    const std::string path = textAt(child, regs.rsi);
    return path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
#else
    (void)child;
    (void)suffix;
    ADD_FAILURE() << "Counting from a file's opening needs an x86-64 machine.";
    return true;
#endif
}

}  // namespace

void traceFromHere() {
    // LeakSanitizer cannot stop the threads of a traced process, so a program this child goes on to exec would
    // fail at its end under a sanitizer build; its leaks are checked where it runs untraced.
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string withoutLeakCheck = std::string(options ? options : "") + ":detect_leaks=0";
    ::setenv("ASAN_OPTIONS", withoutLeakCheck.c_str(), 1);
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::raise(SIGSTOP);
}

TracedEnd runTraced(const std::function<void()>& work, std::optional<long> killAt, const std::string& countFrom) {
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return {};
    }
    if (child == 0) {
        // If work returns, the child leaves by _exit and so skips the exit handlers it inherited
        // from the test process.
        work();
        ::_exit(0);
    }
    int status = 0;
    // Work that ends without calling traceFromHere is caught here, as its first status is an exit
    // and not a stop.
    if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        ADD_FAILURE() << "the child ended before its tracing began: " << status;
        return {};
    }
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    TracedEnd end;
    bool counting = countFrom.empty();
    bool inCall = false;
    int deliver = 0;
    for (;;) {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, deliver);
        deliver = 0;
        if (::waitpid(child, &status, 0) != child || WIFEXITED(status) || WIFSIGNALED(status)) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed: " << status;
            return end;
        }
        const int signal = WSTOPSIG(status);
        // PTRACE_O_TRACESYSGOOD sets the bit 0x80 on system call stops, which tells them from a
        // plain SIGTRAP.
        if (signal == (SIGTRAP | 0x80)) {
            // Each call stops the child twice, on entry and on return, so the flag flips at each
            // such stop.
            inCall = !inCall;
            if (!inCall) continue;  // the call's return
            // The opening that matches countFrom is itself call 0, as control goes on to the count
            // below.
            if (!counting && !(counting = opens(child, countFrom))) continue;
            // Checked before counting: with killAt 3, calls 0 to 2 go through and end.calls stays
            // 3.
            if (killAt && end.calls == *killAt) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                end.killed = true;
                return end;
            }
            ++end.calls;
        } else if (signal != SIGTRAP) {
            deliver = signal;  // the child's own signals reach it; the trap after an exec does not
        }
    }
}

// With calls 100, every 10 and spread 3 the points are 0 to 9, then 10, 40 and 70. All of them lie
// below calls. When fewer than spread calls remain after the first part, integer division repeats
// some points.
std::vector<long> killPoints(long calls, long every, long spread) {
    std::vector<long> points;
    for (long at = 0; at < std::min(every, calls); ++at) points.push_back(at);
    for (long i = 0; i < spread && calls > every; ++i) points.push_back(every + (calls - every) * i / spread);
    return points;
}

}  // namespace qb::test
