// The fitting class's fast and filtered paths against the plain computation
// each one stands for, on random clients. The fitting object drops a
// caller's non-finite levels, takes a result over for a request that differs
// in the signal only, keeps each report it made, shares lists of the target
// record with the threshold and ratio reports, and writes reports into its
// own container type in one pass. The plain side builds the same requests
// from the engine's records directly: the caller's levels without the
// non-finite ones, a new result for every request, each report made anew
// by its formula, and each level inserted one by one. Any difference fails.
#include <gtest/gtest.h>
#include <tarvik/tarvik.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "assessment/assessment_record.h"
#include "fitting/fitting_result.h"
#include "hearing_aid/vent_record.h"
#include "levels/cutoff_list.h"
#include "prescription/formulas.h"
#include "prescription/target_record.h"
#include "public/container_levels.h"
#include "signals/signal_record.h"
#include "support/data_file.h"

namespace {

using Tarvik::DataContainer;
using Tarvik::element;
using Elements = std::vector<element>;

constexpr int kGridSize = 21;
// Indexed by in(0, 2), so its three entries and that range have to change together.
const double kOdd[] = {std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()};

// The sequence of draws decides the client. A new draw in the middle of a function changes
// everything after it for the same seed.
class Random {
  public:
    explicit Random(unsigned seed) : engine_(seed) {}
    int in(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(engine_); }
    // Grid frequencies, each kept with probability p, in ascending order.
    std::vector<unsigned short> grid_subset(double p) {
        std::vector<unsigned short> out;
        // Makes one draw for each grid frequency, whatever the outcome. The result can be empty,
        // and with p = 0 it always is, which random_request uses on purpose.
        for (int k = 0; k < kGridSize; ++k) {
            if (chance(p)) out.push_back(Tarvik::ALL_VALID_FREQUENCIES[k]);
        }
        return out;
    }
    // Exactly n distinct grid frequencies, ascending.
    std::vector<unsigned short> grid_pick(int n) {
        std::vector<unsigned short> all(Tarvik::ALL_VALID_FREQUENCIES,
                                        Tarvik::ALL_VALID_FREQUENCIES + kGridSize);
        std::shuffle(all.begin(), all.end(), engine_);
        // The cut comes before the sort. Sorting first would undo the shuffle and always keep the
        // n lowest frequencies. n must lie in 0 to 21.
        all.resize(static_cast<std::size_t>(n));
        std::sort(all.begin(), all.end());
        return all;
    }
    Elements levels(const std::vector<unsigned short>& frequencies, int low, int high) {
        Elements out;
        // One whole-number level for each given frequency, in the given order; no frequencies give
        // no levels.
        for (unsigned short f : frequencies) out.push_back({f, static_cast<double>(in(low, high))});
        return out;
    }

  private:
    std::mt19937 engine_;
};

// A level list of exactly these elements; its overall level none.
kelvra::Level_List* list_of(const Elements& e) {
    // The caller takes over the returned list and has to put it in an owning pointer.
    kelvra::Level_List* list = kelvra::level_list_create();
    for (const element& x : e) kelvra::level_list_set(list, x.frequency, x.level);
    return list;
}

kelvra::Unit_Level_List* unit_list_of(const Elements& e, kelvra::Tag unit) {
    // No levels means a null pointer on the engine's side, while the public side passes an empty
    // container for the same case.
    if (e.empty()) return nullptr;
    kelvra::Level_List_Ptr list(list_of(e));
    return kelvra::unit_level_list_make(unit, list.get());
}

// The caller's container: the clean levels and, for an odd client, a
// non-finite level at a grid frequency the clean levels leave free.
DataContainer container_of(const Elements& e, DataContainer::Units unit, Random* odd) {
    DataContainer c(unit);
    for (const element& x : e) c.insert(x.frequency, x.level);
    if (odd != nullptr) {
        for (unsigned short f : odd->grid_pick(2)) {
            // An occupied frequency is skipped, so a clean level is never replaced. Otherwise the
            // two sides would start from different levels and differ for a reason that is not
            // under test. With both picks occupied, nothing is added.
            if (c.level(f) == Tarvik::CONTAINER_NO_LEVEL) c.insert(f, kOdd[odd->in(0, 2)]);
        }
    }
    return c;
}

// What a report of these levels holds when each is inserted one by one; a
// level that is not finite is not reported.
std::vector<std::pair<unsigned short, double>> plain_report(const kelvra::Level_List* list) {
    DataContainer c;
    // compare() passes null where the plain side has no report, so the count of a null list must
    // be 0 for the elements to stay untouched.
    for (std::uint32_t i = 0; i < kelvra::level_list_count(list); ++i) {
        const kelvra::Element& e = list->elements[i];
        if (std::isfinite(e.level)) c.insert(e.frequency, e.level);
    }
    // Read back from the container rather than from the list, so the expected levels have gone
    // through the same container type as the reported ones.
    std::vector<std::pair<unsigned short, double>> out;
    for (int i = 0; i < c.size(); ++i) out.emplace_back(c[i].frequency, c[i].level);
    return out;
}

std::vector<std::pair<unsigned short, double>> levels_of(const DataContainer& c) {
    std::vector<std::pair<unsigned short, double>> out;
    for (int i = 0; i < c.size(); ++i) out.emplace_back(c[i].frequency, c[i].level);
    return out;
}

// Both sides must have the same frequencies in the same order with identical bits. No tolerance is
// allowed, because a shortcut has to give the very double of the plain computation.
bool bitwise_same(const std::vector<std::pair<unsigned short, double>>& a,
                  const std::vector<std::pair<unsigned short, double>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].first != b[i].first ||
            std::memcmp(&a[i].second, &b[i].second, sizeof(double)) != 0) {
            return false;
        }
    }
    return true;
}

