#include "data_location.h"

#include <tarvik/tarvik.h>

#include <filesystem>
#include <system_error>

#include "input_error.h"

namespace kelvra_fit {

using kelvra_client::InputError;

std::string default_data_folder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "share/kelvra";
    return (exe.parent_path().parent_path() / "share" / "kelvra").string();
}

void load_data(const std::string& folder) {
    const auto file = std::filesystem::path(folder) / "kelvra.dat";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw InputError(file.string(), "no data file here (use --data DIR to name its folder)");
    if (!Tarvik::Kelvra::set_tarvik_path(folder.c_str()))
        throw InputError(file.string(),
                         "the data file holds no table this build can read "
                         "(damaged, or enciphered with another key)");
}

}  // namespace kelvra_fit
