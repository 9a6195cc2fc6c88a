// Where a batch writes: a temporary file beside the output, created
// exclusively, renamed onto the output only when the run succeeds, and
// removed when the run fails or is interrupted (SIGINT, SIGTERM).
#ifndef KELVRA_FIT_BATCH_OUTPUT_H
#define KELVRA_FIT_BATCH_OUTPUT_H

#include <string>

namespace kelvra_fit {

// True when both names are one existing file: the same name, a symbolic link
// to it or a hard link of it.
bool same_file(const std::string& a, const std::string& b);

class Batch_Output {
  public:
    // Checks the output path against the input and creates the temporary
    // file; throws InputError naming the output when it cannot be used.
    Batch_Output(const std::string& output, const std::string& input);
    // Removes the temporary file unless commit() renamed it.
    ~Batch_Output();
    Batch_Output(const Batch_Output&) = delete;
    Batch_Output& operator=(const Batch_Output&) = delete;

    int fd() const { return fd_; }
    // Flushes the file to disk and renames it onto the output; throws
    // InputError when that fails (the old output is then untouched).
    void commit();

  private:
    std::string output_;     // as the user named it
    std::string target_;     // the file replaced: the output, or where its symbolic link points
    std::string temporary_;  // beside target_
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace kelvra_fit

#endif
