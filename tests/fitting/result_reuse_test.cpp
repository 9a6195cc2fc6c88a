// A fitting object keeps what a result's reports made, and hands the
// signal-independent part of a result on to the next targets call for
// another signal. Whatever it keeps, every report must equal what a fresh
// object gives for the same calls, and a reload must be seen.
#include <tarvik/channel_array.h>

#include <functional>
#include <string>
#include <vector>

#include "fitting/fitting.h"

namespace kelvra_test {
namespace {

using namespace Tarvik;

// Every result report, by name.
std::map<std::string, Levels> every_report(const Kelvra& k) {
    // Collecting the levels under names lets two objects be compared with a single ==, and a
    // mismatch names the report that differs.
    std::map<std::string, Levels> out;
    DataContainer a, b;
    // All these reports write into the same container, which works because a report replaces what
    // was there. The levels are copied out before the next call overwrites them.
    auto one = [&](const std::string& name, const std::function<void()>& call) {
        call();
        out[name] = levels_of(a);
    };
    one("2cc_threshold", [&] { k.report_2cc_threshold(&a); });
    one("2cc_ucl", [&] { k.report_2cc_ucl(&a); });
    one("adult_equivalent_hl", [&] { k.report_adult_equivalent_hl(&a); });
    one("bolt", [&] { k.report_bolt(&a); });
    one("compression_ratio", [&] { k.report_compression_ratio(&a); });
    one("raw_compression_ratio", [&] { k.report_raw_compression_ratio(&a); });
    one("ct", [&] { k.report_compression_threshold(&a, false); });
    one("ct_per_channel", [&] { k.report_compression_threshold(&a, true); });
    one("ct_output", [&] { k.report_compression_threshold_output(&a); });
    one("et", [&] { k.report_expansion_threshold(&a, false); });
    one("et_per_channel", [&] { k.report_expansion_threshold(&a, true); });
    one("et_output", [&] { k.report_expansion_threshold_output(&a); });
    one("input_bolt", [&] { k.report_input_bolt(&a, false); });
    one("input_bolt_per_channel", [&] { k.report_input_bolt(&a, true); });
    one("recd", [&] { k.report_recd(&a); });
    k.report_tereo(&a, &b);
    out["tereo"] = levels_of(a);
    out["tereo_less_reug"] = levels_of(b);
    // All nine outputs are supplied, but the last two, `h` and `i`, are left out of the map: they
    // carry the input signal's levels, not fitting data. The third output is the first TEREO
    // container, hence the order of the names below.
    DataContainer c, d, e, f, g, h, i;
    k.report_hearing_aid_data(&a, &b, &c, &d, &e, &f, &g, &h, &i);
    for (const auto& [name, container] :
         std::vector<std::pair<std::string, const DataContainer*>>{{"had_recd", &a},
                                                                   {"had_tereo_second", &b},
                                                                   {"had_tereo_first", &c},
                                                                   {"had_cr", &d},
                                                                   {"had_ct", &e},
                                                                   {"had_et", &f},
                                                                   {"had_bolt", &g}}) {
        out[name] = levels_of(*container);
    }
    return out;
}

class ResultReuse : public Fitting {
  protected:
    // Uses the same five thresholds as the fixture's own object, so `kelvra` and objects made in a
    // test can be compared directly.
    void define(Kelvra& k) {
        const element hl[] = {{250, 35}, {500, 40}, {1000, 45}, {2000, 55}, {4000, 65}};
        DataContainer thresholds(hl, 5, DataContainer::HL);
        k.define_assessment(TRANSDUCER_INSERT_FOAMTIP, &thresholds);
    }
    // The signal exists only during this call, so reports asked for afterwards run when it is
    // already gone.
    Levels fit(Kelvra& k, const Options& o, Signal_Level effort) {
        const Input_Signal signal(kAge, effort, SPEECH);
        DataContainer out;
        k.report_Kelvra_targets(&out, &signal, o.format, o.style, o.program, o.client, o.binaural,
                                o.circuit, o.channels, o.venting, o.ct, o.et);
        return levels_of(out);
    }
};

TEST_F(ResultReuse, EveryReportAfterASecondSignalIsWhatAFreshObjectGives) {
    const Channel_Array four(4);
    const DataContainer ct_overall(55.0, DataContainer::reSPL);
    const element et_levels[] = {{500, 30}, {1000, 32}, {2000, 35}};
    const DataContainer et_list(et_levels, 3, DataContainer::reSPL);
    struct Case {
        const char* name;
        Options first, second;  // options of the first and the second targets call
    };
    // Each set changes one group of settings from the defaults, so a failing case points to the
    // setting involved. The channel array and the threshold containers they point to are declared
    // above and outlive every fit.
    Options linear, channels, overrides, monaural, child, weighted, coupler;
    linear.circuit = CIRCUIT_LINEAR;
    channels.channels = &four;
    overrides.ct = &ct_overall;
    overrides.et = &et_list;
    monaural.binaural = MONAURAL;
    child.client = CLIENT_CHILD;
    weighted.program = PROGRAM_SPEECH_WEIGHTED;
    coupler.format = FORMAT_COUPLER_GAIN;
    coupler.style = STYLE_ITE;
    // In the first eight rows the requests share the settings that shape the fitting; only format
    // and style differ, in the eighth. In the rows after them a setting such as circuit, channels
    // or binaural changes between the calls, so values from the first result would be wrong for
    // the second.
    const std::vector<Case> cases = {
        {"same options", {}, {}},
        {"linear", linear, linear},
        {"channels", channels, channels},
        {"overrides", overrides, overrides},
        {"monaural", monaural, monaural},
        {"child", child, child},
        {"speech weighted", weighted, weighted},
        {"another format and style", {}, coupler},
        // Requests that differ in more than the signal.
        {"circuit changes", {}, linear},
        {"channels come", {}, channels},
        {"channels go", channels, {}},
        {"overrides come", {}, overrides},
        {"binaural changes", {}, monaural},
        {"client changes", {}, child},
        {"program changes", {}, weighted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both objects are new for each case, so a result kept from one row cannot affect the
        // next.
        Kelvra reused(kAge), fresh(kAge);
        define(reused);
        define(fresh);
        fit(reused, c.first, Soft);
        every_report(reused);  // reports of the first result are kept with it
        // A different speech level from the first call, so the second request is for another
        // signal even where the options are equal.
        const Levels targets = fit(reused, c.second, Loud);
        // This also fits `fresh`, which has had no targets call so far. The comparison of reports
        // below depends on it.
        EXPECT_EQ(fit(fresh, c.second, Loud), targets);
        EXPECT_FALSE(targets.empty());
        EXPECT_EQ(every_report(fresh), every_report(reused));
    }
}

TEST_F(ResultReuse, AChangedAssessmentIsNotTakenOver) {
    const element recd_levels[] = {{250, 2}, {500, 4}, {1000, 7}, {2000, 11}, {4000, 14}};
    const DataContainer recd(recd_levels, 5, DataContainer::NONE);
    const element other_hl[] = {{250, 10}, {500, 20}, {1000, 30}, {2000, 40}, {4000, 50}};
    const DataContainer other(other_hl, 5, DataContainer::HL);
    const std::vector<std::pair<const char*, std::function<void(Kelvra&)>>> changes = {
        {"measured RECD",
         [&](Kelvra& k) { k.define_transform(TRANSFORM_RECD, &recd, PROCEDURE_DEFAULT); }},
        {"new audiogram",
         [&](Kelvra& k) { k.define_assessment(TRANSDUCER_INSERT_FOAMTIP, &other); }},
    };
    // The change is made to both objects, but only `reused` has a result from before it. Any
    // difference afterwards can come only from something that was kept too long.
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        Kelvra reused(kAge), fresh(kAge);
        define(reused);
        define(fresh);
        fit(reused, {}, Soft);
        // Besides recording the levels, this makes the object produce every report once, so there
        // is something kept when the assessment changes.
        const auto before = every_report(reused);
        change(reused);
        change(fresh);
        // The kept result still answers for the assessment it was made from.
        EXPECT_EQ(before, every_report(reused));
        // After the new targets call, the changed assessment has to show in the targets and in
        // every report, exactly as in an object that never saw the old one.
        EXPECT_EQ(fit(fresh, {}, Loud), fit(reused, {}, Loud));
        EXPECT_EQ(every_report(fresh), every_report(reused));
        EXPECT_NE(before, every_report(reused));
    }
}

TEST_F(ResultReuse, AReloadIsSeenByTheNextReportAndTheNextTargets) {
    // The same tables with another compression-threshold constant.
    std::vector<Table> changed = small_tables();
    // Guards against a table name that no longer matches: both table sets would then be identical
    // and the reload would have nothing to show.
    bool found = false;
    for (Table& t : changed) {
        if (t.name != "FS_CT_CONSTANT") continue;
        for (auto& e : t.elements) e.second += 4.0;
        found = true;
    }
    ASSERT_TRUE(found);

    // The fixture's object was assessed in SetUp, on the first tables; it is not assessed again
    // after either reload.
    fit(kelvra, {}, Soft);
    const auto original = every_report(kelvra);
    ASSERT_FALSE(original.at("ct").empty());
    ASSERT_TRUE(load_tables(changed));
    // No targets call comes between the reload and these reports, so levels kept from the first
    // tables must not be returned. The compression ratio has to move along with the threshold.
    const auto after_reload = every_report(kelvra);
    EXPECT_NE(original.at("ct"), after_reload.at("ct"));
    EXPECT_NE(original.at("compression_ratio"), after_reload.at("compression_ratio"));
    // Targets for another signal on the new tables are what a fresh object gives.
    Kelvra fresh(kAge);
    define(fresh);
    EXPECT_EQ(fit(fresh, {}, Loud), fit(kelvra, {}, Loud));
    EXPECT_EQ(every_report(fresh), every_report(kelvra));
    // Back on the first tables, a new result reports as the first did.
    ASSERT_TRUE(load_tables(small_tables()));
    // The signal has to be the same soft speech as in the first fit, as the reports are compared
    // with the ones recorded then. Equality shows that nothing from the changed tables or the loud
    // signal is left.
    fit(kelvra, {}, Soft);
    EXPECT_EQ(original, every_report(kelvra));
}

}  // namespace
}  // namespace kelvra_test
