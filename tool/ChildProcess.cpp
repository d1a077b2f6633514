/*
 * Runs a program from an argument list, with stdin and stdout/stderr bound to two pipes:
 * CreateProcessW on Windows, posix_spawnp elsewhere. Both versions keep the same order: make the
 * pipes, start the child with its ends, close the parent's copies of those ends, write the input
 * and close stdin, read output until end of file, then wait for the exit code. Closing the
 * parent's copy of the output write end is what lets the read loop end once the child does.
 */
#include "tool/ChildProcess.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include "shared/base/TextEncoding.h"
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// The tool's own environment, handed to the child unchanged.
extern char** environ;
#endif

namespace tool {

#ifdef _WIN32

namespace {

// One argument as the C runtime's command-line parser reads it back:
// quoted when it holds a blank, a tab or a quote (or is empty), backslashes
// doubled only before a quote.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
    // Without a blank, tab or quote the text goes in as it is: unquoted backslashes are literal to
    // the parser. An empty argument is quoted so it still counts as one.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote each backslash is doubled and one more escapes the quote: for a\"b the
        // one backslash becomes three, and the parser reads back a\"b.
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

std::wstring wide(const std::string& utf8) {
    const auto units = shared::utf8ToUtf16(utf8).value_or(u"");
    return std::wstring(units.begin(), units.end());
}

std::string systemMessage(DWORD code) {
    return "system error " + std::to_string(code);
}

} // namespace

ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments, const std::string& input) {
    ChildResult result;
    const std::wstring programW = wide(program);
    // A bare name is looked for on PATH (with .exe), as a shell would.
    std::wstring resolved(MAX_PATH, L'\0');
    // SearchPathW returns the length without the terminator on success, or the size needed,
    // terminator included, when the buffer is too small, so zero and any value not below the
    // buffer size both fail.
    DWORD n = SearchPathW(nullptr, programW.c_str(), L".exe", static_cast<DWORD>(resolved.size()), resolved.data(), nullptr);
    if (n == 0 || n >= resolved.size()) {
        result.problem = "not found";
        return result;
    }
    resolved.resize(n);
    std::wstring line;
    appendQuoted(line, resolved);
    for (const auto& a : arguments) {
        line += L' ';
        appendQuoted(line, wide(a));
    }

    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr;
    if (!CreatePipe(&inRead, &inWrite, &inherit, 0) || !CreatePipe(&outRead, &outWrite, &inherit, 0)) {
        result.problem = systemMessage(GetLastError());
        return result;
    }
    // The parent's ends must not reach the child: a child holding inWrite would never see end of
    // file on its own stdin.
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inRead;
    si.hStdOutput = outWrite;
    si.hStdError = outWrite;
    PROCESS_INFORMATION pi{};
    // Handles are inherited so the pipe ends in si reach the child; the command line must be a
    // writable buffer, as CreateProcessW may change it.
    const BOOL ok = CreateProcessW(resolved.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                   nullptr, &si, &pi);
    // Saved at once, before the CloseHandle calls below can change it.
    const DWORD error = GetLastError();
    // With its own outWrite still open, the parent would keep the pipe alive and ReadFile would
    // never end.
    CloseHandle(inRead);
    CloseHandle(outWrite);
    if (!ok) {
        CloseHandle(inWrite);
        CloseHandle(outRead);
        result.problem = systemMessage(error);
        return result;
    }
    result.started = true;
    DWORD written = 0;
    if (!input.empty()) WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    CloseHandle(inWrite);
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(outRead, buffer, sizeof buffer, &got, nullptr) && got > 0) result.output.append(buffer, got);
    CloseHandle(outRead);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    result.exitCode = static_cast<int>(code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return result;
}

#else

namespace {

// Closes its descriptor on scope exit, so each early return releases the pipes made so far;
// close() may run twice.
struct Fd {
    int fd = -1;
    ~Fd() { close(); }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

} // namespace

ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments, const std::string& input) {
    ChildResult result;
    int inPipe[2], outPipe[2];
    // O_CLOEXEC keeps these descriptors out of the program started; the copies dup2 places on 0, 1
    // and 2 do not carry the flag.
    if (::pipe2(inPipe, O_CLOEXEC) != 0) {
        result.problem = std::strerror(errno);
        return result;
    }
    Fd inRead{inPipe[0]}, inWrite{inPipe[1]};
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        result.problem = std::strerror(errno);
        return result;
    }
    Fd outRead{outPipe[0]}, outWrite{outPipe[1]};

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inRead.fd, 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite.fd, 1);
    posix_spawn_file_actions_adddup2(&actions, outWrite.fd, 2);
    pid_t pid = 0;
    // Looks up a bare name on PATH; an error comes back as the return value, not in errno.
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    inRead.close();
    outWrite.close();
    if (spawned != 0) {
        result.problem = spawned == ENOENT ? "not found" : std::strerror(spawned);
        return result;
    }
    result.started = true;
    // A child that ends without reading its input must not end the tool.
    struct sigaction ignore{}, previous{};
    // Ignored just while writing, so a write to a closed pipe fails with EPIPE instead of a
    // signal; the old handler comes back after.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    // write may take part of the input; the loop goes on from at, retries on EINTR and drops the
    // rest on any other failure.
    for (std::size_t at = 0; at < input.size();) {
        const ssize_t n = ::write(inWrite.fd, input.data() + at, input.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
    }
    inWrite.close();
    sigaction(SIGPIPE, &previous, nullptr);
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(outRead.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // A normal exit gives 0 to 255; any other ending gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

#endif

} // namespace tool
