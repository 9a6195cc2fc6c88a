/*
 * Tests how an enciphered data file is parsed into a table of records, and how records are then
 * found by name. Most tests build a plaintext, sometimes change a length in it, encipher it under
 * KEY, parse it and compare the count and the values found. The plaintext is a 4-byte total
 * followed by records, each a name length, the name, a value length and the value, with lengths of
 * 4 bytes, lowest byte first. The last test makes allocations fail one after another.
 */
#include "store/record_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data_file_writer.h"
#include "support/alloc_failure.h"

namespace {

using kelvra::Byte_Blob_Ptr;
using kelvra::Record_Table;
using kelvra::Record_Table_Ptr;
using kelvra_pack::Record;
using Bytes = std::vector<std::uint8_t>;

const std::string KEY = "Test-Key01";

Record_Table_Ptr new_table(const std::string& key = KEY) {
    return Record_Table_Ptr(
        kelvra::record_table_create(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
}

// Expects STATUS_OK for damaged input too: a bad length or a wrong key ends the parse early but is
// not an error status. Tests that expect a failure call record_table_parse themselves.
Record_Table_Ptr parse(const Bytes& file, const std::string& key = KEY) {
    Record_Table_Ptr table = new_table(key);
    EXPECT_EQ(kelvra::STATUS_OK, kelvra::record_table_parse(table.get(), file.data(), file.size()));
    return table;
}

// Overwrites four bytes in place, lowest byte first, as the file stores its lengths. The buffer
// must already reach to at + 4.
void put_u32(Bytes* b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The value stored under `name`, or "<none>".
std::string find(const Record_Table* table, const std::string& name) {
    // The key only borrows the bytes of `name`; the cast is there because the blob's pointer is
    // not const.
    kelvra::Byte_Blob key{static_cast<std::uint32_t>(name.size()),
                          reinterpret_cast<std::uint8_t*>(const_cast<char*>(name.data()))};
    Byte_Blob_Ptr value(kelvra::record_table_find(table, &key));
    if (!value) return "<none>";
    return std::string(reinterpret_cast<const char*>(value->bytes), value->length);
}

Record rec(const std::string& name, const std::string& value) {
    return {name, Bytes(value.begin(), value.end())};
}

// The near misses differ in case, by one letter less and by one letter more, so neither a prefix
// nor a match that ignores case will do.
TEST(RecordTable, RecordsAreFoundByExactNameAndFirstOfTwoWins) {
    auto table = parse(kelvra_pack::build_data_file(
        {rec("Alpha", "one"), rec("Empty", ""), rec("Alpha", "two"), rec("beta", "three")}, KEY));
    ASSERT_EQ(4u, table->count);
    EXPECT_EQ("one", find(table.get(), "Alpha"));
    EXPECT_EQ("three", find(table.get(), "beta"));
    EXPECT_EQ("<none>", find(table.get(), "alpha"));
    EXPECT_EQ("<none>", find(table.get(), "Alph"));
    EXPECT_EQ("<none>", find(table.get(), "Alphaa"));
    // An empty value is a record, found with length 0.
    EXPECT_EQ("", find(table.get(), "Empty"));
}

TEST(RecordTable, TotalOfFourMeansNoRecords) {
    Bytes plain = kelvra_pack::records_plaintext({rec("Alpha", "one")});
    // A total of 4 covers just the total field itself, so the parse ends before the record that
    // follows it.
    put_u32(&plain, 0, 4);
    auto table = parse(kelvra_pack::encipher_data(plain, KEY));
    EXPECT_EQ(0u, table->count);
    EXPECT_EQ("<none>", find(table.get(), "Alpha"));
}

// Only the name is checked and not the count, since nonsense from a wrong key might by chance have
// the shape of a record.
TEST(RecordTable, WrongKeyYieldsNoneOfTheNames) {
    auto table = parse(kelvra_pack::build_data_file({rec("Alpha", "one")}, KEY), "Other-Key1");
    EXPECT_EQ("<none>", find(table.get(), "Alpha"));
}

// Field limits are measured against the padded buffer; total only ends the
// parse after a complete record.
TEST(RecordTable, LimitsAreMeasuredAgainstTheBuffer) {
    // These records take 10, 11 and 12 bytes, so they start at offsets 4, 14 and 25 and the true
    // total is 37.
    const std::vector<Record> three = {rec("A", "1"), rec("B", "22"), rec("C", "333")};
    struct Case {
        const char* what;
        std::size_t total;         // 0: keep the true total
        std::size_t break_record;  // index whose value length is made too large; 3: none
        std::uint32_t expected_count;
    };
    // With a total of 15 the second record starts at 14, before the end, and is read whole, which
    // gives 2. With 14 the end is reached right after the first record, which gives 1.
    const Case cases[] = {
        {"all records", 0, 3, 3},
        {"total inside the second record", 4 + 10 + 1, 3, 2},
        {"total at the end of the first record", 4 + 10, 3, 1},
        {"total past the buffer", 100000, 3, 3},
        {"second value runs past the buffer", 0, 1, 1},
        {"first value runs past the buffer", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes plain = kelvra_pack::records_plaintext(three);
        if (c.total != 0) put_u32(&plain, 0, static_cast<std::uint32_t>(c.total));
        if (c.break_record < 3) {
            std::size_t at = 4;
            // Steps over record i: two 4-byte lengths, a one-letter name and a value of i + 1
            // bytes.
            for (std::size_t i = 0; i < c.break_record; ++i) at += 8 + 1 + (i + 1);
            // The value length lies after the name length and the one-letter name. For the second
            // record that is 14 + 4 + 1 = 19.
            put_u32(&plain, at + 4 + 1, 1000);
        }
        auto table = parse(kelvra_pack::encipher_data(plain, KEY));
        EXPECT_EQ(c.expected_count, table->count);
        const char* names[] = {"A", "B", "C"};
        const char* values[] = {"1", "22", "333"};
        for (std::uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(i < c.expected_count ? values[i] : "<none>", find(table.get(), names[i]));
        }
    }
}

TEST(RecordTable, NameLengthPastTheBufferStopsTheParse) {
    Bytes plain = kelvra_pack::records_plaintext({rec("A", "1"), rec("B", "2")});
    // Offset 14 is the name length of the second record. With the largest 32-bit value, a limit
    // check that adds it to an offset in 32 bits would wrap round to a small number and pass.
    put_u32(&plain, 4 + 10, 0xFFFFFFFFu);
    auto table = parse(kelvra_pack::encipher_data(plain, KEY));
    EXPECT_EQ(1u, table->count);
    EXPECT_EQ("1", find(table.get(), "A"));
}

// A 13-byte file is two blocks, the second being its last 5 bytes and three
// zero bytes. The plaintext below was chosen so that its ciphertext under KEY
// ends in three zero bytes, so the 13-byte file holds a whole record.
TEST(RecordTable, ShortFileIsZeroPaddedToWholeBlocks) {
    // Total 13, name length 1, the name, value length 0; the last three bytes lie past the total
    // and belong to no record.
    Bytes plain = {13, 0, 0, 0, 1, 0, 0, 0, 'A', 0, 0, 0, 0, 0x56, 0xDA, 0x61};
    Bytes file = kelvra_pack::encipher_data(plain, KEY);
    ASSERT_EQ(16u, file.size());
    // The OR is zero only if all three bytes are, which is what lets the cut below lose nothing.
    ASSERT_EQ(0, file[13] | file[14] | file[15]);
    file.resize(13);
    auto table = parse(file);
    ASSERT_EQ(1u, table->count);
    EXPECT_EQ("", find(table.get(), "A"));
}

TEST(RecordTable, CapacityDoublesFromThreeAndKeepsEveryRecord) {
    struct Case {
        std::size_t records;
        std::uint32_t capacity;
    };
    // Room grows only when a record no longer fits: 12 records fill 12 slots, the 13th makes it
    // 24. An empty file still has the first 3.
    const Case cases[] = {{0, 3}, {3, 3}, {4, 6}, {12, 12}, {13, 24}, {24, 24}, {25, 48}, {49, 96}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        std::vector<Record> records;
        for (std::size_t i = 0; i < c.records; ++i) {
            records.push_back(rec("T" + std::to_string(i), "v" + std::to_string(i)));
        }
        auto table = parse(kelvra_pack::build_data_file(records, KEY));
        EXPECT_EQ(c.records, table->count);
        EXPECT_EQ(c.capacity, table->capacity);
        for (std::size_t i = 0; i < c.records; ++i) {
            EXPECT_EQ("v" + std::to_string(i), find(table.get(), "T" + std::to_string(i)));
        }
    }
}

// Seven records outgrow 3 and then 6 slots, so failures also fall on the growth steps.
TEST(RecordTable, MemoryFailureKeepsTheRecordsAppendedSoFar) {
    std::vector<Record> records;
    for (int i = 0; i < 7; ++i) records.push_back(rec("T" + std::to_string(i), "value"));
    const Bytes file = kelvra_pack::build_data_file(records, KEY);
    // Counts the allocations of one undisturbed run, creating the table included. Each n below
    // that number then makes a different allocation the first to fail.
    const long needed = kelvra_test::count_allocations([&] { parse(file); });
    for (long n = 0; n < needed; ++n) {
        SCOPED_TRACE(n);
        Record_Table_Ptr table;
        kelvra::Status status = kelvra::STATUS_OK;
        {
            // Ends with the block, so the lookups below run with memory available again.
            kelvra_test::FailAfter fail(n);
            table = new_table();
            if (!table) continue;
            status = kelvra::record_table_parse(table.get(), file.data(), file.size());
        }
        EXPECT_EQ(kelvra::STATUS_OUT_OF_MEMORY, status);
        // Stops the test before the loop relies on a count that may be wrong.
        ASSERT_LE(table->count, table->capacity);
        for (std::uint32_t i = 0; i < table->count; ++i) {
            EXPECT_EQ("value", find(table.get(), "T" + std::to_string(i)));
        }
    }
}

}  // namespace
