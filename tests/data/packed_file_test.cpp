// The data file the build packs from data/tables: deciphered with the build's
// key, it holds exactly the library's table names, each with the figures of
// its source file, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data_file_reader.h"
#include "data_file_writer.h"
#include "support/data_file.h"
#include "table_source.h"

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::pair<std::uint16_t, double>>;

const char* const kTableFolder = KELVRA_SOURCE_DIR "/data/tables";
const char* const kDataFile = KELVRA_BINARY_DIR "/share/kelvra/kelvra.dat";

// Every source file, parsed with the packer's parser: name -> rows. Each file
// holds one table named after the file.
std::map<std::string, Rows> source_tables() {
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(kTableFolder))
        if (entry.path().extension() == ".table") paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());

    std::vector<kelvra_pack::Source_Table> tables;
    std::map<std::string, Rows> out;
    for (const auto& path : paths) {
        const std::size_t before = tables.size();
        std::string error;
        EXPECT_TRUE(kelvra_pack::read_table_source(path.string(), &tables, &error)) << error;
        if (tables.size() != before + 1 || tables.back().name != path.stem().string()) {
            ADD_FAILURE() << path << " must hold exactly one table named after the file";
            continue;
        }
        out[tables.back().name] = tables.back().rows;
    }
    std::string error;
    EXPECT_TRUE(kelvra_pack::check_unique_names(tables, &error)) << error;
    return out;
}

// A record value read as the library lays elements out: u16 LE frequency at
// offset 0, six ignored bytes, IEEE double LE at offset 8.
Rows decode_elements(const std::vector<std::uint8_t>& value) {
    Rows rows;
    for (std::size_t at = 0; at + 16 <= value.size(); at += 16) {
        const std::uint16_t f = static_cast<std::uint16_t>(value[at] | (value[at + 1] << 8));
        std::uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) bits = (bits << 8) | value[at + 8 + i];
        double level;
        std::memcpy(&level, &bits, sizeof level);
        rows.emplace_back(f, level);
    }
    return rows;
}

TEST(PackedDataFile, HoldsExactlyTheLibraryTablesWithTheSourceFigures) {
    const std::map<std::string, Rows> sources = source_tables();
    const std::vector<std::string> names = kelvra_test::library_table_names();
    const std::set<std::string> library(names.begin(), names.end());
    std::set<std::string> source_names;
    for (const auto& s : sources) source_names.insert(s.first);
    EXPECT_EQ(source_names, library);

    std::vector<kelvra_pack::Record> records;
    std::string error;
    ASSERT_TRUE(kelvra_pack::read_data_file(kDataFile, kelvra_pack::build_key(), &records, &error))
        << error;
    ASSERT_EQ(records.size(), 66u);

    std::set<std::string> seen;
    for (const auto& record : records) {
        SCOPED_TRACE(record.name);
        EXPECT_TRUE(seen.insert(record.name).second) << "record stored twice";
        const auto source = sources.find(record.name);
        if (source == sources.end()) {
            ADD_FAILURE() << "record without a source file";
            continue;
        }
        EXPECT_EQ(record.value.size(), 16 * source->second.size());
        const Rows packed = decode_elements(record.value);
        ASSERT_EQ(packed.size(), source->second.size());
        for (std::size_t i = 0; i < packed.size(); ++i) {
            EXPECT_EQ(packed[i].first, source->second[i].first);
            // Bit-exact: the file carries the double the source figure denotes.
            EXPECT_EQ(std::memcmp(&packed[i].second, &source->second[i].second, sizeof(double)), 0)
                << "at " << packed[i].first << " Hz: " << packed[i].second << " vs "
                << source->second[i].second;
        }
    }
}

}  // namespace