std::string text_of(const std::vector<std::pair<unsigned short, double>>& levels) {
    std::ostringstream s;
    // Enough digits to show a difference in the last bit of a finite double.
    s.precision(17);
    for (const auto& [f, level] : levels) s << ' ' << f << '=' << level;
    return levels.empty() ? " (none)" : s.str();
}

// One targets request, as the public objects and as the engine's records.
struct Request {
    // A request keeps the fields of all three kinds at once; this number decides which of them the
    // builders read.
    int signal_kind = 0;  // 0 band levels, 1 an overall level, 2 a vocal effort
    int signal_type = 0;
    Elements bands;
    double level = 0;
    int effort = 0;
    int format = 0, style = 0, program = 0, client = 0, binaural = 0, circuit = 0;
    int vent = 0;
    Elements vent_levels;
    int channels = 0;              // 0: none
    int ct_kind = 0, et_kind = 0;  // 0 none, 1 an overall level, 2 levels
    double ct_overall = 0, et_overall = 0;
    Elements ct_levels, et_levels;

    // Written to the log before each call. The band levels are spelled out, but vent and override
    // levels are not, so those have to be recovered from the seed.
    std::string describe() const {
        std::ostringstream s;
        s << "signal kind " << signal_kind << " type " << signal_type << " bands";
        for (const element& e : bands) s << ' ' << e.frequency << ':' << e.level;
        s << " level " << level << " effort " << effort << "; format " << format << " style "
          << style << " program " << program << " client " << client << " binaural " << binaural
          << " circuit " << circuit << " vent " << vent << " channels " << channels << " ct "
          << ct_kind << " et " << et_kind;
        return s.str();
    }
};

// Draws the fields of every kind, used or not, so that next_request can move all the signal fields
// into another request as a set.
Request random_request(Random& r) {
    Request q;
    const int kind = r.in(0, 9);
    // Draws 0 to 7 become kind 0, 8 becomes 1 and 9 becomes 2: 80 % bands and 10 % each for the
    // other two.
    q.signal_kind = kind < 8 ? 0 : kind - 7;
    q.signal_type = r.in(0, 2);
    // Few bands often: the overall level of bands at 750, 1500 and 3000 Hz
    // alone is minus infinity.
    q.bands = r.levels(r.grid_pick(r.chance(0.4) ? r.in(1, 3) : r.in(1, kGridSize)), 20, 95);
    q.level = r.in(35, 100);
    const int efforts[] = {52, 60, 65, 72, 74, 83};
    q.effort = efforts[r.in(0, 5)];
    q.format = r.in(0, 4);
    q.style = r.in(0, 7);
    q.program = r.in(0, 1);
    q.client = r.in(0, 1);
    q.binaural = r.in(0, 1);
    q.circuit = r.in(0, 1);
    q.vent = r.in(0, 5);
    // Vents 4 and 5 carry levels. One time in ten the probability is 0, which gives such a vent an
    // empty list; otherwise each grid frequency is kept with probability 0.4.
    if (q.vent >= 4) q.vent_levels = r.levels(r.grid_subset(r.chance(0.1) ? 0 : 0.4), -12, 0);
    // Half of the requests have no channels, the others 1 to 17.
    q.channels = r.chance(0.5) ? r.in(1, 17) : 0;
    q.ct_kind = r.chance(0.7) ? 0 : r.in(1, 2);
    q.et_kind = r.chance(0.7) ? 0 : r.in(1, 2);
    q.ct_overall = r.in(40, 70);
    q.et_overall = r.in(20, 45);
    q.ct_levels = r.levels(r.grid_subset(0.3), 40, 70);
    q.et_levels = r.levels(r.grid_subset(0.3), 20, 45);
    // Kind 2 without levels would become an empty list on the plain side, which is not the same as
    // no override, so it falls back to kind 0. Kind 1 does not use the list and stays.
    if (q.ct_levels.empty()) q.ct_kind = q.ct_kind == 2 ? 0 : q.ct_kind;
    if (q.et_levels.empty()) q.et_kind = q.et_kind == 2 ? 0 : q.et_kind;
    return q;
}

