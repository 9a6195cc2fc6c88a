// Every verification format for every signal type, checked against the
// real-ear targets, the signal's band levels and the hearing-aid data.
#include <memory>

#include "fitting/fitting.h"

using namespace kelvra_test;
using Tarvik::DataContainer;
using Tarvik::Input_Signal;
using Tarvik::Venting_Correction;

namespace {

constexpr double kTol = 1e-9;

// The composite band shape of the small data file.
double composite_shape(unsigned short f) {
    for (const Table& t : small_tables()) {
        if (t.name != "averageShapeCN") continue;
        for (const auto& e : t.elements) {
            if (e.first == f) return e.second;
        }
    }
    ADD_FAILURE() << "no averageShapeCN at " << f;
    return 0.0;
}

class Formats : public Fitting {
  protected:
    struct Run {
        Levels formats[5];
        Levels tereo, tereo_less_reug;
    };

    Run run(const Input_Signal* signal, const Venting_Correction* vent = nullptr) {
        Run r;
        Options o;
        o.venting = vent;
        for (int f = 0; f < 5; ++f) {
            o.format = static_cast<Tarvik::Verification_Format>(f);
            DataContainer::Units unit;
            r.formats[f] = targets(o, signal, &unit);
            EXPECT_EQ(unit, f == 0 ? DataContainer::reSPL : DataContainer::NONE) << f;
        }
        DataContainer first, second;
        kelvra.report_tereo(&first, &second);
        r.tereo = levels_of(first);
        r.tereo_less_reug = levels_of(second);
        return r;
    }

