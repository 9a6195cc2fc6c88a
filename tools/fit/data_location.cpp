#include "data_location.h"

#include <tarvik/tarvik.h>

#include <filesystem>
#include <system_error>

#include "data_folder.h"
#include "input_error.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace kelvra_fit {
namespace {

// This program's own file, or an empty path when it cannot be told.
std::filesystem::path executable_path() {
#if defined(_WIN32)
    wchar_t buffer[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, sizeof buffer / sizeof buffer[0]);
    // A return equal to the buffer size means the path was cut off, so it counts as unknown.
    if (n == 0 || n >= sizeof buffer / sizeof buffer[0]) return {};
    return std::filesystem::path(buffer, buffer + n);
#else
    std::error_code ec;
    // Where /proc is absent this fails through `ec` and the path comes back empty.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
#endif
}

}  // namespace

using kelvra_client::InputError;

std::string default_data_folder() {
    const auto exe = executable_path();
    if (exe.empty()) return "share/kelvra";
    return (exe.parent_path().parent_path() / "share" / "kelvra").u8string();
}

void load_data(const std::string& folder, const std::string& missing_hint) {
    // Names are UTF-8 everywhere (on Windows too, where a narrow path would be
    // read in another code page).
    const auto file = std::filesystem::u8path(folder) / "kelvra.dat";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw InputError(file.u8string(), "no data file here " + missing_hint);
    // The library loads whatever tables a damaged file yields; its check
    // refuses such a file before it is loaded.
    const std::string problem = kelvra_client::data_folder_problem(folder);
    if (!problem.empty()) throw InputError("", problem);
    if (!Tarvik::Kelvra::set_tarvik_path(folder.c_str()))
        throw InputError(file.u8string(),
                         "the data file holds no table this build can read "
                         "(damaged, or enciphered with another key)");
}

}  // namespace kelvra_fit