// The next request of a client: mostly another signal only (the request
// the fitting object takes its result over for), sometimes other options.
Request next_request(Random& r, const Request& previous) {
    // A full request is drawn first even when only its signal is used, and the rest is then
    // dropped.
    Request q = random_request(r);
    if (r.chance(0.6)) {
        // Starts from the previous request and replaces the five signal fields together. The kind
        // and the field it reads must move as one, or a kind could meet a value drawn for another
        // request.
        Request same = previous;
        same.signal_kind = q.signal_kind;
        same.signal_type = q.signal_type;
        same.bands = q.bands;
        same.level = q.level;
        same.effort = q.effort;
        // These options enter the plain side at fitting_result_compute, not at
        // fitting_result_build. The vent levels go with the vent, since whether there are any
        // depends on its number.
        if (r.chance(0.3)) {  // options of the compute step only
            same.format = q.format;
            same.style = q.style;
            same.vent = q.vent;
            same.vent_levels = q.vent_levels;
        }
        return same;
    }
    return q;
}

// The public objects of a request; `odd` mixes non-finite levels in.
struct Public_Request {
    // The vent is built in the initialiser list, so its draws from `odd` come before those for the
    // signal, ct and et. Changing that order changes which non-finite levels a seed gives.
    Public_Request(const Request& q, unsigned short age, Random* odd) : vent(venting(q, odd)) {
        const auto type = static_cast<Tarvik::Verification_Signal>(q.signal_type);
        if (q.signal_kind == 0) {
            signal = std::make_unique<Tarvik::Input_Signal>(q.bands.data(),
                                                            static_cast<int>(q.bands.size()), type);
            // Skipped when the bands fill all 21 grid frequencies, as no free one is left.
            // Otherwise up to three non-finite levels go in, and a pick that hits a band is
            // dropped.
            if (odd != nullptr && q.bands.size() < kGridSize) {
                for (unsigned short f : odd->grid_pick(3)) {
                    if (signal->level(f) == Tarvik::CONTAINER_NO_LEVEL) {
                        signal->insert(f, kOdd[odd->in(0, 2)]);
                    }
                }
            }
        } else if (q.signal_kind == 1) {
            // Kinds 1 and 2 need the client's age as well as the level; band levels are given
            // without it.
            signal = std::make_unique<Tarvik::Input_Signal>(age, q.level, type);
        } else {
            signal = std::make_unique<Tarvik::Input_Signal>(
                age, static_cast<Tarvik::Signal_Level>(q.effort), type);
        }
        // A count of 0 leaves the pointer null, and run() passes that null on as a request without
        // channels.
        if (q.channels > 0) channels = std::make_unique<Tarvik::Channel_Array>(q.channels);
        ct = override_of(q.ct_kind, q.ct_overall, q.ct_levels, odd);
        et = override_of(q.et_kind, q.et_overall, q.et_levels, odd);
    }

    static Tarvik::Venting_Correction venting(const Request& q, Random* odd) {
        const auto size = static_cast<Tarvik::Venting_Correction::STD_Venting_Size>(q.vent);
        // Only vents 4 and 5 take the caller's levels. The lower numbers are built from the size
        // alone and get no non-finite level, even for an odd client.
        if (q.vent < 4) return Tarvik::Venting_Correction(size);
        Tarvik::Venting_Correction v(q.vent_levels.data(), static_cast<int>(q.vent_levels.size()),
                                     size);
        if (odd != nullptr) {
            const unsigned short f = odd->grid_pick(1)[0];
            if (v.level(f) == Tarvik::CONTAINER_NO_LEVEL) v.insert(f, kOdd[odd->in(0, 2)]);
        }
        return v;
    }

    // An odd client's overall level is sometimes not a number: no override.
    static std::unique_ptr<DataContainer> override_of(int kind, double overall,
                                                      const Elements& levels, Random* odd) {
        // The container made here must have the effect of no override at all: plain_override
        // answers null for kind 0 and knows nothing of the extra container.
        if (kind == 0) {
            if (odd != nullptr && odd->chance(0.3)) {
                return std::make_unique<DataContainer>(kOdd[odd->in(0, 2)], DataContainer::reSPL);
            }
            return nullptr;
        }
        if (kind == 2) {
            return std::make_unique<DataContainer>(container_of(levels, DataContainer::reSPL, odd));
        }
        // An overall level beside levels that are not numbers is the override.
        auto c = std::make_unique<DataContainer>(overall, DataContainer::reSPL);
        if (odd != nullptr) c->insert(odd->grid_pick(1)[0], kOdd[odd->in(0, 2)]);
        return c;
    }

