/*
 * Collects stream output in a buffer and writes it to a file descriptor, keeping the errno of the
 * first write that fails. From then on write_all writes nothing, so finish() reports the first
 * cause. A caller writes, calls finish(), and closes the descriptor only after the stream is gone.
 */
#include "file_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "posix_compat.h"

namespace kelvra_fit {

Fd_Buffer::Fd_Buffer(int fd) : fd_(fd), buffer_(1 << 16) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

Fd_Buffer::~Fd_Buffer() { drain(); }

bool Fd_Buffer::drain() {
    const bool done = write_all(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // Emptied even after a failed write, so the buffer always has room again and the lost bytes
    // are known by error_ alone.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return done;
}

bool Fd_Buffer::write_all(const char* p, std::size_t left) {
    while (left > 0 && error_ == 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
        } else {
            p += n;
            // write() may take fewer bytes than asked; the loop goes on with the rest.
            left -= static_cast<std::size_t>(n);
        }
    }
    return error_ == 0;
}

Fd_Buffer::int_type Fd_Buffer::overflow(int_type ch) {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

std::streamsize Fd_Buffer::xsputn(const char* s, std::streamsize n) {
    // A large piece (a batch client's rows) goes to the file as it is,
    // without a copy into the buffer.
    if (n >= static_cast<std::streamsize>(buffer_.size() / 4)) {
        // What is buffered goes first, to keep the output in order. The direct way starts at 65536
        // / 4 = 16384 bytes.
        if (!drain() || !write_all(s, static_cast<std::size_t>(n))) return 0;
        return n;
    }
    std::streamsize done = 0;
    while (done < n) {
        if (pptr() == epptr() && !drain()) return done;
        const std::streamsize room = epptr() - pptr();
        const std::streamsize part = std::min(room, n - done);
        std::memcpy(pptr(), s + done, static_cast<std::size_t>(part));
        pbump(static_cast<int>(part));
        done += part;
    }
    return done;
}

int Fd_Buffer::sync() { return drain() ? 0 : -1; }

int Fd_Stream::finish() {
    flush();
    // A stream can fail with no errno kept; EIO keeps that from passing for success.
    return buffer_.error() != 0 ? buffer_.error() : (good() ? 0 : EIO);
}

int write_whole_file(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int error;
    {
        Fd_Stream out(fd);
        out << text;
        error = out.finish();
    }
    // close() can report a write error that was delayed; an earlier error is kept over it.
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

std::string error_text(int error) { return std::strerror(error); }

}  // namespace kelvra_fit
