// Interprets the input as a sequence of calls on a small pool of public
// objects (containers, signals, vents, channel arrays, fitting objects),
// with arbitrary ages, enumeration values, frequencies and levels (NaN,
// infinities, both no-level values), repeated and out of order. The first
// byte picks the data: a small file, the shipped file, or none. Only
// Exception::io may leave a call; the sanitizers catch the rest.
#include <fuzzer/FuzzedDataProvider.h>
#include <tarvik/tarvik.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "data_file_reader.h"
#include "data_file_writer.h"
#include "store/data_location.h"

namespace {

using namespace Tarvik;

// Runs pseudo-random call sequences against one pool of live library objects, so that a call meets
// whatever state earlier calls left behind. One-time start-up writes the reduced data file. Each
// input then selects its data, builds a fresh pool and lets run() draw an operation and its
// arguments from the remaining bytes until none are left. After every operation, including one
// that threw, the whole pool is checked for order; report operations also check their output
// levels. The pool lasts for one input, but the loaded data is process-wide, so g_loaded must
// follow each switch.
const char* const kShipped = KELVRA_BINARY_DIR "/share/kelvra";
std::string g_small;  // folder of the small data file
int g_loaded = -1;    // which data is current: 0 small, 1 shipped, 2 none

// The shipped tables at five frequencies, written once to a temporary folder.
void make_small_file() {
    // Start-up aborts if the shipped file can't be read, since neither the small file nor the
    // shipped choice would work without it. The same build key reads the shipped file and writes
    // the small one.
    std::vector<kelvra_pack::Record> records;
    std::string error;
    if (!kelvra_pack::read_data_file(std::string(kShipped) + "/kelvra.dat",
                                     kelvra_pack::build_key(), &records, &error)) {
        std::fprintf(stderr, "api_calls: %s\n", error.c_str());
        std::abort();
    }
    for (auto& r : records) {
        std::vector<std::pair<std::uint16_t, double>> kept;
        for (const auto& row : kelvra_pack::level_table_rows(r.value)) {
            const unsigned f = row.first;
            // Rows at 250, 500, 1000, 2000 and 4000 stay in their original order; a row at 750,
            // for example, is dropped. The record itself stays even when no row is left, so the
            // small file has as many records as the shipped one.
            if (f == 250 || f == 500 || f == 1000 || f == 2000 || f == 4000) kept.push_back(row);
        }
        r.value = kelvra_pack::level_table_value(kept);
    }
    // mkdtemp overwrites the six X characters in place, so this has to be a writable array and not
    // a pointer to a literal.
    char folder[] = "/tmp/kelvra_api_calls_XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    g_small = folder;
    // The file goes first because remove() fails on a folder that isn't empty. The handler is
    // registered after g_small was constructed, so at exit it runs before that string is
    // destroyed.
    std::atexit([] {
        std::remove((g_small + "/kelvra.dat").c_str());
        std::remove(g_small.c_str());
    });
    if (!kelvra_pack::write_file(g_small + "/kelvra.dat",
                                 kelvra_pack::build_data_file(records, kelvra_pack::build_key()),
                                 &error)) {
        std::abort();
    }
}

// Switches the process-wide data only when the choice differs from the current one, which avoids
// loading a file again for every input. g_loaded starts at -1, so the first call always switches.
// It is updated last, after the switch has succeeded; a folder that fails to load aborts the run.
void use_data(int which) {
    if (which == g_loaded) return;
    if (which == 2) {
        kelvra::store_release_current();
    } else if (!Kelvra::set_tarvik_path(which == 0 ? g_small.c_str() : kShipped)) {
        std::abort();
    }
    g_loaded = which;
}

// Holds the object pool and turns input bytes into calls on it. Every slot holds an object from
// the constructor onwards, and the helpers dereference slots without a null check, so an operation
// may replace a slot's object but must never leave the slot empty.
class Calls {
  public:
    explicit Calls(FuzzedDataProvider& in) : in_(in) {
        for (auto& c : containers_) c = std::make_unique<DataContainer>();
        for (auto& s : signals_) s = std::make_unique<Input_Signal>(600, Conversation, SPEECH);
        for (auto& v : vents_) v = std::make_unique<Venting_Correction>();
        for (auto& k : fittings_) k = std::make_unique<Kelvra>(600);
    }