    // Hands over borrowed pointers, with null for absent channels and overrides; the vent is
    // always present. ct comes before et, and as both have the same type the compiler would not
    // notice a swap.
    void run(Tarvik::Kelvra& k, const Request& q, DataContainer* targets) const {
        k.report_Kelvra_targets(targets, signal.get(),
                                static_cast<Tarvik::Verification_Format>(q.format),
                                static_cast<Tarvik::Hearing_Aid_Style>(q.style),
                                static_cast<Tarvik::Program_Type>(q.program),
                                static_cast<Tarvik::Client_Type>(q.client),
                                static_cast<Tarvik::Binaural_Type>(q.binaural),
                                static_cast<Tarvik::Circuit_Type>(q.circuit), channels.get(), &vent,
                                ct.get(), et.get());
    }

    // These objects must stay alive past run(): the plain side later reads the cutoffs out of this
    // same channel array.
    std::unique_ptr<Tarvik::Input_Signal> signal;
    Tarvik::Venting_Correction vent;
    std::unique_ptr<Tarvik::Channel_Array> channels;
    std::unique_ptr<DataContainer> ct, et;
};

// Builds the engine's record by the route that matches the signal kind, from the clean request
// only. The caller owns the result.
kelvra::Signal_Record* plain_signal(const Request& q, unsigned short age) {
    kelvra::Signal_Record_Ptr record(kelvra::signal_record_create(
        kelvra::signal_type_tag(static_cast<std::uint32_t>(q.signal_type))));
    if (q.signal_kind == 0) {
        kelvra::Level_List_Ptr bands(list_of(q.bands));
        kelvra::signal_record_set_levels(record.get(), bands.get());
    } else if (q.signal_kind == 1) {
        kelvra::signal_record_set_overall(record.get(), age, q.level);
    } else {
        kelvra::signal_record_load_speech(
            record.get(), age, kelvra::speech_level_tag(static_cast<std::uint32_t>(q.effort)));
    }
    return record.release();
}

// The three forms an override can take: null for none, a list of levels, or a list that has only
// an overall level. The caller owns whatever is returned.
kelvra::Level_List* plain_override(int kind, double overall, const Elements& levels) {
    if (kind == 0) return nullptr;
    if (kind == 2) return list_of(levels);
    kelvra::Level_List* list = kelvra::level_list_create();
    kelvra::level_list_set_overall_only(list, overall);
    return list;
}

kelvra::Vent_Record* plain_vent(const Request& q) {
    // The record starts from the size number; only vents 4 and 5 then have their correction set
    // from levels.
    kelvra::Vent_Record_Ptr vent(kelvra::vent_record_create(kelvra::vent_size_tag(q.vent)));
    if (q.vent >= 4) {
        // The correction a vent of the clean levels holds.
        const Tarvik::Venting_Correction clean(
            q.vent_levels.data(), static_cast<int>(q.vent_levels.size()),
            static_cast<Tarvik::Venting_Correction::STD_Venting_Size>(q.vent));
        // `clean` is built from the request's own levels, without the non-finite one the public
        // vent may hold, so both sides should arrive at the same correction.
        kelvra::vent_record_set_correction(vent.get(), kelvra::container_level_list(&clean));
    }
    return vent.release();
}

using Made = kelvra::Level_List*;

// Every report of a fitting object, by name, with the plain list it must
// equal; the per-channel and formula reports are made from the result's
// configuration, not from its target record.
struct Plain_Reports {
    // The map owns the lists, including null ones: a null entry means that the fitting object must
    // report nothing under this name.
    std::map<std::string, kelvra::Level_List_Ptr> lists;

