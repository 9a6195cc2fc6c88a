// The ids of a batch: an id an earlier row gave names that row, however many
// ids are kept and however long they are.
#include "batch_ids.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

using kelvra_client::Batch_Ids;

// Ids are added to a Batch_Ids with their row numbers, and the text add returns is compared: empty
// for a new id, a message naming the first row for a repeated one. This builds the end of that
// message.
std::string again(std::size_t row) {
    return " is also row " + std::to_string(row) + "'s (give each client its own id)";
}

TEST(BatchIds, AnIdGivenAgainNamesTheRowThatGaveItFirst) {
    const std::string long_id(3000, 'x');
    // 127 is the largest number seven bits hold, so ids and rows are tried on both sides of it.
    const std::string id127(127, 'p'), id128(128, 'q');
    // Above 2147483647, so a row kept in a signed 32-bit integer would come back wrong.
    constexpr std::size_t kFarRow = 3000000000u;
    const std::string longer_than_a_block(70000, 'y');
    Batch_Ids ids;
    const struct {
        std::string id;
        std::size_t row;
        std::string expected;
    } cases[] = {
        {"a", 2, ""},
        {"b", 3, ""},
        {"ab", 4, ""},
        {"", 5, ""},
        {"a", 6, "the id \"a\"" + again(2)},
        {"", 7, "the id \"\"" + again(5)},
        {long_id, 8, ""},
        {long_id + "z", 9, ""},
        {longer_than_a_block, 10, ""},
        {"c", 11, ""},
        {long_id, 12, "the id \"" + long_id + "\"" + again(8)},
        {longer_than_a_block, 13, "the id \"" + longer_than_a_block + "\"" + again(10)},
        {"c", 14, "the id \"c\"" + again(11)},
        {"ab", 15, "the id \"ab\"" + again(4)},
        {id127, 127, ""},
        {id128, 128, ""},
        {"far", kFarRow, ""},
        {id127, 16, "the id \"" + id127 + "\"" + again(127)},
        {id128, 17, "the id \"" + id128 + "\"" + again(128)},
        {"far", kFarRow + 1, "the id \"far\"" + again(kFarRow)},
    };
    // All cases share one `ids`, so their order matters: a repeat must follow the row it names.
    for (const auto& c : cases) EXPECT_EQ(ids.add(c.id, c.row), c.expected) << c.row;
}

TEST(BatchIds, HalfAMillionIdsKeepTheirRows) {
    Batch_Ids ids;
    constexpr std::size_t kIds = 500000;
    for (std::size_t i = 0; i < kIds; ++i) ASSERT_EQ(ids.add("C" + std::to_string(i), i + 2), "");
    // Samples 101 ids, from C0 to C499900; C4999, for example, was given by row 5001.
    for (std::size_t i = 0; i < kIds; i += 4999) {
        const std::string id = "C" + std::to_string(i);
        EXPECT_EQ(ids.add(id, kIds + 2), "the id \"" + id + "\"" + again(i + 2));
    }
    // After all the repeats, an unused id is still accepted.
    EXPECT_EQ(ids.add("C" + std::to_string(kIds), kIds + 2), "");
}

}  // namespace