    // An operation number takes a byte, so the loop ends. Once the input runs out, the provider
    // returns the lowest value of each range: a last byte of 20 gives 20 % 20 = 0, an insert into
    // containers_[0] with frequency 0 and a NaN level. An exception other than Exception::io
    // passes through here and stops the fuzzer.
    void run() {
        while (in_.remaining_bytes() > 0) {
            const int op = in_.ConsumeIntegralInRange<int>(0, 19);
            try {
                call(op);
            } catch (const Exception::io&) {
                // The one exception the library may raise.
            }
            // Outside the try block, so a call that threw must leave the containers in order too.
            check_pool();
        }
    }

  private:
    // Favours small values, where the named enumeration values and plausible channel counts are
    // likely to lie: a quarter of the draws fall in -2 to 10, a quarter in 0 to 100, and half
    // anywhere in int, negative values included.
    int any_int() {
        switch (in_.ConsumeIntegralInRange<int>(0, 3)) {
            case 0:
                return in_.ConsumeIntegralInRange<int>(-2, 10);
            case 1:
                return in_.ConsumeIntegralInRange<int>(0, 100);
            default:
                return in_.ConsumeIntegral<int>();
        }
    }
    unsigned short frequency() {
        static const unsigned short common[] = {0,    125,  200,  250,  500,  750,  1000, 1500,
                                                2000, 3000, 4000, 6000, 8000, 8001, 65535};
        // The upper index has to match the table, which has 15 entries, so 0 to 14. A change to
        // the list needs a change here.
        if (in_.ConsumeBool()) return common[in_.ConsumeIntegralInRange<int>(0, 14)];
        return in_.ConsumeIntegral<unsigned short>();
    }
    double level() {
        switch (in_.ConsumeIntegralInRange<int>(0, 7)) {
            case 0:
                return std::numeric_limits<double>::quiet_NaN();
            case 1:
                return std::numeric_limits<double>::infinity();
            case 2:
                return -std::numeric_limits<double>::infinity();
            case 3:
                return CONTAINER_NO_LEVEL;
            case 4:
                return -999.989990234375;  // the engine's no-level value
            case 5:
                return in_.ConsumeFloatingPoint<double>();
            // Draws 6 and 7 both land here, so about a quarter of the levels are whole numbers
            // from -20 to 140.
            default:
                return in_.ConsumeIntegralInRange<int>(-20, 140);
        }
    }
    unsigned short age() {
        return in_.ConsumeBool() ? in_.ConsumeIntegral<unsigned short>()
                                 : static_cast<unsigned short>(in_.ConsumeIntegralInRange(0, 800));
    }
    // Nothing is sorted or made unique here, so constructors receive frequencies out of order and
    // repeated, while check_pool() still expects a sorted container afterwards. With a count of 0,
    // data() may be a null pointer. The braces fix the order of the draws: frequency first, then
    // level.
    std::vector<element> elements() {
        std::vector<element> e(in_.ConsumeIntegralInRange<std::size_t>(0, 40));
        for (element& x : e) x = element{frequency(), level()};
        return e;
    }

