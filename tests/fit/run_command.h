// Runs kelvra-fit as a user would and captures what it prints.
#ifndef KELVRA_TESTS_FIT_RUN_COMMAND_H
#define KELVRA_TESTS_FIT_RUN_COMMAND_H

#include <string>

#include "support/data_file.h"  // kelvra_test::TempDataFolder for the tests' files

struct CommandResult {
    int exit_code;
    std::string out;
    std::string err;
};

// `arguments` is appended to the executable's path, as shell words.
CommandResult run_fit(const std::string& arguments);
// The same after the shell commands `before` (e.g. "ulimit -f 4;"), with
// standard output sent to `stdout_path` when one is given (`out` is then empty).
CommandResult run_fit_after(const std::string& before, const std::string& arguments,
                            const std::string& stdout_path = "");

std::string read_text(const std::string& path);
void write_text(const std::string& path, const std::string& text);

#endif
