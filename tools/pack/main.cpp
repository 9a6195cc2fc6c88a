// kelvra-pack: packs readable table sources into the library's data file and
// lists the records of a data file.
#include <iostream>
#include <string>
#include <vector>

#include "pack_cli.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return kelvra_pack::pack_main(args, std::cout, std::cerr);
}
