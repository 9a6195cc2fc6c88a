#include "run_command.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string temp_folder() {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               ("kelvra-fit-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

CommandResult run_fit(const std::string& arguments) { return run_fit_after("", arguments); }

CommandResult run_fit_after(const std::string& before, const std::string& arguments,
                            const std::string& stdout_path) {
    const std::string dir = temp_folder();
    const std::string out = dir + "/out", err = dir + "/err";
#if defined(_WIN32)
    // cmd.exe takes a leading '/' for a switch: name the program with backslashes.
    std::string program = KELVRA_FIT_EXE;
    for (char& c : program) c = c == '/' ? '\\' : c;
    const std::string command = before + program + " " + arguments + " >" +
                                (stdout_path.empty() ? out : stdout_path) + " 2>" + err + " <NUL";
    const int status = std::system(command.c_str());
    CommandResult r{status, read_text(out), read_text(err)};
#else
    const std::string command = before + " " + std::string(KELVRA_FIT_EXE) + " " + arguments +
                                " >" + (stdout_path.empty() ? out : stdout_path) + " 2>" + err +
                                " </dev/null";
    const int status = std::system(command.c_str());
    CommandResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(out), read_text(err)};
#endif
    std::filesystem::remove_all(dir);
    return r;
}
