#include "batch_ids.h"

#include <cstring>
#include <functional>

#include "text.h"

namespace kelvra_client {
namespace {

constexpr int kTagBits = 12;
constexpr std::uint64_t kTagMask = (std::uint64_t{1} << kTagBits) - 1;
// Records go into blocks of this size (an id longer than a block gets a
// block of its own); a record's offset in its block takes kOffsetBits bits.
constexpr std::size_t kBlockBytes = std::size_t{1} << 16;
constexpr int kOffsetBits = 16;
constexpr std::size_t kRecordHead = sizeof(std::uint64_t) + sizeof(std::uint32_t);

std::uint64_t hash_of(std::string_view id) { return std::hash<std::string_view>{}(id); }

}  // namespace

Batch_Ids::Kept Batch_Ids::kept(std::uint64_t entry) const {
    const std::uint64_t place = (entry >> kTagBits) - 1;
    const char* record =
        blocks_[place >> kOffsetBits].get() + (place & ((std::uint64_t{1} << kOffsetBits) - 1));
    std::uint64_t row = 0;
    std::uint32_t length = 0;
    std::memcpy(&row, record, sizeof row);
    std::memcpy(&length, record + sizeof row, sizeof length);
    return {std::string_view(record + kRecordHead, length), static_cast<std::size_t>(row)};
}

std::uint64_t Batch_Ids::keep(std::string_view id, std::size_t row) {
    const std::size_t bytes = kRecordHead + id.size();
    if (blocks_.empty() || used_ + bytes > kBlockBytes) {
        blocks_.emplace_back(new char[bytes > kBlockBytes ? bytes : kBlockBytes]);
        used_ = 0;
    }
    char* record = blocks_.back().get() + used_;
    const std::uint64_t row64 = row;
    const auto length = static_cast<std::uint32_t>(id.size());
    std::memcpy(record, &row64, sizeof row64);
    std::memcpy(record + sizeof row64, &length, sizeof length);
    if (!id.empty()) std::memcpy(record + kRecordHead, id.data(), id.size());
    const std::uint64_t place = (std::uint64_t{blocks_.size() - 1} << kOffsetBits) | used_;
    used_ += bytes;
    return (place + 1) << kTagBits;
}

void Batch_Ids::grow() {
    std::vector<std::uint64_t> old(table_.empty() ? 1024 : 2 * table_.size(), 0);
    old.swap(table_);
    const std::size_t mask = table_.size() - 1;
    for (const std::uint64_t entry : old) {
        if (entry == 0) continue;
        std::size_t at = static_cast<std::size_t>(hash_of(kept(entry).id)) & mask;
        while (table_[at] != 0) at = (at + 1) & mask;
        table_[at] = entry;
    }
}

std::string Batch_Ids::add(const std::string& id, std::size_t row) {
    // At most three quarters full, so that a probe ends soon.
    if (4 * (count_ + 1) > 3 * table_.size()) grow();
    const std::uint64_t hash = hash_of(id);
    const std::size_t mask = table_.size() - 1;
    for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
        const std::uint64_t entry = table_[at];
        if (entry == 0) {
            table_[at] = keep(id, row) | (hash >> (64 - kTagBits));
            ++count_;
            return "";
        }
        if ((entry & kTagMask) != hash >> (64 - kTagBits)) continue;
        const Kept first = kept(entry);
        if (first.id != id) continue;
        return "the id \"" + visible(id) + "\" is also row " + std::to_string(first.row) +
               "'s (give each client its own id)";
    }
}

}  // namespace kelvra_client