    // Any container of the pool, seen as a DataContainer, or none.
    DataContainer* container() {
        // 0 to 3 pick a plain container, 4 and 5 a signal, 6 and 7 a vent, 8 and 9 null. A draw of
        // 5, for example, gives signals_[1], and about one pick in five is null.
        const int i = in_.ConsumeIntegralInRange<int>(0, 9);
        if (i < 4) return containers_[i].get();
        if (i < 6) return signals_[i - 4].get();
        if (i < 8) return vents_[i - 6].get();
        return nullptr;
    }
    // For calls that need an object: a null pick falls back to containers_[0], which therefore
    // comes up for draws 0, 8 and 9.
    DataContainer& some_container() {
        DataContainer* c = container();
        return c != nullptr ? *c : *containers_[0];
    }
    // These four never return null. Where a null argument is wanted, as in targets(), the caller
    // decides that with a draw of its own.
    Input_Signal& signal() { return *signals_[in_.ConsumeIntegralInRange<int>(0, 1)]; }
    Venting_Correction& vent() { return *vents_[in_.ConsumeIntegralInRange<int>(0, 1)]; }
    Channel_Array& channels() { return channels_[in_.ConsumeIntegralInRange<int>(0, 1)]; }
    Kelvra& fitting() { return *fittings_[in_.ConsumeIntegralInRange<int>(0, 1)]; }

    void call(int op) {
        switch (op) {
            case 0:
                some_container().insert(frequency(), level());
                break;
            case 1:
                some_container().erase(frequency());
                break;
            case 2:
                some_container().clear();
                break;
            case 3:
                some_container().set_unit(static_cast<DataContainer::Units>(any_int()));
                break;
            // Both picks may be the same object, which makes this a self-assignment, or objects of
            // different classes. The second branch assigns through the base class Container, so it
            // uses that class's own operator and not DataContainer's.
            case 4: {
                DataContainer& a = some_container();
                DataContainer& b = some_container();
                if (in_.ConsumeBool()) {
                    a = b;
                } else {
                    static_cast<Container&>(a) = static_cast<const Container&>(b);
                }
                break;
            }
            case 5: {
                const std::vector<element> e = elements();
                // The new object is complete before the old one is released, so a constructor that
                // throws leaves the previous object in the slot. The other operations that replace
                // a slot rely on the same order.
                auto& slot = containers_[in_.ConsumeIntegralInRange<int>(0, 3)];
                if (in_.ConsumeBool()) {
                    slot = std::make_unique<DataContainer>(
                        e.data(), static_cast<int>(e.size()),
                        static_cast<DataContainer::Units>(any_int()));
                } else {
                    slot = std::make_unique<DataContainer>(level(), DataContainer::HL);
                }
                break;
            }
            case 6:
                query(some_container());
                break;
            case 7:
                make_signal();
                break;
            case 8:
                use_signal();
                break;
            case 9: {
                const auto size = static_cast<Venting_Correction::STD_Venting_Size>(any_int());
                auto& slot = vents_[in_.ConsumeIntegralInRange<int>(0, 1)];
                if (in_.ConsumeBool()) {
                    const std::vector<element> e = elements();
                    slot = std::make_unique<Venting_Correction>(e.data(),
                                                                static_cast<int>(e.size()), size);
                } else {
                    slot = std::make_unique<Venting_Correction>(size);
                }
                break;
            }
            case 10: {
                Venting_Correction& v = vent();
                if (in_.ConsumeBool()) {
                    v.set_vent_size(static_cast<Venting_Correction::STD_Venting_Size>(any_int()));
                } else {
                    // The caller owns what copy() returns, so the unique_ptr frees it. The target
                    // is drawn separately and may be the vent that was copied.
                    std::unique_ptr<Venting_Correction> copy(v.copy());
                    if (copy) vent() = *copy;
                }
                break;
            }
            case 11:
                use_channels();
                break;
            case 12: {
                auto& slot = fittings_[in_.ConsumeIntegralInRange<int>(0, 1)];
                // Either the fitting object is replaced, losing everything defined on it, or the
                // existing one gets a new age on top of whatever earlier calls defined.
                if (in_.ConsumeBool()) {
                    slot = std::make_unique<Kelvra>(age());
                } else {
                    slot->set_age(age());
                }
                break;
            }
            case 13: {
                Kelvra& k = fitting();
                // Drawn in separate statements because the order in which call arguments are
                // evaluated is unspecified. This way the same input gives the same call with any
                // compiler. The three containers may be null or the same object.
                const auto transducer = static_cast<Transducer_Type>(any_int());
                const DataContainer* a = container();
                const DataContainer* b = container();
                k.define_assessment(transducer, a, b, container());
                break;
            }
            case 14: {
                Kelvra& k = fitting();
                const auto type = static_cast<Acoustic_Transform_Type>(any_int());
                const DataContainer* values = container();
                k.define_transform(type, values,
                                   static_cast<Acoustic_Transform_Procedures>(any_int()));
                break;
            }
            case 15:
                targets();
                break;
            case 16:
                report();
                break;
            case 17:
                use_data(in_.ConsumeIntegralInRange<int>(0, 2));
                break;
            case 18: {
                const int pick = in_.ConsumeIntegralInRange<int>(0, 3);
                const char* path = pick == 0   ? nullptr
                                   : pick == 1 ? ""
                                   : pick == 2 ? "/nonexistent"
                                               : "/tmp";
                // g_loaded is deliberately left alone. If one of these paths did load data,
                // use_data() would believe the old choice was still current and skip the switch
                // back to it.
                Kelvra::set_tarvik_path(path);  // no file there: the current data stays
                break;
            }
            default: {
                // Reaches past both ends: elements() makes at most 40 entries, so -2 and 45 lie
                // outside such a container. The result is discarded; only an exception or a
                // sanitizer report matters.
                const int i = in_.ConsumeIntegralInRange<int>(-2, 45);
                (void)some_container()[i];
                break;
            }
        }
    }

