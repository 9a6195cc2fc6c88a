#include "run_command.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

// A file that cannot be opened reads as an empty string, with no error raised.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

CommandResult run_fit(const std::string& arguments) { return run_fit_after("", arguments); }

CommandResult run_fit_after(const std::string& before, const std::string& arguments,
                            const std::string& stdout_path) {
    const kelvra_test::TempDataFolder temp;
    const std::string out = temp.path() + "/out", err = temp.path() + "/err";
    const std::string redirects = " >" + (stdout_path.empty() ? out : stdout_path) + " 2>" + err;
#if defined(_WIN32)
    // cmd.exe takes a leading '/' for a switch: name the program with backslashes.
    std::string program = KELVRA_FIT_EXE;
    for (char& c : program) c = c == '/' ? '\\' : c;
    const int status =
        std::system((before + program + " " + arguments + redirects + " <NUL").c_str());
    // kelvra-fit writes both streams in binary mode: their bytes are compared
    // as they are, the line ends of the Linux build included.
    return {status, read_text(out), read_text(err)};
#else
    // Standard input comes from the null device, so the program cannot wait for someone to type.
    const std::string command =
        before + " " + KELVRA_FIT_EXE + " " + arguments + redirects + " </dev/null";
    const int status = std::system(command.c_str());
    // The wait status must be unpacked to get the exit code; if the shell itself did not exit
    // normally, the result is -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(out), read_text(err)};
#endif
}
