// The data file's digest: CRC-32C against published check values and a
// bit-at-a-time reference, what the packer's digest record covers, and which
// files a load takes or refuses because of it.
#include "store/data_digest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "data_file_writer.h"
#include "store/crc32c.h"
#include "store/data_location.h"
#include "store/named_tables.h"
#include "support/data_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// CRC-32C one bit at a time, straight from the definition.
std::uint32_t crc32c_bitwise(const Bytes& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) {
        c ^= b;
        for (int i = 0; i < 8; ++i) c = (c >> 1) ^ (0x82F63B78u & (0u - (c & 1)));
    }
    return ~c;
}

TEST(Crc32c, PublishedCheckValues) {
    Bytes ascending(32), descending(32);
    for (int i = 0; i < 32; ++i) {
        ascending[i] = static_cast<std::uint8_t>(i);
        descending[i] = static_cast<std::uint8_t>(31 - i);
    }
    // An iSCSI read command PDU (RFC 3720, B.4).
    const Bytes iscsi_read = {0x01, 0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00,
                              0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00,
                              0x00, 0x18, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                              0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const std::string check = "123456789";
    struct Case {
        const char* what;
        Bytes bytes;
        std::uint32_t crc;
    };
    const Case cases[] = {
        {"nothing", {}, 0x00000000u},
        {"123456789", Bytes(check.begin(), check.end()), 0xE3069283u},
        {"32 zero bytes", Bytes(32, 0x00), 0x8A9136AAu},
        {"32 bytes of ones", Bytes(32, 0xFF), 0x62A8AB43u},
        {"0 to 31", ascending, 0x46DD794Eu},
        {"31 to 0", descending, 0x113FDB5Cu},
        {"iSCSI read command", iscsi_read, 0xD9963A56u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.crc, kelvra::crc32c(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(c.crc, crc32c_bitwise(c.bytes));
    }
}

// Every length and starting offset (the eight-byte steps and the byte tail),
// and a CRC continued over two pieces equals the CRC of the whole.
TEST(Crc32c, AgreesWithTheBitwiseDefinitionAtEveryLengthAndSplit) {
    std::mt19937 random(7);
    Bytes data(80);
    for (auto& b : data) b = static_cast<std::uint8_t>(random());
    for (std::size_t offset = 0; offset < 8; ++offset) {
        for (std::size_t n = 0; offset + n <= data.size(); ++n) {
            const Bytes piece(data.begin() + offset, data.begin() + offset + n);
            const std::uint32_t whole = kelvra::crc32c(data.data() + offset, n);
            ASSERT_EQ(crc32c_bitwise(piece), whole) << offset << " " << n;
            const std::size_t split = n / 3;
            const std::uint32_t first = kelvra::crc32c(data.data() + offset, split);
            ASSERT_EQ(whole, kelvra::crc32c(data.data() + offset + split, n - split, first));
        }
    }
}

std::vector<kelvra_pack::Record> records_of(const std::vector<kelvra_test::Table>& tables) {
    std::vector<kelvra_pack::Record> records;
    for (const auto& t : tables) records.push_back({t.name, kelvra_test::table_value(t)});
    return records;
}

std::uint32_t u32(const Bytes& b) {
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// The digest record comes first, is named "#crc", and holds the CRC-32C of
// the plaintext of every other record (the plaintext after the total field).
TEST(DataDigest, PackedDigestIsTheCrcOfTheRecordsPlaintext) {
    const auto records = records_of({{"A", {{250, 1.0}, {500, 2.0}}}, {"Bee", {}}, {"A", {}}});
    const auto packed = kelvra_pack::with_digest(records);
    ASSERT_EQ(records.size() + 1, packed.size());
    EXPECT_EQ("#crc", packed[0].name);
    ASSERT_EQ(4u, packed[0].value.size());
    const Bytes plain = kelvra_pack::records_plaintext(records);
    EXPECT_EQ(kelvra::crc32c(plain.data() + 4, plain.size() - 4), u32(packed[0].value));
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].name, packed[i + 1].name);

    // Its name, both lengths and the total lie in the first two cipher blocks.
    const Bytes file_plain = kelvra_pack::records_plaintext(packed);
    EXPECT_EQ(Bytes({4, 0, 0, 0, '#', 'c', 'r', 'c', 4, 0, 0, 0}),
              Bytes(file_plain.begin() + 4, file_plain.begin() + 16));
}

class DigestLoad : public ::testing::Test {
  protected:
    void SetUp() override { kelvra_test::unload_store(); }
    void TearDown() override { kelvra_test::unload_store(); }
};

double level_of(const char* name) {
    kelvra::Level_List_Ptr list(kelvra::find_named_table(name));
    if (!list || kelvra::level_list_count(list.get()) == 0) return -1.0;
    return kelvra::level_list_first(list.get())->level;
}

// A file with a digest record is taken only when it matches; one without is
// taken as before. A refused file leaves the earlier store, or none.
TEST_F(DigestLoad, AFileIsTakenOnlyWhenItsDigestMatches) {
    const auto tables = records_of({{"A", {{250, 1.0}}}, {"A", {{250, 2.0}}}, {"B", {{250, 3.0}}}});
    const auto packed = kelvra_pack::with_digest(tables);
    auto changed = [&](auto edit) {
        auto r = packed;
        edit(&r);
        return r;
    };
    struct Case {
        const char* what;
        std::vector<kelvra_pack::Record> records;
        bool taken;
        double a;  // the level then found in A
    };
    const Case cases[] = {
        {"as packed", packed, true, 1.0},
        {"no digest record", tables, true, 1.0},
        {"a level changed", changed([](auto* r) { (*r)[1].value[8] ^= 1; }), false, 0},
        {"a name changed", changed([](auto* r) { (*r)[3].name = "C"; }), false, 0},
        {"the two A swapped", changed([](auto* r) { std::swap((*r)[1], (*r)[2]); }), false, 0},
        {"a record dropped", changed([](auto* r) { r->pop_back(); }), false, 0},
        {"a record added", changed([](auto* r) {
             r->push_back({"D", {}});
         }),
         false, 0},
        {"a digest of 3 bytes", changed([](auto* r) { (*r)[0].value.pop_back(); }), false, 0},
        {"the digest record last",
         changed([](auto* r) { std::rotate(r->begin(), r->begin() + 1, r->end()); }), true, 1.0},
        {"a second digest record (a record like any other)",
         changed([](auto* r) { r->push_back((*r)[0]); }), false, 0},
    };
    kelvra_test::TempDataFolder old({{"Old", {{250, 9.0}}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kelvra_test::TempDataFolder folder;
        folder.write_bytes(kelvra_pack::build_data_file(c.records, kelvra_test::data_key()));
        kelvra_test::unload_store();
        EXPECT_EQ(c.taken ? 0 : 1, kelvra::load_reference_data(folder.path().c_str()));
        ASSERT_EQ(0, kelvra::load_reference_data(old.path().c_str()));
        EXPECT_EQ(0, kelvra::load_reference_data(folder.path().c_str()));
        EXPECT_EQ(c.taken ? -1.0 : 9.0, level_of("Old"));
        if (c.taken) {
            EXPECT_EQ(c.a, level_of("A"));
            EXPECT_EQ(3.0, level_of("B"));
        }
    }
}

}  // namespace
