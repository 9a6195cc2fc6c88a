/*
 * Builds data files for tests, puts them into temporary folders and has the library load them.
 * Tables become records, records become enciphered bytes, and a TempDataFolder holds those bytes
 * under the name the library reads until it is destroyed. The store loaded last is shared by the
 * whole process, so a test that loads one should call unload_store when it is done.
 */
#include "support/data_file.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#include "data_file_writer.h"
#include "store/data_location.h"
#include "store/table_names.h"

namespace kelvra_test {
namespace fs = std::filesystem;

namespace {

std::string make_temp_folder() {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        fs::path candidate =
            base / ("kelvra-test-" + std::to_string(random()) + "-" +
                    std::to_string(stamp % 100000) + "-" + std::to_string(counter++));
        std::error_code ec;
        // Returns false without an error if the folder already exists, so a name that is taken
        // leads to another try and two tests never share a folder.
        if (fs::create_directory(candidate, ec)) return candidate.string();
    }
    throw std::runtime_error("cannot create a temporary data folder");
}

// Keeps order and duplicates, so tests can rely on which of two equal names comes first.
std::vector<kelvra_pack::Record> to_records(const std::vector<Table>& tables) {
    std::vector<kelvra_pack::Record> records;
    for (const Table& t : tables) records.push_back({t.name, table_value(t)});
    return records;
}

}  // namespace

std::string data_key() { return kelvra_pack::build_key(); }

std::vector<std::uint8_t> table_value(const Table& table) {
    return kelvra_pack::level_table_value(table.elements);
}

// Writes no digest record; packed_file_bytes adds one.
std::vector<std::uint8_t> data_file_bytes(const std::vector<Table>& tables) {
    return kelvra_pack::build_data_file(to_records(tables), kelvra_pack::build_key());
}

std::vector<std::uint8_t> data_file_bytes(const std::vector<Raw_Record>& raw,
                                          const std::string& key) {
    std::vector<kelvra_pack::Record> records;
    for (const Raw_Record& r : raw) records.push_back({r.name, r.value});
    return kelvra_pack::build_data_file(records, key);
}

std::vector<std::uint8_t> packed_file_bytes(const std::vector<Table>& tables) {
    return kelvra_pack::build_data_file(kelvra_pack::with_digest(to_records(tables)),
                                        kelvra_pack::build_key());
}

TempDataFolder::TempDataFolder() : path_(make_temp_folder()) {}

// The delegated constructor has finished before write runs, so if write throws, the destructor
// still removes the folder.
TempDataFolder::TempDataFolder(const std::vector<Table>& tables) : TempDataFolder() {
    write(tables);
}

TempDataFolder::~TempDataFolder() {
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempDataFolder::file() const {
    return (fs::path(path_) / kelvra::STORE_FILE_NAME).string();
}

void TempDataFolder::write(const std::vector<Table>& tables) const {
    write_bytes(data_file_bytes(tables));
}

void TempDataFolder::write_bytes(const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(file(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file());
}

// The folder is gone once this returns, so lookups afterwards rely on the store in memory and not
// on the file.
bool load_tables(const std::vector<Table>& tables) {
    TempDataFolder folder(tables);
    return kelvra::load_reference_data(folder.path().c_str()) == 0;
}

bool load_shipped_data() {
    return kelvra::load_reference_data(KELVRA_BINARY_DIR "/share/kelvra") == 0;
}

void unload_store() { kelvra::store_release_current(); }

// Lists the names in the order of table_at, from 0 to TABLE_COUNT - 1.
std::vector<std::string> library_table_names() {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kelvra::TABLE_COUNT; ++i)
        names.push_back(kelvra::table_name(kelvra::table_at(i)));
    return names;
}

}  // namespace kelvra_test
