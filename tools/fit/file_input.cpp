/*
 * Reads a whole file into a string under a size limit, returning trouble as a message, and cuts a
 * path down to a bare name.
 */
#include "file_input.h"

#include <cerrno>

#include "file_output.h"
#include "posix_compat.h"

namespace kelvra_fit {

std::string read_whole_file(const std::string& path, std::string& text, std::size_t max_bytes,
                            const char* what) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "cannot read the file (" + error_text(errno) + ")";
    struct stat st {};
    std::string problem;
    // POSIX systems let a directory be opened for reading and fail only at read(), so it is told
    // apart here.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        problem = std::string("is a directory, not ") + what;
    } else {
        char buf[1 << 16];
        for (;;) {
            const auto n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                problem = "cannot read the file (" + error_text(errno) + ")";
                break;
            }
            if (n == 0) break;
            text.append(buf, static_cast<std::size_t>(n));
            // Tested after each piece of at most 65536 bytes, so an endless input stops soon after
            // the limit. A file of exactly max_bytes passes.
            if (text.size() > max_bytes) {
                problem = std::string(what) + " is at most " + std::to_string(max_bytes) +
                          " bytes; this one is larger";
                break;
            }
        }
    }
    ::close(fd);
    return problem;
}

std::string file_stem(const std::string& path) {
#if defined(_WIN32)
    const auto slash = path.find_last_of("/\\");  // either separator
#else
    const auto slash = path.find_last_of('/');
#endif
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Searched after the folder is cut off, so a folder's dot does not count: "a.b/jd.07.json"
    // gives "jd.07".
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace kelvra_fit