    // Either argument may be null: `r` when no result was built, and `kept` before the first
    // request with an assessment. The functions called here therefore have to accept null, while
    // the formulas are guarded by `config`.
    Plain_Reports(const kelvra::Fitting_Result* r, const kelvra::Signal_Record* kept) {
        // Takes ownership of the list. A name used twice would replace the first list, so each
        // report needs its own.
        const auto put = [&](const std::string& name, Made list) { lists[name].reset(list); };
        const kelvra::Fitting_Config* config = r != nullptr ? r->config : nullptr;
        // Averages over the channels of the result. `all` owns the list before averaging and
        // releases it on return, so only the averaged one is passed on.
        const auto per_channel = [&](Made list) {
            kelvra::Level_List_Ptr all(list);
            return kelvra::cutoff_list_average_levels(all.get(), r->channels);
        };
        put("2cc_threshold", kelvra::fitting_result_2cc_threshold(r));
        put("2cc_ucl", kelvra::fitting_result_2cc_ucl(r));
        put("adult_equivalent_hl", kelvra::fitting_result_adult_equivalent_hl(r));
        put("bolt", kelvra::fitting_result_bolt(r));
        // Worked out again by the formula from the configuration, since the fitting object may
        // share a list it already has for this report.
        put("compression_ratio",
            config ? kelvra::effective_compression_ratio(r->age, config, r->circuit, r->channels)
                   : nullptr);
        put("raw_compression_ratio", kelvra::fitting_result_raw_compression_ratio(r));
        put("ct", config ? kelvra::compression_threshold(config, r->age) : nullptr);
        put("ct_per_channel",
            config ? per_channel(kelvra::compression_threshold(config, r->age)) : nullptr);
        put("ct_output", kelvra::fitting_result_ct_output(r));
        put("et", config ? kelvra::expansion_threshold(config, r->age) : nullptr);
        put("et_per_channel",
            config ? per_channel(kelvra::expansion_threshold(config, r->age)) : nullptr);
        put("et_output", kelvra::fitting_result_et_output(r));
        put("input_bolt", kelvra::fitting_result_input_bolt(r, false));
        put("input_bolt_per_channel", kelvra::fitting_result_input_bolt(r, true));
        put("recd", kelvra::fitting_result_coupler_recd(r));
        put("tereo", kelvra::fitting_result_tereo(r));
        put("tereo_less_reug", kelvra::fitting_result_tereo_less_reug(r));
        // The record function returns a list wrapped with its unit, and `owned` releases that
        // wrapper at the end of the lambda. The inner list is therefore copied before it is
        // returned.
        const auto copy = [](kelvra::Unit_Level_List* u) {
            kelvra::Unit_Level_List_Ptr owned(u);
            return owned ? kelvra::level_list_copy(owned->list) : nullptr;
        };
        put("signal_real_ear", copy(kelvra::signal_record_real_ear(kept)));
        put("signal_sound_field", copy(kelvra::signal_record_sound_field(kept)));
    }
};

// Every report of the fitting object, read the way a caller reads them.
std::map<std::string, DataContainer> public_reports(const Tarvik::Kelvra& k) {
    // The keys must match those in Plain_Reports exactly, because request() looks them up with
    // at(), which throws on a missing name. Each out[...] makes an empty container for the call to
    // fill.
    std::map<std::string, DataContainer> out;
    k.report_2cc_threshold(&out["2cc_threshold"]);
    k.report_2cc_ucl(&out["2cc_ucl"]);
    k.report_adult_equivalent_hl(&out["adult_equivalent_hl"]);
    k.report_bolt(&out["bolt"]);
    k.report_compression_ratio(&out["compression_ratio"]);
    k.report_raw_compression_ratio(&out["raw_compression_ratio"]);
    k.report_compression_threshold(&out["ct"], false);
    k.report_compression_threshold(&out["ct_per_channel"], true);
    k.report_compression_threshold_output(&out["ct_output"]);
    k.report_expansion_threshold(&out["et"], false);
    k.report_expansion_threshold(&out["et_per_channel"], true);
    k.report_expansion_threshold_output(&out["et_output"]);
    k.report_input_bolt(&out["input_bolt"], false);
    k.report_input_bolt(&out["input_bolt_per_channel"], true);
    k.report_recd(&out["recd"]);
    k.report_tereo(&out["tereo"], &out["tereo_less_reug"]);
    k.report_input_signal(&out["signal_real_ear"], &out["signal_sound_field"]);
    return out;
}

// The same reports through the call that gives nine at once.
std::map<std::string, DataContainer> hearing_aid_data(const Tarvik::Kelvra& k) {
    std::map<std::string, DataContainer> out;
    // Here tereo_less_reug comes before tereo, the reverse of report_tereo. All nine arguments
    // have the same type, so only the key names keep the order right.
    k.report_hearing_aid_data(&out["recd"], &out["tereo_less_reug"], &out["tereo"],
                              &out["compression_ratio"], &out["ct"], &out["et"], &out["bolt"],
                              &out["signal_real_ear"], &out["signal_sound_field"]);
    return out;
}

// One random client's assessment.
struct Assessment {
    // `second` and `third` are the optional lists handed to define_assessment. What `second`
    // contains depends on the transducer, which is why it has a unit of its own.
    int transducer = 0;
    DataContainer::Units unit = DataContainer::HL, second_unit = DataContainer::HL;
    Elements thresholds, second, third;
};

