// The kelvra-pack command line: "build SOURCE... -o FILE" and "dump FILE".
#ifndef KELVRA_PACK_PACK_CLI_H
#define KELVRA_PACK_PACK_CLI_H

#include <ostream>
#include <string>
#include <vector>

namespace kelvra_pack {

// Runs one command (args without the program name). Returns the exit status:
// 0 success, 1 a failed build or dump, 2 a usage error.
int pack_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kelvra_pack

#endif
