// Hostile data files: every truncation and every single-bit flip of a small
// valid file, other keys, and oversized or overflowing length fields. Each
// file loads or is refused as the store's rules say (a file whose parse
// yields no record leaves the current store; one with a record replaces
// it), lookups find exactly what the file holds, and a whole fitting on
// whatever was loaded runs without a fault.
#include <gtest/gtest.h>
#include <tarvik/tarvik.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "clients.h"
#include "data_file_reader.h"
#include "data_file_writer.h"
#include "levels/level_list.h"
#include "snapshot.h"
#include "store/blowfish.h"
#include "store/named_tables.h"
#include "support/data_file.h"

namespace kelvra_reliability {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One parsed record. The name keeps its full length, zero bytes included, because a damaged file
// can hold arbitrary bytes there.
struct Record {
    std::string name;
    Bytes value;
};

// Reads four bytes, lowest first, so 0D 00 00 00 gives 13. It checks no bounds: the caller must
// know that at + 4 bytes exist. Widening each byte before the shift keeps a top byte of 0x80 or
// more out of the sign bit of an int.
std::uint32_t u32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The inverse of u32: the low byte goes first, whatever the byte order of the machine.
void put_u32(Bytes* b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// What the file holds, read independently of the store: decipher the
// zero-padded bytes, then read records while their lengths fit the buffer.
std::vector<Record> expected_records(Bytes bytes) {
    // An empty file has no total field to read, so it must be turned away before u32 below.
    if (bytes.empty()) return {};
    // Rounds up to whole 8-byte cipher blocks: 13 bytes become 16. Any non-empty file then has at
    // least 8 bytes, which makes reading the total at offset 0 valid.
    bytes.resize((bytes.size() + 7) / 8 * 8, 0);
    kelvra::Blowfish_Context ctx;
    const std::string key = kelvra_test::data_key();
    kelvra::blowfish_init(&ctx, reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    kelvra::blowfish_decipher_le(&ctx, bytes.data(), bytes.size());
    std::vector<Record> out;
    // Offsets and lengths are 64-bit, so adding a length field of up to 0xFFFFFFFF to an offset
    // cannot wrap.
    const std::uint64_t size = bytes.size();
    const std::uint64_t total = u32(bytes, 0);
    // The total counts its own four bytes, so 4 or less leaves no room for a record.
    if (total <= 4) return out;
    std::uint64_t at = 4;
    while (true) {
        // Each check compares against the bytes that remain. The offset never passes size, so the
        // subtraction cannot go below zero, and this test makes the further "- 4" valid in the
        // next one.
        if (size - at < 4) break;
        const std::uint64_t n = u32(bytes, at);
        if (n > size - at - 4) break;
        const std::uint64_t name_at = at + 4;
        at = name_at + n;
        if (size - at < 4) break;
        const std::uint64_t v = u32(bytes, at);
        if (v > size - at - 4) break;
        out.push_back(Record{std::string(bytes.begin() + name_at, bytes.begin() + name_at + n),
                             Bytes(bytes.begin() + at + 4, bytes.begin() + at + 4 + v)});
        at += 4 + v;
        // The total is tested only after a record has been taken, and it never bounds that record.
        // A total of 5 therefore still yields the first record, while a total beyond the buffer
        // leaves the length checks to end the loop.
        if (at >= total) break;
    }
    return out;
}

// The one table in the sentinel store. Finding it after a load attempt means the attempted file
// was refused; not finding it means the store was replaced.
const char* const kSentinel = "HOSTILE_SENTINEL";

// The valid file is built once for the suite, while the two folders are made anew for each test.
// Most tests derive damaged bytes from that file and pass them to load_and_check, which compares
// the store with expected_records.
class Hostile : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // A small valid file: eight shipped tables, three elements each.
        std::vector<kelvra_pack::Record> shipped;
        std::string error;
        ASSERT_TRUE(kelvra_pack::read_data_file(KELVRA_BINARY_DIR "/share/kelvra/kelvra.dat",
                                                kelvra_test::data_key(), &shipped, &error))
            << error;
        // The small file follows the order of this list, not that of the shipped file. Elements
        // take 16 bytes, so 48 bytes keep the first three, and a shorter value is kept whole.
        for (const char* name :
             {"LTASS_Adult_Conversation", "RE_TO_SPL_ER3", "HA1_to_HA2", "TDH_IEC318",
              "Tarvik5_Matrix_HL_RESPL", "FOAMTIP_Constant", "BTE_MLE", "Venting_Correction_2mm"}) {
            for (const auto& r : shipped) {
                if (r.name != name) continue;
                Bytes value(r.value.begin(),
                            r.value.begin() + std::min<std::size_t>(48, r.value.size()));
                small_records().push_back(kelvra_pack::Record{r.name, value});
            }
        }
        // A name that the shipped data lacks is skipped silently by the loop, so the count has to
        // be checked here.
        ASSERT_EQ(small_records().size(), 8u);
        small_file() = kelvra_pack::build_data_file(small_records(), kelvra_test::data_key());
    }
    static void TearDownTestSuite() {
        std::printf("[ hostile  ] %ld files tried: %ld replaced the store, %ld left it\n", files_,
                    replaced_, kept_);
        kelvra_test::unload_store();
    }

    static std::vector<kelvra_pack::Record>& small_records() {
        static std::vector<kelvra_pack::Record> r;
        return r;
    }
    static Bytes& small_file() {
        static Bytes b;
        return b;
    }

    // Loads the sentinel store, then `bytes`; checks the rules and the
    // lookups, and runs a fitting on what is current when `fit` is set.
    void load_and_check(const Bytes& bytes, const std::string& what, bool fit = true) {
        SCOPED_TRACE(what);
        // Loading the sentinel first gives every file the same starting store, whatever the
        // previous one left behind.
        ASSERT_TRUE(Tarvik::Kelvra::set_tarvik_path(sentinel_.path().c_str()));
        hostile_.write_bytes(bytes);
        // True means only that some data is current, so it is expected for a refused file as well.
        // The sentinel lookup below tells the two outcomes apart.
        EXPECT_TRUE(Tarvik::Kelvra::set_tarvik_path(hostile_.path().c_str()));
        ++files_;
        const std::vector<Record> records = expected_records(bytes);
        kelvra::Level_List_Ptr sentinel(kelvra::find_named_table(kSentinel));
        ++(records.empty() ? kept_ : replaced_);
        if (records.empty()) {
            EXPECT_NE(sentinel, nullptr) << "a file without records replaced the store";
        } else {
            EXPECT_EQ(sentinel, nullptr) << "a file with records did not replace the store";
            for (std::size_t i = 0; i < records.size(); ++i) {
                const Record& r = records[i];
                // The lookup takes a C string, which would end at the zero byte and ask for a
                // different name.
                if (r.name.find('\0') != std::string::npos) continue;
                bool first = true;
                // When a name occurs more than once, only its first record is compared, since that
                // is the one a lookup must return.
                for (std::size_t j = 0; j < i; ++j) first = first && records[j].name != r.name;
                if (!first) continue;
                kelvra::Level_List_Ptr found(kelvra::find_named_table(r.name.c_str()));
                // The expected list comes from the library's own conversion of the raw value, so
                // odd lengths, such as 31 bytes, are treated alike on both sides. What is tested
                // is that the store kept and found the right bytes.
                kelvra::Level_List_Ptr want(
                    kelvra::level_list_from_elements(r.value.data(), r.value.size()));
                ASSERT_NE(found, nullptr) << r.name;
                // The counts must agree before the loop, which indexes both lists by the count of
                // one of them.
                ASSERT_EQ(kelvra::level_list_count(found.get()),
                          kelvra::level_list_count(want.get()));
                for (std::uint32_t e = 0; e < found->count; ++e) {
                    EXPECT_EQ(found->elements[e].frequency, want->elements[e].frequency);
                    // Levels are compared bit by bit: damaged bytes can form a NaN, which is
                    // unequal even to itself.
                    EXPECT_EQ(std::memcmp(&found->elements[e].level, &want->elements[e].level,
                                          sizeof(double)),
                              0);
                }
            }
        }
        // Tables of the valid file that this one lacks are not found.
        for (const auto& r : small_records()) {
            bool held = false;
            for (const Record& x : records) held = held || x.name == r.name;
            if (!held && !records.empty()) {
                EXPECT_EQ(kelvra::Level_List_Ptr(kelvra::find_named_table(r.name.c_str())),
                          nullptr);
            }
        }
        if (!fit) return;
        const Snapshot reports = fit_on_current_store();
        if (records.empty()) {  // the sentinel store holds no real table
            for (const Snap& x : reports) EXPECT_TRUE(x.elements.empty()) << x.label;
        }
    }

    // A whole fitting: nothing may throw, and every output stays well formed.
    // Returns every report.
    Snapshot fit_on_current_store() {
        // The signal, the venting correction and the client are locals here, and the call holds
        // bare pointers to the first two, so they must stay alive until run returns.
        Tarvik::Kelvra k(600);
        Client client(0);
        client.define(k);
        Tarvik::Input_Signal speech(600, Tarvik::Conversation, Tarvik::SPEECH);
        Tarvik::Venting_Correction vent(Tarvik::Venting_Correction::VENT_2MM);
        Targets_Call call;
        call.signal = &speech;
        call.venting = &vent;
        call.format = Tarvik::FORMAT_COUPLER_SPL;
        Tarvik::DataContainer targets;
        EXPECT_NO_THROW(call.run(k, &targets));
        Snapshot s;
        // The reports are taken after the targets call, so they show the object as that call left
        // it. The snapshot is declared outside the macro to outlive its block.
        EXPECT_NO_THROW(s = fitting_reports(k));
        EXPECT_TRUE(well_formed(targets));
        for (const Snap& x : s) {
            // Frequencies must rise strictly, which also rules out duplicates. Starting at 1 lets
            // empty and single-element reports pass.
            for (std::size_t i = 1; i < x.elements.size(); ++i) {
                EXPECT_LT(x.elements[i - 1].first, x.elements[i].first) << x.label;
            }
        }
        // The targets join the snapshot, so comparing two fittings covers them as well as the
        // reports.
        s.push_back(snap("targets", targets));
        return s;
    }

    // Static because each test gets its own fixture object, while the summary counts files over
    // the whole suite. A test that needs its own share takes the difference from the values at its
    // start.
    static long files_, kept_, replaced_;
    kelvra_test::TempDataFolder sentinel_{{{kSentinel, {{1000, 1.0}}}}};
    kelvra_test::TempDataFolder hostile_;
};

long Hostile::files_ = 0, Hostile::kept_ = 0, Hostile::replaced_ = 0;

TEST_F(Hostile, TheValidFileLoadsWhole) {
    load_and_check(small_file(), "valid");
    // load_and_check would also accept a file with no records as a proper refusal, so the count is
    // pinned separately.
    EXPECT_EQ(expected_records(small_file()).size(), 8u);
}

TEST_F(Hostile, EveryTruncation) {
    const Bytes& full = small_file();
    const long kept = kept_, replaced = replaced_;
    for (std::size_t n = 0; n < full.size(); ++n) {
        load_and_check(Bytes(full.begin(), full.begin() + n), "cut to " + std::to_string(n));
        // A failed ASSERT inside load_and_check returns only from that helper. Without this test
        // the loop would go on and repeat the failure for each remaining length.
        if (HasFailure()) return;
    }
    // Cuts inside the first record leave the store; later ones replace it.
    EXPECT_GT(kept_ - kept, 0);
    EXPECT_GT(replaced_ - replaced, 0);
}

TEST_F(Hostile, EverySingleBitFlip) {
    const Bytes& full = small_file();
    for (std::size_t bit = 0; bit < full.size() * 8; ++bit) {
        Bytes bytes = full;
        // Bit 13, for example, is byte 1 with mask 0x20. Since the bytes are enciphered, one
        // flipped bit changes at least its whole 8-byte block once deciphered, so a length field
        // there can take an arbitrary value.
        bytes[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        // The lookups are checked for every flip, the fitting only for the lowest bit of each
        // byte.
        load_and_check(bytes, "bit " + std::to_string(bit), bit % 8 == 0);
        if (HasFailure()) return;
    }
}

// The small file as kelvra-pack writes it, digest first, followed by 16 bytes
// that nothing reads. A flip in the packed part must be refused (the store
// before it stays current); a flip in the bytes after it must give exactly
// the lookups and reports of the unflipped file.
TEST_F(Hostile, EverySingleBitFlipOfAPackedFileIsRefusedOrChangesNothing) {
    Bytes file = kelvra_pack::build_data_file(kelvra_pack::with_digest(small_records()),
                                              kelvra_test::data_key());
    // Taken before the extra bytes are added: this boundary separates flips that must be refused
    // from those that must change nothing.
    const std::size_t packed = file.size();
    file.insert(file.end(), 16, 0xA5);

    auto lookups = [] {
        Snapshot s;
        for (const auto& r : small_records()) {
            kelvra::Level_List_Ptr list(kelvra::find_named_table(r.name.c_str()));
            Snap x;
            x.label = r.name;
            // The unit serves as a found flag: 0 for a table that exists, -1 for a missing one.
            // Without it a missing table and an empty one would compare equal.
            x.unit = list ? 0 : -1;
            for (std::uint32_t i = 0; list && i < list->count; ++i)
                x.elements.emplace_back(list->elements[i].frequency, list->elements[i].level);
            s.push_back(x);
        }
        return s;
    };
    ASSERT_TRUE(Tarvik::Kelvra::set_tarvik_path(sentinel_.path().c_str()));
    hostile_.write_bytes(file);
    ASSERT_TRUE(Tarvik::Kelvra::set_tarvik_path(hostile_.path().c_str()));
    // Shows that the packed file really replaced the sentinel store, so the reference lookups
    // below come from it.
    ASSERT_EQ(kelvra::Level_List_Ptr(kelvra::find_named_table(kSentinel)), nullptr);
    const Snapshot original_tables = lookups();
    for (std::size_t i = 0; i < small_records().size(); ++i) {
        const auto& value = small_records()[i].value;
        // A 48-byte value must give 48 / 16 = 3 elements. Empty reference tables would make the
        // later comparisons prove nothing.
        ASSERT_EQ(original_tables[i].elements.size(), value.size() / 16) << small_records()[i].name;
    }
    const Snapshot original_reports = fit_on_current_store();

    long refused = 0, unchanged = 0;
    ASSERT_TRUE(Tarvik::Kelvra::set_tarvik_path(sentinel_.path().c_str()));
    for (std::size_t bit = 0; bit < file.size() * 8; ++bit) {
        SCOPED_TRACE("bit " + std::to_string(bit));
        Bytes bytes = file;
        bytes[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        // The sentinel store is current before each flip (a refusal keeps it).
        hostile_.write_bytes(bytes);
        ASSERT_TRUE(Tarvik::Kelvra::set_tarvik_path(hostile_.path().c_str()));
        if (kelvra::Level_List_Ptr(kelvra::find_named_table(kSentinel)) != nullptr) {
            ++refused;
            ASSERT_LT(bit / 8, packed) << "a flip after the records was refused";
            // A refusal must be complete: none of the file's tables may be reachable beside the
            // sentinel.
            for (const Snap& x : lookups()) ASSERT_EQ(x.unit, -1) << x.label;
            continue;
        }
        ++unchanged;
        const Snapshot tables = lookups();
        ASSERT_TRUE(same(tables, original_tables)) << differences(tables, original_tables);
        const Snapshot reports = fit_on_current_store();
        ASSERT_TRUE(same(reports, original_reports)) << differences(reports, original_reports);
        // Puts the sentinel back after an accepted flip. Otherwise a refusal in the next round
        // would leave this file current and be counted as unchanged.
        ASSERT_TRUE(Tarvik::Kelvra::set_tarvik_path(sentinel_.path().c_str()));
    }
    std::printf("[ hostile  ] %zu bit flips of a packed file: %ld refused, %ld changed nothing\n",
                file.size() * 8, refused, unchanged);
    // The two counts together cover every flip: all bits of the packed part are refused, and the
    // 16 * 8 = 128 bits after it are accepted.
    EXPECT_EQ(refused, static_cast<long>(packed * 8));
    EXPECT_EQ(unchanged, 16 * 8);
}

TEST_F(Hostile, OtherKeys) {
    // The lengths run from one byte to 57, one past the 56 bytes (448 bits) that Blowfish allows.
    // Such a file normally deciphers to noise under the data key, and expected_records decides
    // whether that noise holds a record.
    const std::vector<std::string> keys = {"Kv7-Tablez", "WRONG-KEY!", "k", std::string(56, 'x'),
                                           std::string(57, 'y')};
    for (const std::string& key : keys) {
        load_and_check(kelvra_pack::build_data_file(small_records(), key), "key " + key);
    }
}

TEST_F(Hostile, ShippedFileTruncations) {
    std::vector<kelvra_pack::Record> shipped;
    std::string error;
    ASSERT_TRUE(kelvra_pack::read_data_file(KELVRA_BINARY_DIR "/share/kelvra/kelvra.dat",
                                            kelvra_test::data_key(), &shipped, &error));
    const Bytes full = kelvra_pack::build_data_file(shipped, kelvra_test::data_key());
    // The step is odd, so the cuts (1, 62, 123 and so on) reach every position within an 8-byte
    // block. As 61 leaves remainder 1 when divided by 3, every third cut also runs the fitting.
    for (std::size_t n = 1; n < full.size(); n += 61) {
        load_and_check(Bytes(full.begin(), full.begin() + n), "shipped cut to " + std::to_string(n),
                       n % 3 == 1);
        if (HasFailure()) return;
    }
}

// Plaintexts with hostile total and length fields, enciphered with the key.
TEST_F(Hostile, OversizedLengthFields) {
    const Bytes value = kelvra_pack::level_table_value({{500, 10}, {1000, 20}});
    // The length fields are passed apart from the name and the bytes, so one field can be false
    // while everything around it stays well formed.
    auto record = [&](Bytes* p, std::uint32_t n, const std::string& name, std::uint32_t v,
                      const Bytes& bytes) {
        put_u32(p, n);
        p->insert(p->end(), name.begin(), name.end());
        put_u32(p, v);
        p->insert(p->end(), bytes.begin(), bytes.end());
    };
    struct Case {
        const char* what;
        std::uint32_t total, n, v;
        std::size_t records;  // whole records before the hostile one
    };
    // All names used in this test are exactly 13 characters long, so this length is true wherever
    // a case does not replace it.
    const std::uint32_t name_length = 13, value_length = static_cast<std::uint32_t>(value.size());
    // Totals of 0 and 4 give no record and keep the sentinel, while 5 gives one, since the first
    // record ends at offset 57. The lengths near the top would wrap in 32-bit sums. A value length
    // of 33 still fits, because the 163 bytes of plaintext are padded to 168.
    const Case cases[] = {
        {"total all ones", 0xFFFFFFFFu, name_length, value_length, 2},
        {"total zero", 0, name_length, value_length, 2},
        {"total four", 4, name_length, value_length, 2},
        {"total five", 5, name_length, value_length, 2},
        {"name length all ones", 0xFFFFFFFFu, 0xFFFFFFFFu, value_length, 2},
        {"name length near the top", 0xFFFFFFFFu, 0xFFFFFFFCu, value_length, 2},
        {"name length 2^31", 0xFFFFFFFFu, 0x80000000u, value_length, 2},
        {"value length all ones", 0xFFFFFFFFu, name_length, 0xFFFFFFFFu, 2},
        {"value length near the top", 0xFFFFFFFFu, name_length, 0xFFFFFFF8u, 2},
        {"value length one too many", 0xFFFFFFFFu, name_length, value_length + 1, 2},
        {"value length one short", 0xFFFFFFFFu, name_length, value_length - 1, 2},
    };
    for (const Case& c : cases) {
        Bytes plain;
        put_u32(&plain, 0);
        for (int i = 0; i < 2; ++i)
            record(&plain, name_length, "GOOD_RECORD_" + std::to_string(i), value_length, value);
        record(&plain, c.n, "HOSTILE_RECRD", c.v, value);
        const std::uint32_t total = c.total;
        // Overwrites the zero placeholder with the case's total, low byte first, as u32 reads it.
        for (int i = 0; i < 4; ++i) plain[i] = static_cast<std::uint8_t>(total >> (8 * i));
        load_and_check(kelvra_pack::encipher_data(plain, kelvra_test::data_key()), c.what);
        if (HasFailure()) return;
    }
    // Twenty-five records and then a value claiming the whole address space.
    Bytes plain;
    put_u32(&plain, 0xFFFFFFFFu);
    for (int i = 0; i < 25; ++i) {
        // Thirteen characters and the terminating zero.
        char name[14];
        std::snprintf(name, sizeof name, "GROWTH_%06d", i);
        record(&plain, name_length, name, value_length, value);
    }
    record(&plain, name_length, "HOSTILE_RECRD", 0xFFFFFFFFu, value);
    load_and_check(kelvra_pack::encipher_data(plain, kelvra_test::data_key()), "growth");
    // The false length costs only its own record; the 25 before it must all survive. The number is
    // pinned here because load_and_check would agree with any count.
    EXPECT_EQ(expected_records(kelvra_pack::encipher_data(plain, kelvra_test::data_key())).size(),
              25u);
}

TEST_F(Hostile, FilesThatCannotBeRead) {
    ASSERT_TRUE(Tarvik::Kelvra::set_tarvik_path(sentinel_.path().c_str()));
    hostile_.write_bytes({});
    // Each true result up to the unload below rests on the sentinel store, not on the path given.
    EXPECT_TRUE(Tarvik::Kelvra::set_tarvik_path(hostile_.path().c_str()));  // empty: kept
    kelvra_test::TempDataFolder folder;
    const std::string dir = folder.path() + "/kelvra.dat";  // a folder in the file's place
    ASSERT_TRUE(std::filesystem::create_directory(dir));
    EXPECT_TRUE(Tarvik::Kelvra::set_tarvik_path(folder.path().c_str()));
    EXPECT_TRUE(Tarvik::Kelvra::set_tarvik_path(std::string(5000, 'a').c_str()));
    EXPECT_TRUE(Tarvik::Kelvra::set_tarvik_path(nullptr));
    EXPECT_NE(kelvra::Level_List_Ptr(kelvra::find_named_table(kSentinel)), nullptr);
    std::filesystem::remove(dir);

    kelvra_test::unload_store();
    // The same call as before the unload, apart from the removed folder entry, now gives false,
    // because there is no earlier store to remain current.
    EXPECT_FALSE(Tarvik::Kelvra::set_tarvik_path(folder.path().c_str()));
    // No store at all: every table is missing, so every report is empty.
    for (const Snap& x : fit_on_current_store()) EXPECT_TRUE(x.elements.empty()) << x.label;
}

}  // namespace
}  // namespace kelvra_reliability