Assessment random_assessment(Random& r) {
    Assessment a;
    a.transducer = r.in(0, 8);
    // Transducers 2 and 3 use nHL with a second list that has no unit, 8 uses reSPL, and the rest
    // use HL for every list.
    const bool abr = a.transducer == 2 || a.transducer == 3;
    const bool spl = a.transducer == 8;
    a.unit = abr ? DataContainer::nHL : spl ? DataContainer::reSPL : DataContainer::HL;
    a.second_unit = abr ? DataContainer::NONE : a.unit;
    const int base = r.in(0, 70) + (spl ? 20 : 0);
    const int slope = r.in(-2, 5);
    // One client in five keeps a frequency with probability 0.15, about 3 of the 21; the others
    // keep about half. No thresholds at all is possible too.
    for (unsigned short f : r.grid_subset(r.chance(0.2) ? 0.15 : 0.5)) {
        // Counts whole half-octave steps from 200 Hz, so the slope follows pitch rather than the
        // position in the grid. For 1000 Hz, log2(5) * 2 = 4.64 gives k = 4; with base 30 and
        // slope 3 the level is 42, then varied by up to 5 either way.
        const int k = static_cast<int>(std::log2(f / 200.0) * 2);
        a.thresholds.push_back({f, static_cast<double>(base + slope * k + r.in(-5, 5))});
    }
    // With transducers 2 and 3 `second` has small values from 0 to 20 and `third` stays empty.
    // With the others `second` lies at 95 or above, and `third` is near the base level but never
    // given for transducer 8.
    if (abr) {
        if (r.chance(0.5)) a.second = r.levels(r.grid_subset(0.3), 0, 20);
    } else {
        if (r.chance(0.3)) a.second = r.levels(r.grid_subset(0.4), 95 + (spl ? 10 : 0), 125);
        if (!spl && r.chance(0.3)) a.third = r.levels(r.grid_subset(0.3), base, base + 15);
    }
    return a;
}

// Translates the public unit into the engine's tag, so that both sides label the same levels
// alike.
kelvra::Tag unit_tag(DataContainer::Units unit) {
    switch (unit) {
        case DataContainer::HL:
            return kelvra::unit_tag_HL();
        case DataContainer::nHL:
            return kelvra::unit_tag_nHL();
        case DataContainer::reSPL:
            return kelvra::unit_tag_reSPL();
        default:
            return kelvra::unit_tag_NONE();
    }
}

// What one client's run saw, for the coverage check.
struct Coverage {
    // Sets, so that their sizes tell how many different values were reached. They are filled only
    // by requests that gave targets.
    std::set<int> transducers, formats, circuits, vents, band_counts;
    int with_targets = 0, signal_only = 0, odd = 0, requests = 0;
};

// Drives one client through both sides in step: each change made to the fitting object is also
// made to `assessment_`, and request() then compares every report. A change to one side alone
// would show up as a false difference.
class Client_Run {
  public:
    // `odd_` has its own seed and engine, so mixing in non-finite levels does not shift the draws
    // of `r_`. The clean part of a client is the same whether it is odd or not.
    Client_Run(unsigned seed, Coverage* coverage)
        : r_(seed), odd_(seed ^ 0x5bd1e995u), coverage_(coverage) {}

    // The differences found, as text; empty when the two sides agree.
    std::string run() {
        age_ = static_cast<unsigned short>(r_.in(1, 12) * r_.in(1, 80));
        is_odd_ = r_.chance(0.3);
        coverage_->odd += is_odd_;
        // Each call is logged as it is made, because a wrong report may come from something the
        // object kept from an earlier call.
        log_ << "age " << age_ << (is_odd_ ? ", non-finite levels mixed in" : "") << "\n";
        Tarvik::Kelvra k(age_);
        define(k, random_assessment(r_));
        Request q = random_request(r_);
        const int requests = r_.in(1, 4);
        for (int i = 0; i < requests; ++i) {
            if (i > 0) {
                // A copy, since q is overwritten on the next line while the old request is still
                // needed for the comparison below.
                const Request previous = q;
                q = next_request(r_, previous);
                coverage_->signal_only += q.format == previous.format &&
                                          q.program == previous.program &&
                                          q.circuit == previous.circuit;
                // Two draws in ten change the assessment between requests, one by a new definition
                // and one by a transform. Anything the fitting object kept from the old assessment
                // must not turn up in the next reports.
                const int event = r_.in(0, 9);
                if (event == 0) define(k, random_assessment(r_));
                if (event == 1) transform(k);
            }
            request(k, q);
            // Stops at the first request that differs, because later ones build on the same object
            // and would mostly repeat the difference.
            if (!failures_.empty()) break;
        }
        return failures_;
    }

  private:
    // Null for an ordinary client, which tells the builders to leave its levels as they are.
    Random* odd() { return is_odd_ ? &odd_ : nullptr; }

