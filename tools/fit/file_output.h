// Output that tells when a write failed and why: a stream over a file
// descriptor that keeps the first error (a full disk, a closed pipe), where
// std::ofstream only sets a bit.
#ifndef KELVRA_FIT_FILE_OUTPUT_H
#define KELVRA_FIT_FILE_OUTPUT_H

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace kelvra_fit {

class Fd_Buffer : public std::streambuf {
  public:
    explicit Fd_Buffer(int fd);
    ~Fd_Buffer() override;
    Fd_Buffer(const Fd_Buffer&) = delete;
    Fd_Buffer& operator=(const Fd_Buffer&) = delete;

    // The errno of the first failed write, 0 while every write went through.
    int error() const { return error_; }

  protected:
    int_type overflow(int_type ch) override;
    int sync() override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

  private:
    bool drain();
    bool write_all(const char* p, std::size_t left);

    int fd_;
    int error_ = 0;
    std::vector<char> buffer_;
};

// An ostream over a file descriptor it does not own.
class Fd_Stream : public std::ostream {
  public:
    explicit Fd_Stream(int fd) : std::ostream(nullptr), buffer_(fd) { rdbuf(&buffer_); }
    // Flushes; the errno of the first failed write, or 0.
    int finish();

  private:
    Fd_Buffer buffer_;
};

// Writes `text` to a new or truncated file; the errno on failure, else 0.
int write_whole_file(const std::string& path, const std::string& text);

// The text of an errno value, e.g. "No space left on device".
std::string error_text(int error);

}  // namespace kelvra_fit

#endif
