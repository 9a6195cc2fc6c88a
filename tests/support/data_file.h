// Test data files: build an enciphered kelvra.dat from in-memory tables (with
// the build's key) in a temporary folder and load it into the current store.
#ifndef KELVRA_TESTS_DATA_FILE_H
#define KELVRA_TESTS_DATA_FILE_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kelvra_test {

// One level table: its record name and its (frequency, level) elements, in
// the order they are written to the file (need not be sorted).
struct Table {
    std::string name;
    std::vector<std::pair<std::uint16_t, double>> elements;
};

// A raw record: any name and any value bytes (for odd values such as a tail
// shorter than one element).
struct Raw_Record {
    std::string name;
    std::vector<std::uint8_t> value;
};

// The key this build's library deciphers with.
std::string data_key();

// The 16-byte element encoding of a table's value.
std::vector<std::uint8_t> table_value(const Table& table);

// Whole file contents without a digest record, enciphered with `key` (the
// build key by default).
std::vector<std::uint8_t> data_file_bytes(const std::vector<Table>& tables);
std::vector<std::uint8_t> data_file_bytes(const std::vector<Raw_Record>& records,
                                          const std::string& key);

// The file as kelvra-pack build writes it: the digest record first, then the
// tables, enciphered with the build key.
std::vector<std::uint8_t> packed_file_bytes(const std::vector<Table>& tables);

// A fresh temporary folder, removed with everything in it on destruction.
class TempDataFolder {
  public:
    // An empty folder (no data file).
    TempDataFolder();
    // A folder holding kelvra.dat made from the tables with the build key.
    explicit TempDataFolder(const std::vector<Table>& tables);
    ~TempDataFolder();
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    // The folder, without a trailing separator.
    const std::string& path() const { return path_; }
    // The folder's kelvra.dat.
    std::string file() const;

    // (Re)writes kelvra.dat from tables, or with exactly these bytes.
    void write(const std::vector<Table>& tables) const;
    void write_bytes(const std::vector<std::uint8_t>& bytes) const;

  private:
    std::string path_;
};

// Writes the tables to a temporary kelvra.dat and loads it into the current
// store. True when a store is current afterwards. A file with no table at all
// does not replace the current store; use unload_store() to have none.
bool load_tables(const std::vector<Table>& tables);

// Loads the shipped data file from KELVRA_BINARY_DIR "/share/kelvra".
bool load_shipped_data();

// Releases the current store: every lookup then finds nothing.
void unload_store();

// The names of every table the library reads, in its list's order.
std::vector<std::string> library_table_names();

}  // namespace kelvra_test

#endif
