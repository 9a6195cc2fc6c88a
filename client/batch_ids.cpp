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

std::uint64_t hash_of(std::string_view id) { return std::hash<std::string_view>{}(id); }

// A record's row and length are written seven bits to a byte, the last byte
// of a number below 0x80 (a row below 2^21 and an id below 128 bytes take
// three bytes and one).
constexpr std::size_t kNumberBytes = 10;

char* write_number(char* out, std::uint64_t n) {
    for (; n >= 0x80; n >>= 7) *out++ = static_cast<char>((n & 0x7F) | 0x80);
    *out++ = static_cast<char>(n);
    return out;
}

std::uint64_t read_number(const char*& in) {
    std::uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*in++);
        n |= std::uint64_t{byte & 0x7Fu} << shift;
        if (byte < 0x80) return n;
    }
}

}  // namespace

Batch_Ids::Kept Batch_Ids::kept(std::uint64_t entry) const {
    const std::uint64_t place = (entry >> kTagBits) - 1;
    const char* record =
        blocks_[place >> kOffsetBits].get() + (place & ((std::uint64_t{1} << kOffsetBits) - 1));
    const std::uint64_t row = read_number(record);
    const std::uint64_t length = read_number(record);
    return {std::string_view(record, static_cast<std::size_t>(length)),
            static_cast<std::size_t>(row)};
}

std::uint64_t Batch_Ids::keep(std::string_view id, std::size_t row) {
    char head[2 * kNumberBytes];
    char* end = write_number(head, row);
    end = write_number(end, id.size());
    const auto head_bytes = static_cast<std::size_t>(end - head);
    const std::size_t bytes = head_bytes + id.size();
    if (blocks_.empty() || used_ + bytes > kBlockBytes) {
        blocks_.emplace_back(new char[bytes > kBlockBytes ? bytes : kBlockBytes]);
        used_ = 0;
    }
    char* record = blocks_.back().get() + used_;
    std::memcpy(record, head, head_bytes);
    if (!id.empty()) std::memcpy(record + head_bytes, id.data(), id.size());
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
