// The ids of a batch's rows: which row gave an id first. A batch of millions
// of clients keeps every id it has seen, so they are kept compactly: the ids'
// bytes and rows in blocks, found through a table of 8-byte entries.
#ifndef KELVRA_CLIENT_BATCH_IDS_H
#define KELVRA_CLIENT_BATCH_IDS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra_client {

// The ids of a batch's rows without an "ear" column, in the order of the
// rows: each row is a client of its own, so an id an earlier row has (given,
// or that row's number; the earlier row good or bad) makes a bad row. With an
// "ear" column the rows of an id are one session (Session_Grouper).
class Batch_Ids {
  public:
    // Keeps the row's id; "" when no earlier row has it, else the reason the
    // row is bad (its place is "row N, column id").
    std::string add(const std::string& id, std::size_t row);

  private:
    // An id kept and the row that gave it.
    struct Kept {
        std::string_view id;
        std::size_t row;
    };
    Kept kept(std::uint64_t entry) const;
    // Copies the id and its row into the blocks; its entry without the tag.
    std::uint64_t keep(std::string_view id, std::size_t row);
    void grow();  // doubles the table

    // Open addressing, a power of two long; 0 is an empty entry, else one
    // more than the record's place (block, offset in it) above the top
    // bits of the id's hash (most probes end without reading a record).
    std::vector<std::uint64_t> table_;
    std::size_t count_ = 0;
    // Records: the row and the id's length (a few bytes each), its bytes.
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;  // bytes used of the last block
};

}  // namespace kelvra_client

#endif
