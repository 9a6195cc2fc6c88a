#include "batch_output.h"

#include "posix_compat.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <filesystem>
#include <random>
#else
#include <pthread.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "file_output.h"
#include "input_error.h"

namespace kelvra_fit {

using kelvra_client::InputError;

namespace {

// What the signal handler needs, prepared before it is installed: it may
// only call async-signal-safe functions.
char g_temporary[PATH_MAX + 32];
char g_message[PATH_MAX + 96];
std::size_t g_message_length = 0;

extern "C" void on_interrupt(int signal) {
    ::unlink(g_temporary);
    if (::write(STDERR_FILENO, g_message, g_message_length) < 0) {
        // nothing more can be said
    }
    ::_exit(128 + signal);
}

void catch_interrupts(const std::string& temporary, const std::string& output) {
    std::snprintf(g_temporary, sizeof g_temporary, "%s", temporary.c_str());
    const int n = std::snprintf(g_message, sizeof g_message,
                                "kelvra-fit: interrupted; %s is left as it was\n", output.c_str());
    g_message_length =
        n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof g_message - 1);
#if defined(_WIN32)
    std::signal(SIGINT, on_interrupt);
    std::signal(SIGTERM, on_interrupt);
#else
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

void release_interrupts() {
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
}

// Blocks SIGINT and SIGTERM in this thread and in threads it starts later.
void block_interrupts() {
#if defined(_WIN32)
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
#else
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
#endif
}

#if defined(_WIN32)
// Creates a new file named `name` (its last six characters XXXXXX replaced)
// exclusively, as mkostemp does; the descriptor, or -1 with errno.
int make_temporary(std::vector<char>& name) {
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    char* tail = name.data() + std::strlen(name.data()) - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (int i = 0; i < 6; ++i) tail[i] = digits[random() % (sizeof digits - 1)];
        const int fd =
            ::_open(name.data(), _O_CREAT | _O_EXCL | _O_WRONLY | O_CLOEXEC, _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}
#endif

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
#if defined(_WIN32)
    std::error_code ec;
    return std::filesystem::equivalent(std::filesystem::u8path(a), std::filesystem::u8path(b), ec);
#else
    struct stat x {
    }, y{};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
#endif
}

Batch_Output::Batch_Output(const std::string& output, const std::string& input)
    : output_(output), target_(output) {
#if !defined(_WIN32)
    struct stat link {};
    if (::lstat(output.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // A symbolic link is written through: its target is replaced and the link stays.
        std::vector<char> resolved(PATH_MAX + 1);
        if (::realpath(output.c_str(), resolved.data()) == nullptr)
            throw InputError(output, "is a symbolic link to nothing that can be replaced (" +
                                         error_text(errno) + ")");
        target_ = resolved.data();
    }
    mode_t mode = 0600;  // patient data: a new file is the owner's alone
#endif
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) throw InputError(output, "is a directory");
        if (!S_ISREG(old.st_mode))
            throw InputError(output, "is not a regular file (the output file is replaced whole)");
        if (same_file(input, target_))
            throw InputError(output, "is the input file; name another output");
#if !defined(_WIN32)
        mode = old.st_mode & 07777;
#endif
    }
    std::vector<char> name(target_.begin(), target_.end());
    const std::string suffix = ".partial-XXXXXX";
    name.insert(name.end(), suffix.begin(), suffix.end());
    name.push_back('\0');
#if defined(_WIN32)
    fd_ = make_temporary(name);
#else
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
#endif
    if (fd_ < 0)
        throw InputError(output,
                         "cannot create a temporary file beside it (" + error_text(errno) + ")");
    temporary_ = name.data();
    catch_interrupts(temporary_, output);
#if !defined(_WIN32)
    if (::fchmod(fd_, mode) != 0) {
        // the file stays 0600, which is never less safe
    }
#endif
}

Batch_Output::~Batch_Output() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) {
        ::unlink(temporary_.c_str());
        release_interrupts();
    }
}

void Batch_Output::commit() {
#if defined(_WIN32)
    if (::_commit(fd_) != 0)
#else
    if (::fsync(fd_) != 0 && errno != EINVAL)
#endif
        throw InputError(output_, "cannot write the file (" + error_text(errno) + ")");
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        throw InputError(output_, "cannot write the file (" + error_text(errno) + ")");
    // From here the run has succeeded: an interrupt may no longer remove the
    // file, and once renamed it is the output.
    block_interrupts();
#if defined(_WIN32)
    // rename() does not replace an existing file on Windows.
    if (!MoveFileExA(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING))
        throw InputError(output_, "cannot replace the file (Windows error " +
                                      std::to_string(GetLastError()) + ")");
#else
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        throw InputError(output_, "cannot replace the file (" + error_text(errno) + ")");
#endif
    committed_ = true;
}

}  // namespace kelvra_fit