    // Calls the read-only methods on one container and adds their results to sink_, so the calls
    // can't be optimised away. interpolate() gets two unrelated elements, whose frequencies may be
    // equal or in descending order.
    void query(const DataContainer& c) {
        element lower{}, upper{};
        const unsigned short f = frequency();
        c.get_surrounding_elements(f, lower, upper);
        sink_ += c.level(f) + c.overall_level() + c.has_level(f) + c.size() + c.empty();
        sink_ +=
            Container::interpolate(f, element{frequency(), level()}, element{frequency(), level()});
        sink_ += c.get_object() != nullptr;
        std::unique_ptr<DataContainer> copy(c.copy());
        if (copy) sink_ += copy->size();
    }

    void make_signal() {
        auto& slot = signals_[in_.ConsumeIntegralInRange<int>(0, 1)];
        // The two enumerations have no fixed type: any value of their range
        // (0 to 3, and 0 to 127) is a valid one, named or not.
        const auto type = static_cast<Verification_Signal>(in_.ConsumeIntegralInRange<int>(0, 3));
        const auto effort = static_cast<Signal_Level>(in_.ConsumeIntegralInRange<int>(0, 127));
        switch (in_.ConsumeIntegralInRange<int>(0, 4)) {
            case 0:
                slot = std::make_unique<Input_Signal>(type);
                break;
            case 1:
                slot = std::make_unique<Input_Signal>(age(), level(), type);
                break;
            case 2:
                slot = std::make_unique<Input_Signal>(age(), effort, type);
                break;
            case 3: {
                const std::vector<element> e = elements();
                slot = std::make_unique<Input_Signal>(e.data(), static_cast<int>(e.size()), type);
                break;
            }
            default:
                // The source may be the signal in this very slot. That works because the copy is
                // finished before the slot releases its old object.
                slot = std::make_unique<Input_Signal>(signal());
                break;
        }
    }

    void use_signal() {
        Input_Signal& s = signal();
        switch (in_.ConsumeIntegralInRange<int>(0, 6)) {
            case 0:
                s.real_ear_level(container());
                break;
            case 1:
                s.soundfield_level(container());
                break;
            case 2:
                sink_ += s.real_ear_level(frequency()) + s.soundfield_level(frequency());
                break;
            case 3:
                s = signal();
                break;
            case 4: {
                std::unique_ptr<Input_Signal> copy(s.copy());
                if (copy) signal() = *copy;
                break;
            }
            case 5:
                // The cast selects assignment from a DataContainer even when the object picked is
                // itself a signal, possibly s.
                s = static_cast<const DataContainer&>(some_container());
                break;
            default:
                sink_ += s.get_type() + (s.get_object() != nullptr);
                break;
        }
    }

