#include "System.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <thread>
#include <utility>

#include "ErrorText.h"
#include "Input.h"
#include "Paths.h"
#include "quillmark/platform/TrustedRoots.h"

namespace quillmark::cli {
namespace {

// Closes a descriptor of ours.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor() {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int Get() const { return m_descriptor; }

private:
    int m_descriptor;
};

// Switches a terminal's echo off for as long as it lives.
class SilentTerminal {
public:
    explicit SilentTerminal(int terminal) : m_terminal(terminal) {
        m_changed = ::tcgetattr(m_terminal, &m_before) == 0;
        if (m_changed) {
            termios silent = m_before;
            silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            ::tcsetattr(m_terminal, TCSAFLUSH, &silent);
        }
    }
    ~SilentTerminal() {
        if (m_changed) {
            ::tcsetattr(m_terminal, TCSAFLUSH, &m_before);
        }
    }
    SilentTerminal(const SilentTerminal&) = delete;
    SilentTerminal& operator=(const SilentTerminal&) = delete;

private:
    int m_terminal;
    termios m_before = {};
    bool m_changed = false;
};

bool WriteAll(int descriptor, const std::string& content) {
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t count = ::write(descriptor, content.data() + written, content.size() - written);
        if (count < 0 && errno != EINTR) {
            return false;
        }
        written += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    return true;
}

// The first of these variables that is set.
std::string FirstSet(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

// Whether the list of no_proxy, its entries between commas or blanks, names the host or a domain that it lies in.
bool IsExempt(const std::string& list, const std::string& host) {
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = std::min(list.find_first_of(", ", start), list.size());
        std::string entry = list.substr(start, end - start);
        entry.erase(0, entry.starts_with('.') ? 1 : 0);
        if (entry == "*" || (!entry.empty() && (host == entry || host.ends_with("." + entry)))) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

std::string HostOf(const std::string& server) {
    const std::size_t scheme = server.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t end = server[start] == '[' ? server.find(']', start) + 1 : server.find_first_of(":/", start);
    return server.substr(start, end - start);
}

// "http://user:password@proxy:3128" without what stands before the @.
std::string WithoutCredentials(const std::string& proxy) {
    const std::size_t at = proxy.rfind('@');
    const std::size_t scheme = proxy.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    return at == std::string::npos || at < start ? proxy : proxy.substr(0, start) + proxy.substr(at + 1);
}

void WatchSignals(sigset_t signals, HANDLE event) {
    int signal = 0;
    sigwait(&signals, &signal);
    SetEvent(event);
    sigdelset(&signals, SIGHUP);  // of a terminal that goes away both the system and the shell tell
    sigwait(&signals, &signal);
    ::_exit(static_cast<int>(ExitCode::Cancelled));
}

}  // namespace

std::vector<Argument> Arguments(int count, char** values) {
    std::vector<Argument> arguments;
    for (int index = 1; index < count; ++index) {
        arguments.push_back({values[index], platform::PathFromBytes(values[index])});
    }
    return arguments;
}

void PrepareOutput() {
    // In the place of a standard stream that the program was started without, the next file to be opened would stand,
    // and words meant for a person would go into it. What is opened the wrong way round fails like a closed one.
    const std::pair<int, int> streams[] = {
        {STDIN_FILENO, O_WRONLY}, {STDOUT_FILENO, O_RDONLY}, {STDERR_FILENO, O_RDONLY}};
    for (const auto& [stream, wrongWay] : streams) {
        if (::fcntl(stream, F_GETFD) < 0) {
            static_cast<void>(::open("/dev/null", wrongWay));  // the lowest number that is free: this one
        }
    }
    // A reader who goes away is an error of the write, not the end of the program.
    std::signal(SIGPIPE, SIG_IGN);
}

void WriteError(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
}

WideString WithSlashes(const WideString& path) {
    return path;
}

WideString LocalPath(const WideString& path) {
    return path;
}

bool IsReaderGone(int error) {
    return error == EPIPE;
}

bool IsLocalName(const WideString& name) {
    return IsOwnName(name) && name.Find(QM_W('/')) == WideString::npos && name.Find(QM_W('\0')) == WideString::npos;
}

WideString LocalNameKey(const WideString& name) {
    return name;
}

bool IsInteractive() {
    return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::string ComputerName() {
    return Environment("HOSTNAME");
}

std::string ProxyText(const std::string& server) {
    const std::string proxy = server.starts_with("https://")
                                  ? FirstSet({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
                                  : FirstSet({"http_proxy", "all_proxy", "ALL_PROXY"});
    return IsExempt(FirstSet({"no_proxy", "NO_PROXY"}), HostOf(server)) ? std::string() : WithoutCredentials(proxy);
}

Answer AskSecret(const std::string& prompt, HANDLE interrupt, std::string& secret) {
    const auto terminal = std::make_shared<Descriptor>(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (terminal->Get() < 0) {
        return Answer::NoTerminal;
    }
    // Silent before the question is seen: an answer that comes at once is neither shown nor lost.
    const SilentTerminal silent(terminal->Get());
    if (!WriteAll(terminal->Get(), prompt)) {
        return Answer::NoTerminal;
    }
    const std::optional<std::string> line = ReadUnlessInterrupted(interrupt, [terminal](std::string& text) {
        char unit = 0;
        while (::read(terminal->Get(), &unit, 1) == 1 && unit != '\n') {
            text.push_back(unit);
        }
        return true;
    });
    WriteAll(terminal->Get(), "\n");
    secret = line.value_or("");
    return !line ? Answer::Interrupted : secret.empty() ? Answer::None : Answer::Given;
}

HANDLE InterruptEvent() {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    if (std::signal(SIGHUP, SIG_DFL) == SIG_IGN) {
        std::signal(SIGHUP, SIG_IGN);  // nohup: it goes on without the terminal
    } else {
        sigaddset(&signals, SIGHUP);
    }
    // Every thread made from here on inherits the mask, so that only the watcher sees these signals.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread(WatchSignals, signals, event).detach();
    return event;
}

bool IsPlainFile(const WideString& path) {
    std::string name;
    struct stat status {};
    return platform::PathToBytes(path, name) && ::stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool IsOwnersAlone(const WideString& path) {
    std::string name;
    struct stat status {};
    return !platform::PathToBytes(path, name) || ::stat(name.c_str(), &status) != 0 ||
           (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

DWORD KeepRights(const WideString& from, const WideString& to) {
    constexpr mode_t Rights = S_IRWXU | S_IRWXG | S_IRWXO;
    constexpr mode_t Needed = S_IRUSR | S_IWUSR;  // or else it could not be renamed or removed like any other
    std::string fromName;
    std::string toName;
    struct stat before {};
    struct stat now {};
    if (!platform::PathToBytes(from, fromName) || !platform::PathToBytes(to, toName) ||
        ::stat(fromName.c_str(), &before) != 0 || ::stat(toName.c_str(), &now) != 0 ||
        ((before.st_mode & Rights) | Needed) ==
            (now.st_mode & Rights)) {  // a file system without rights shows one for all
        return ERROR_SUCCESS;
    }
    return ::chmod(toName.c_str(), (before.st_mode & Rights) | Needed) == 0 ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

DWORD MakeSparse(const WideString& /*path*/) {
    return ERROR_SUCCESS;  // every file is
}

WideString AbsolutePath(const WideString& path) {
    std::string name;
    if (!platform::PathToBytes(path, name)) {
        return WideString();
    }
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(name.c_str(), nullptr), &std::free);
    return resolved == nullptr ? WideString() : WideString(platform::PathFromBytes(resolved.get()));
}

DWORD MakePrivateFolder(const WideString& path) {
    std::string name;
    if (!platform::PathToBytes(path, name)) {
        return ERROR_INVALID_NAME;
    }
    if (::mkdir(name.c_str(), 0700) == 0 || errno == EEXIST) {
        return ERROR_SUCCESS;
    }
    return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
}

WideString OwnNewEnding() {
    static std::atomic<unsigned> count = 0;
    return WidenUtf8(".new-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
}

DWORD WritePrivateFile(const WideString& path, const std::string& content, const WideString& ending) {
    std::string target;
    std::string temporary;
    const WideString behind = AbsolutePath(path);
    const WideString& wanted = behind.empty() ? path : behind;
    if (!platform::PathToBytes(wanted, target) || !platform::PathToBytes(wanted + ending, temporary)) {
        return ERROR_INVALID_NAME;
    }
    // Made anew, so that it is for its owner only from the beginning, and no link that somebody has put there.
    ::unlink(temporary.c_str());
    const Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (file.Get() < 0) {
        return errno == ENOENT ? ERROR_PATH_NOT_FOUND : errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED;
    }
    DWORD error = ERROR_SUCCESS;
    if (!WriteAll(file.Get(), content) || ::fsync(file.Get()) != 0) {
        error = errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
    } else if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = ERROR_ACCESS_DENIED;
    }
    if (error != ERROR_SUCCESS) {
        ::unlink(temporary.c_str());
    }
    return error;
}

DWORD TrustCertificates(const WideString& path) {
    return platform::AddTrustedRoots(path.c_str());
}

}  // namespace quillmark::cli