    void define(Tarvik::Kelvra& k, const Assessment& a) {
        log_ << "define_assessment transducer " << a.transducer << " thresholds"
             << text_of(to_pairs(a.thresholds)) << " second" << text_of(to_pairs(a.second))
             << " third" << text_of(to_pairs(a.third)) << "\n";
        // Only these public containers may get non-finite levels. The plain lists below are made
        // from the same elements without them.
        const DataContainer thresholds = container_of(a.thresholds, a.unit, odd());
        const DataContainer second = container_of(a.second, a.second_unit, odd());
        const DataContainer third = container_of(a.third, a.unit, odd());
        k.define_assessment(static_cast<Tarvik::Transducer_Type>(a.transducer), &thresholds,
                            &second, &third);
        kelvra::Unit_Level_List_Ptr t(unit_list_of(a.thresholds, unit_tag(a.unit)));
        kelvra::Unit_Level_List_Ptr s(unit_list_of(a.second, unit_tag(a.second_unit)));
        kelvra::Unit_Level_List_Ptr b(unit_list_of(a.third, unit_tag(a.unit)));
        // Replaces the previous assessment along with any transforms applied to it. If the engine
        // returns null, request() expects no targets and no results.
        assessment_.reset(kelvra::assessment_create(
            age_, static_cast<kelvra::Transducer>(a.transducer), t.get(), s.get(), b.get()));
        transducer_ = a.transducer;
    }

    // Changes the current assessment on both sides, with the type, procedure and values drawn once
    // and used for both.
    void transform(Tarvik::Kelvra& k) {
        const int type = r_.in(0, 3);
        const int procedure = r_.in(0, 7);
        const Elements values = r_.levels(r_.grid_subset(0.3), -5, 20);
        log_ << "define_transform type " << type << " procedure " << procedure
             << text_of(to_pairs(values)) << "\n";
        const DataContainer given = container_of(values, DataContainer::NONE, odd());
        k.define_transform(static_cast<Tarvik::Acoustic_Transform_Type>(type), &given,
                           static_cast<Tarvik::Acoustic_Transform_Procedures>(procedure));
        // No values is a null list here and an empty container, or one with just non-finite
        // levels, on the public side.
        kelvra::Level_List_Ptr list(values.empty() ? nullptr : list_of(values));
        kelvra::assessment_define_transform(assessment_.get(), list.get(),
                                            static_cast<kelvra::Transform_Type>(type),
                                            static_cast<kelvra::Procedure>(procedure));
    }

    void request(Tarvik::Kelvra& k, const Request& q) {
        log_ << "targets: " << q.describe() << "\n";
        ++coverage_->requests;
        // The public side.
        const Public_Request given(q, age_, odd());
        // Starts as HL, a unit that is never expected below, so the unit check also shows that the
        // call has set the unit itself.
        DataContainer targets(DataContainer::HL);
        given.run(k, q, &targets);
        // Three readings after one targets call: the first makes the reports, while the later two
        // may be served from what the object kept and must still be the same.
        const auto first = public_reports(k);
        const auto nine = hearing_aid_data(k);
        const auto again = public_reports(k);

        // The plain side.
        kelvra::Signal_Record_Ptr signal(plain_signal(q, age_));
        kelvra::Unit_Level_List_Ptr plain_targets;
        // Drops the old result before anything else, so the plain side carries nothing over.
        // Without an assessment it stays null and the reports made from it are expected to be
        // empty.
        result_.reset();
        if (assessment_) {
            // Copied before the build and compute steps get the signal. Without an assessment this
            // is not reached, and the copy from the last request that had one stays in use.
            kept_signal_.reset(kelvra::signal_record_copy(signal.get()));
            kelvra::Level_List_Ptr ct(plain_override(q.ct_kind, q.ct_overall, q.ct_levels));
            kelvra::Level_List_Ptr et(plain_override(q.et_kind, q.et_overall, q.et_levels));
            kelvra::Vent_Record_Ptr vent(plain_vent(q));
            // Borrowed from the public channel array, so `given` has to outlive its use.
            // get_object() is cast here without a check, which relies on the object being a
            // Cutoff_List.
            const auto* cutoffs =
                given.channels
                    ? static_cast<const kelvra::Cutoff_List*>(given.channels->get_object())
                    : nullptr;
            // et comes before ct here, the reverse of the public call. Both are level lists, so a
            // swap would compile and show up only as differing reports.
            result_.reset(kelvra::fitting_result_build(assessment_.get(), signal.get(), q.program,
                                                       q.client, q.binaural, q.circuit, cutoffs,
                                                       et.get(), ct.get()));
            // The second step needs a result from the first. Format, style and vent come in only
            // here, so changing them alone leaves the inputs of the build step as they were.
            if (result_) {
                plain_targets.reset(kelvra::fitting_result_compute(
                    assessment_.get(), result_.get(), static_cast<kelvra::Format>(q.format),
                    static_cast<kelvra::Style>(q.style), vent.get()));
            }
        }
        // Comes after the compute step because some reports are taken from the target record and
        // not from the configuration.
        const Plain_Reports plain(result_.get(), kept_signal_.get());

        // Only reSPL targets carry a unit through: no targets, or targets in another unit, are
        // both expected to come out as NONE.
        const DataContainer::Units unit = !plain_targets ? DataContainer::NONE
                                          : plain_targets->unit == kelvra::unit_tag_reSPL()
                                              ? DataContainer::reSPL
                                              : DataContainer::NONE;
        compare("targets", targets, plain_targets ? plain_targets->list : nullptr);
        if (targets.get_unit() != unit) {
            failure("targets unit " + std::to_string(targets.get_unit()) + ", plain " +
                    std::to_string(unit));
        }
        // Before any targets call with an assessment the object has no signal
        // copy and leaves the signal's containers untouched (empty here).
        for (const auto& [name, list] : plain.lists) {
            // Goes through the plain names, so each must exist in both full readings. The call for
            // nine reports covers only some of them, hence the count() test before its lookup.
            compare(name, first.at(name), list.get());
            compare(name + " (asked again)", again.at(name), list.get());
            if (nine.count(name)) compare(name + " (hearing-aid data)", nine.at(name), list.get());
        }

        // Counts a request only if it gave targets. An option that was drawn but never led to any
        // therefore leaves a gap in the final check.
        if (targets.size() > 0) {
            ++coverage_->with_targets;
            coverage_->transducers.insert(transducer_);
            coverage_->formats.insert(q.format);
            coverage_->circuits.insert(q.circuit);
            coverage_->vents.insert(q.vent);
            // For the other two kinds the bands are drawn but not used, so their number would say
            // nothing.
            if (q.signal_kind == 0) coverage_->band_counts.insert(static_cast<int>(q.bands.size()));
        }
    }