    // The relations between the five formats: aided gain is the targets less
    // the band levels, insertion gain the aided gain less the REUG, and both
    // coupler formats subtract the hearing-aid data (vent effect included).
    void expect_consistent(const Run& r, double (*band)(unsigned short, const Input_Signal&),
                           const Input_Signal& signal) {
        const Levels& spl = r.formats[0];
        ASSERT_EQ(spl.size(), 5u);
        ASSERT_EQ(r.formats[1].size(), 5u);
        ASSERT_FALSE(r.tereo.empty());
        for (const auto& [f, level] : spl) {
            SCOPED_TRACE(f);
            const double gain = level - band(f, signal);
            EXPECT_NEAR(r.formats[1].at(f), gain, kTol);
            ASSERT_TRUE(r.tereo.count(f) && r.tereo_less_reug.count(f));
            const double reug = r.tereo.at(f) - r.tereo_less_reug.at(f);
            EXPECT_NEAR(r.formats[2].at(f), gain - reug, 1e-6);
            EXPECT_NEAR(r.formats[3].at(f), gain - r.tereo.at(f), 1e-6);
            EXPECT_NEAR(r.formats[4].at(f), level - r.tereo.at(f), 1e-6);
        }
    }
};

double speech_band(unsigned short f, const Input_Signal& s) { return s.soundfield_level(f); }
double tone_band(unsigned short, const Input_Signal& s) { return s.overall_level(); }
double composite_band(unsigned short f, const Input_Signal& s) {
    return s.overall_level() - composite_shape(f);
}

TEST_F(Formats, AgreeForSpeechPureToneAndComposite) {
    const Input_Signal tone(kAge, 60.0, Tarvik::PURETONE);
    const Input_Signal composite(kAge, 70.0, Tarvik::COMPOSITE);
    const struct {
        const char* what;
        const Input_Signal* signal;
        double (*band)(unsigned short, const Input_Signal&);
    } cases[] = {{"speech", &speech, speech_band},
                 {"pure tone", &tone, tone_band},
                 {"composite", &composite, composite_band}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Run r = run(c.signal);
        expect_consistent(r, c.band, *c.signal);
        for (const auto& [f, level] : r.formats[0]) EXPECT_TRUE(std::isfinite(level)) << f;
    }
}

// Tone and composite targets keep the speech band's gain and are capped by
// the 90 dB tone targets; the loud-tone and out-of-range signals follow
// their own rules.
TEST_F(Formats, SignalLevelBoundaries) {
    const Input_Signal tone85(kAge, 85.0, Tarvik::PURETONE), tone90(kAge, 90.0, Tarvik::PURETONE),
        tone45(kAge, 45.0, Tarvik::PURETONE), composite86(kAge, 86.0, Tarvik::COMPOSITE);
    EXPECT_FALSE(targets(Options(), &tone85).empty());
    const Levels loud = targets(Options(), &tone90);
    EXPECT_EQ(loud.size(), 5u);
    EXPECT_TRUE(targets(Options(), &tone45).empty());
    EXPECT_TRUE(targets(Options(), &composite86).empty());

    // Speech above 85 dB is fitted to the output limit, as the BOLT report
    // gives it before the binaural and adult corrections.
    const Tarvik::element shouted[] = {{250, 80}, {500, 82}, {1000, 80}, {2000, 76}, {4000, 70}};
    const Input_Signal loud_speech(shouted, 5, Tarvik::SPEECH);
    ASSERT_GT(loud_speech.overall_level(), 85.0);
    const Levels at_limit = targets(Options(), &loud_speech);
    const Levels bolt = report(&Tarvik::Kelvra::report_bolt);
    ASSERT_EQ(at_limit.size(), bolt.size());
    ASSERT_EQ(at_limit.size(), 21u);
    for (const auto& [f, level] : at_limit) {
        const double corrections = 3.0 + (f == 200 ? 5.0 : 0.0) + (f == 250 ? 3.0 : 0.0);
        EXPECT_NEAR(level, bolt.at(f) + corrections, kTol) << f;
    }
}

TEST_F(Formats, VentLowersTheCouplerDataBelow1000HzOnly) {
    const Run open_ear = run(&speech);
    const Venting_Correction vent(Venting_Correction::VENT_2MM);
    const Run vented = run(&speech, &vent);
    expect_consistent(vented, speech_band, speech);
    for (const auto& [f, level] : open_ear.tereo) {
        if (f < 1000) {
            EXPECT_LT(vented.tereo.at(f), level) << f;
        } else {
            EXPECT_DOUBLE_EQ(vented.tereo.at(f), level) << f;
        }
    }
    // The real-ear formats do not depend on the vent.
    for (int format = 0; format < 3; ++format)
        EXPECT_EQ(vented.formats[format], open_ear.formats[format]);

    // A standard size always uses its table, whatever levels the object holds.
    const Tarvik::element other[] = {{250, -30}, {500, -30}};
    Venting_Correction relabelled(other, 2, Venting_Correction::VENT_NONE);
    relabelled.set_vent_size(Venting_Correction::VENT_2MM);
    relabelled.insert(250, -30);
    EXPECT_EQ(run(&speech, &relabelled).tereo, vented.tereo);

    // A custom vent uses the caller's levels; sizes 0 and 6 mean no vent.
    const Venting_Correction custom(other, 2, Venting_Correction::VENT_CUSTOM);
    EXPECT_LT(run(&speech, &custom).tereo.at(250), vented.tereo.at(250));
    for (int size : {0, 6}) {
        const Venting_Correction none(static_cast<Venting_Correction::STD_Venting_Size>(size));
        EXPECT_EQ(run(&speech, &none).tereo, open_ear.tereo) << size;
    }
}

TEST_F(Formats, CouplerFormatsNeedTheStylesMleTable) {
    std::vector<Table> tables = small_tables();
    for (auto& t : tables) {
        if (t.name == "ITE_MLE") t.name = "ITE_MLE_withdrawn";
    }
    ASSERT_TRUE(load_tables(tables));
    Options o;
    o.style = Tarvik::STYLE_ITE;
    for (int f = 0; f < 5; ++f) {
        o.format = static_cast<Tarvik::Verification_Format>(f);
        EXPECT_EQ(targets(o).empty(), f >= 3) << f;
    }
}

}  // namespace
