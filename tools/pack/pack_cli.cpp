/*
 * Turns a command line into one of two opposite trips and an exit status. Building gathers the
 * tables of all sources into one list, turns them into records, adds a digest, enciphers the
 * result and writes it. Dumping reads a file back, deciphers it with the same build key, lists the
 * records and reports on the digest. Errors go through two small helpers that print the message
 * and return the status, so a caller can leave with a single return.
 */
#include "pack_cli.h"

#include <tarvik/version.h>

#include <exception>
#include <filesystem>
#include <new>

#include "data_file_reader.h"
#include "data_file_writer.h"
#include "table_source.h"

namespace kelvra_pack {
namespace {

constexpr const char* USAGE =
    "usage: kelvra-pack build SOURCE... -o FILE   pack table sources into an enciphered data "
    "file\n"
    "                                             that carries its own digest\n"
    "       kelvra-pack dump FILE                 decipher a data file, list its records and "
    "check\n"
    "                                             its digest (exit 1 when it does not match)\n"
    "       kelvra-pack --version                 print the version\n"
    "See man kelvra-pack.\n";

int usage(std::ostream& err, const std::string& problem) {
    err << "kelvra-pack: " << problem << '\n' << USAGE;
    return 2;
}

int failure(std::ostream& err, const std::string& message) {
    err << "kelvra-pack: " << message << '\n';
    return 1;
}

// Parsing, name checks and enciphering all come before write_file, so a failure in any of them
// leaves an existing output as it was.
int build(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> sources;
    std::string output;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "-o" || args[i] == "--output") {
            if (i + 1 >= args.size()) return usage(err, args[i] + " needs a file name");
            // An empty output stands for "not given yet", which is why an empty name is refused
            // below.
            if (!output.empty()) return usage(err, "more than one output file");
            output = args[++i];
            if (output.empty()) return usage(err, args[i - 1] + ": an empty file name");
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            return usage(err, "unknown option " + args[i]);
        } else {
            // A lone "-" is one character long, so it lands here as a file name, not as an option.
            sources.push_back(args[i]);
        }
    }
    if (output.empty()) return usage(err, "build needs -o FILE");
    if (sources.empty()) return usage(err, "build needs at least one SOURCE");
    // The data file never replaces a source it is built from (by any name,
    // links included).
    for (const std::string& source : sources) {
        // With an error code, equivalent returns false instead of throwing when the output does
        // not exist yet, so a first build goes on.
        std::error_code ec;
        if (std::filesystem::equivalent(std::filesystem::u8path(output),
                                        std::filesystem::u8path(source), ec))
            return failure(err, output + ": is the source " + source + "; name another output");
    }

    std::vector<Source_Table> tables;
    std::string error;
    for (const std::string& source : sources) {
        if (!read_table_source(source, &tables, &error)) return failure(err, error);
    }
    // The list spans every source, so a name used in two different files is caught too.
    if (!check_unique_names(tables, &error)) return failure(err, error);
    if (tables.empty()) return failure(err, "the sources hold no table");

    std::vector<Record> records;
    records.reserve(tables.size());
    for (const Source_Table& t : tables) records.push_back({t.name, level_table_value(t.rows)});
    std::vector<std::uint8_t> bytes;
    try {
        // The digest goes into a new list; records keeps the tables alone, and the count printed
        // below relies on that.
        bytes = build_data_file(with_digest(records), build_key());
    } catch (const std::exception& e) {
        return failure(err, output + ": " + e.what());
    }
    if (!write_file(output, bytes, &error)) return failure(err, error);
    out << "wrote " << output << ": " << records.size()
        << (records.size() == 1 ? " table, " : " tables, ") << bytes.size() << " bytes\n";
    return 0;
}

int dump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) return usage(err, "dump takes exactly one FILE");
    std::vector<std::uint8_t> bytes;
    Data_File file;
    std::string error;
    if (!read_file_bytes(args[1], &bytes, &error)) return failure(err, error);
    if (!inspect_data_file(bytes, build_key(), &file, &error))
        return failure(err, args[1] + ": " + error);
    print_records(out, file.records);
    out << digest_report(file.digest) << '\n';
    // Only a mismatch fails, and only after the listing is out; a file with no digest still exits
    // 0.
    if (file.digest.state == kelvra::Digest_State::BROKEN) {
        return failure(err, args[1] + ": " + digest_report(file.digest));
    }
    return 0;
}

}  // namespace

int pack_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return usage(err, "no command given");
    // Only the first argument is looked at: "build --help" reaches build, which rejects it as an
    // unknown option with status 2.
    if (args[0] == "-h" || args[0] == "--help") {
        out << USAGE;
        return 0;
    }
    if (args[0] == "-V" || args[0] == "--version") {
        out << "kelvra-pack " KELVRA_VERSION_STRING "\n";
        return 0;
    }
    try {
        if (args[0] == "build") return build(args, out, err);
        if (args[0] == "dump") return dump(args, out, err);
    } catch (const std::bad_alloc&) {
        return failure(err, "out of memory");
    }
    return usage(err, "unknown command '" + args[0] + "'");
}

}  // namespace kelvra_pack