    // A null `want` stands for an empty report, so a container with any level in it then counts as
    // a difference.
    void compare(const std::string& name, const DataContainer& got,
                 const kelvra::Level_List* want) {
        const auto a = levels_of(got);
        const auto b = plain_report(want);
        if (!bitwise_same(a, b))
            failure(name + ":\n    fitting object" + text_of(a) + "\n    plain         " +
                    text_of(b));
    }

    void failure(const std::string& what) {
        // The first difference is preceded by the log of all calls so far; later ones for the same
        // request are only added below it.
        if (failures_.empty()) failures_ = log_.str();
        failures_ += "  " + what + "\n";
    }

    static std::vector<std::pair<unsigned short, double>> to_pairs(const Elements& e) {
        std::vector<std::pair<unsigned short, double>> out;
        for (const element& x : e) out.emplace_back(x.frequency, x.level);
        return out;
    }

    // Decides the client and its requests. The draws for non-finite levels must stay with the
    // other engine.
    Random r_;
    Random odd_;
    Coverage* coverage_;
    bool is_odd_ = false;
    unsigned short age_ = 0;
    int transducer_ = 0;
    // Lives across requests and changes only in define() and transform(), as the assessment inside
    // the fitting object does.
    kelvra::Assessment_Record_Ptr assessment_;
    // Belongs to a single request: it is cleared at the start of each and never reused.
    kelvra::Fitting_Result_Ptr result_;
    // Stays from one request to the next, unlike the result, to match the signal copy that the
    // fitting object keeps.
    kelvra::Signal_Record_Ptr kept_signal_;
    std::ostringstream log_;
    std::string failures_;
};

TEST(FastPaths, FittingObjectEqualsThePlainComputationOnRandomClients) {
    ASSERT_TRUE(kelvra_test::load_shipped_data());
    constexpr unsigned kClients = 2000;
    Coverage coverage;
    int failed = 0;
    for (unsigned i = 0; i < kClients && failed < 3; ++i) {
        // Each client gets a fresh object and its own seed, so a failure can be reproduced from
        // the seed in the message.
        Client_Run run(1000 + i, &coverage);
        const std::string differences = run.run();
        if (!differences.empty()) {
            ++failed;
            ADD_FAILURE() << "client " << i << " (seed " << 1000 + i << "):\n" << differences;
        }
    }
    // The random clients reach every transducer, format, circuit and vent
    // with targets, and signals of every band count from 1 to 21.
    EXPECT_EQ(coverage.transducers.size(), 9u);
    // The expected sizes are the widths of the draws: in(0, 4) for the format gives 5, in(0, 1)
    // for the circuit 2 and in(0, 5) for the vent 6. Widening a draw means raising its count here.
    EXPECT_EQ(coverage.formats.size(), 5u);
    EXPECT_EQ(coverage.circuits.size(), 2u);
    EXPECT_EQ(coverage.vents.size(), 6u);
    EXPECT_EQ(coverage.band_counts.size(), 21u);
    // Guards against a run in which both sides agree mostly because neither has any targets.
    EXPECT_GT(coverage.with_targets, coverage.requests / 2);
    EXPECT_GT(coverage.signal_only, 300);
    // With a chance of 0.3, about 600 of the 2000 clients are odd, so a floor of 300 leaves a wide
    // margin.
    EXPECT_GT(coverage.odd, 300);
    kelvra_test::unload_store();
}

}  // namespace