    void use_channels() {
        Channel_Array& c = channels();
        switch (in_.ConsumeIntegralInRange<int>(0, 8)) {
            case 0:
                c.set_number_of_channels(any_int());
                break;
            case 1:
                c.add_cutoff_frequency(frequency());
                break;
            case 2:
                c.add_crossover_frequency(frequency());
                break;
            case 3:
                c.remove_cutoff_frequency(frequency());
                break;
            case 4:
                c.remove_channel(any_int());
                break;
            case 5:
                sink_ += c.get_channel(frequency());
                break;
            case 6:
                sink_ += c[any_int()] + c.size();
                break;
            case 7:
                channels_[in_.ConsumeIntegralInRange<int>(0, 1)] = Channel_Array(any_int());
                break;
            default: {
                // The independent copy stays valid when the array drawn as the target is c itself.
                Channel_Array copy(c);
                channels() = copy;
                break;
            }
        }
    }

    // Each pointer argument may be null independently of the others, and out may be the same
    // object as s, v, ct or et, so the report can be asked to write into one of its own inputs. If
    // the report throws, check_finite() is skipped, since control goes straight to run().
    void targets() {
        Kelvra& k = fitting();
        DataContainer* out = container();
        const Input_Signal* s = in_.ConsumeBool() ? &signal() : nullptr;
        const auto format = static_cast<Verification_Format>(any_int());
        const auto style = static_cast<Hearing_Aid_Style>(any_int());
        const auto program = static_cast<Program_Type>(any_int());
        const auto client = static_cast<Client_Type>(any_int());
        const auto binaural = static_cast<Binaural_Type>(any_int());
        const auto circuit = static_cast<Circuit_Type>(any_int());
        const Channel_Array* ch = in_.ConsumeBool() ? &channels() : nullptr;
        const Venting_Correction* v = in_.ConsumeBool() ? &vent() : nullptr;
        const DataContainer* ct = container();
        const DataContainer* et = container();
        // Comes after all the draws and directly before the report. If out is also an input, its
        // non-finite levels are gone from that input as well.
        scrub(out);
        k.report_Kelvra_targets(out, s, format, style, program, client, binaural, circuit, ch, v,
                                ct, et);
        check_finite(out);
    }

    // A report's output container holds only finite levels afterwards: the
    // caller's own non-finite levels are erased before the report, so any
    // left after it came from the report.
    static void scrub(DataContainer* c) {
        if (c == nullptr) return;
        // Goes from the last index down, so an erase moves only entries already visited. With
        // levels NaN, 50, infinity it erases index 2, keeps 1 and erases 0; counting upwards would
        // step over the entry that moves into a gap.
        for (int i = c->size() - 1; i >= 0; --i) {
            if (!std::isfinite((*c)[i].level)) c->erase((*c)[i].frequency);
        }
    }
    // The no-level value -999.989990234375 is finite, so scrub() keeps it and it passes here. NaN
    // and the infinities abort.
    static void check_finite(const DataContainer* c) {
        if (c == nullptr) return;
        for (int i = 0; i < c->size(); ++i) {
            if (!std::isfinite((*c)[i].level)) std::abort();
        }
    }

    // Wraps every report of report_into() in the same scrub and check, so a new case there needs
    // its own only for containers beyond a and b.
    void report() {
        DataContainer* a = container();
        DataContainer* b = container();
        scrub(a);
        scrub(b);
        report_into(a, b);
        check_finite(a);
        check_finite(b);
    }

