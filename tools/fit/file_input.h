// Reading the small input files kelvra-fit takes whole (client files, health
// records): refused unread beyond their size limit.
#ifndef KELVRA_FIT_FILE_INPUT_H
#define KELVRA_FIT_FILE_INPUT_H

#include <cstddef>
#include <string>

namespace kelvra_fit {

// Reads `path` whole into `text`; "" on success, else the reason. `what`
// names the kind of file in messages ("a client file").
std::string read_whole_file(const std::string& path, std::string& text, std::size_t max_bytes,
                            const char* what);

// The file name without its folder and its last extension: a client's id.
std::string file_stem(const std::string& path);

}  // namespace kelvra_fit

#endif