    void report_into(DataContainer* a, DataContainer* b) {
        const Kelvra& k = fitting();
        const bool per_channel = in_.ConsumeBool();
        switch (in_.ConsumeIntegralInRange<int>(0, 22)) {
            case 0:
                k.report_2cc_threshold(a);
                break;
            case 1:
                k.report_2cc_ucl(a);
                break;
            case 2:
                k.report_adult_equivalent_hl(a);
                break;
            case 3:
                k.report_assessment_data(a, b);
                break;
            case 4:
                k.report_assessment_transform(a);
                break;
            case 5:
                k.report_bolt(a);
                break;
            case 6:
                k.report_compression_ratio(a);
                break;
            case 7:
                k.report_compression_threshold(a, per_channel);
                break;
            case 8:
                k.report_compression_threshold_output(a);
                break;
            case 9:
                k.report_expansion_threshold(a, per_channel);
                break;
            case 10:
                k.report_expansion_threshold_output(a);
                break;
            case 11: {
                // Seven more outputs that report() doesn't know about, so they are scrubbed and
                // checked here. They may be null, repeated, or the same as a or b.
                DataContainer* more[7];
                for (DataContainer*& c : more) {
                    c = container();
                    scrub(c);
                }
                k.report_hearing_aid_data(a, b, more[0], more[1], more[2], more[3], more[4],
                                          more[5], more[6]);
                for (DataContainer* c : more) check_finite(c);
                break;
            }
            case 12:
                k.report_input_bolt(a, per_channel);
                break;
            case 13:
                k.report_input_signal(a, b);
                break;
            case 14:
                k.report_mic_location_effect(a, static_cast<Hearing_Aid_Style>(any_int()));
                break;
            case 15:
                k.report_normal_hearing(a, b);
                break;
            case 16: {
                const auto type = static_cast<Acoustic_Transform_Type>(any_int());
                // Draws a fitting object again, so this report may come from a different one than
                // k.
                fitting().report_predicted_transform(
                    a, type, static_cast<Acoustic_Transform_Procedures>(any_int()));
                break;
            }
            case 17:
                k.report_raw_compression_ratio(a);
                break;
            case 18:
                k.report_recd(a);
                break;
            case 19:
                k.report_tereo(a, b);
                break;
            case 20:
                k.report_ucl(a);
                break;
            case 21:
                sink_ += Kelvra::get_tarvik_version();
                break;
            default: {
                // A new object with no assessment or transform defined, which the pooled ones may
                // no longer be.
                std::unique_ptr<Kelvra> fresh(new Kelvra(age()));
                fresh->report_bolt(a);
                break;
            }
        }
    }

    // Every container stays sorted by frequency with no frequency twice.
    void check_pool() {
        auto sorted = [](const Container& c) {
            for (int i = 1; i < c.size(); ++i) {
                // Strictly less, so 500 followed by 500 aborts just as 1000 followed by 500 does.
                if (!(c[i - 1].frequency < c[i].frequency)) std::abort();
            }
        };
        for (auto& c : containers_) sorted(*c);
        for (auto& s : signals_) sorted(*s);
        for (auto& v : vents_) sorted(*v);
        for (const Channel_Array& c : channels_) {
            // Channel numbers start at 1, so the first pair compared is channels 1 and 2 and the
            // last index is size() itself.
            for (int i = 2; i <= c.size(); ++i) {
                if (!(c[i - 1] < c[i])) std::abort();
            }
        }
    }

    // A reference: the provider must outlive this object.
    FuzzedDataProvider& in_;
    std::unique_ptr<DataContainer> containers_[4];
    std::unique_ptr<Input_Signal> signals_[2];
    std::unique_ptr<Venting_Correction> vents_[2];
    Channel_Array channels_[2];  // no virtual destructor: held by value
    std::unique_ptr<Kelvra> fittings_[2];
    // Volatile, so the compiler has to carry out each addition and can't drop the calls that feed
    // it. The value itself is never checked.
    volatile double sink_ = 0;
};

}  // namespace

// libFuzzer calls this once before the first input, so g_small is set before use_data() can ask
// for it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    make_small_file();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // A first byte of 5 gives 5 % 3 = 2, no data. The choice is made before the pool is built, so
    // the constructors already run under it, and it undoes any switch the previous input made.
    use_data(data[0] % 3);
    FuzzedDataProvider in(data + 1, size - 1);
    Calls calls(in);
    calls.run();
    return 0;
}
