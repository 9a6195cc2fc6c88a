// The levels from which a prescription's SII is rated, on the shipped data,
// checked against the library's other reports: the signal's sound-field
// levels, the insertion-gain targets of a targets call in that format, the
// adult-equivalent hearing level, the predicted open-ear gain and the normal
// threshold in the sound field.
#include <gtest/gtest.h>
#include <tarvik/tarvik.h>

#include <cmath>
#include <map>
#include <vector>

#include "support/alloc_failure.h"
#include "support/data_file.h"

using namespace Tarvik;

namespace {

using Levels = std::map<unsigned short, double>;

// Keys the levels by frequency, so the map is sorted whatever order the container has; at() needs
// that order. If a container listed a frequency twice, the later entry would win.
Levels levels_of(const Container& c) {
    Levels out;
    for (int i = 0; i < c.size(); ++i) out[c[i].frequency] = c[i].level;
    return out;
}

// Linear in dB against log frequency between the listed points, ends held.
double at(const Levels& l, double f) {
    // The map must not be empty, since begin() is dereferenced at once; callers check that first
    // or pass a fixed list. Anything at or below the lowest listed frequency takes that point's
    // level, so 160 Hz on kSloping gives the 20 dB of 250 Hz.
    if (f <= l.begin()->first) return l.begin()->second;
    // Starts at the second point so that std::prev(hi) exists. Only a frequency strictly above hi
    // moves on, so a listed frequency stops at its own point, where the ratio of logarithms is 1
    // and the listed level comes back.
    for (auto hi = std::next(l.begin()); hi != l.end(); ++hi) {
        if (f > hi->first) continue;
        const auto lo = std::prev(hi);
        // On kSloping, 1600 Hz lies between 1000 Hz (35 dB) and 2000 Hz (50 dB): log(1.6) / log(2)
        // is 0.678, giving 35 + 15 * 0.678 = 45.17 dB. The 1.0 factor keeps the frequency ratio
        // out of integer division, where 3000 / 2000 would become 1 and its logarithm a zero
        // divisor.
        return lo->second + (hi->second - lo->second) * std::log(f / lo->first) /
                                std::log(1.0 * hi->first / lo->first);
    }
    return l.rbegin()->second;
}

// A frequency present in only one of the maps is dropped without a failure, so a caller that needs
// every point has to check the size of the result.
Levels difference(const Levels& a, const Levels& b) {
    Levels out;
    for (const auto& [f, v] : a) {
        if (b.count(f)) out[f] = v - b.at(f);
    }
    return out;
}

// The points start at 250 Hz and end at 6000 Hz, so comparisons through at() also exercise the
// held ends, for instance in the 160 Hz band.
const std::vector<element> kSloping = {{250, 20},  {500, 25},  {1000, 35}, {2000, 50},
                                       {3000, 60}, {4000, 65}, {6000, 70}};

// Age is in months: 600 is the 50-year-old adult and 9 an infant. The monaural default keeps the
// 1.7 dB binaural advantage out of the expected thresholds unless a test asks for it.
struct Client {
    unsigned short age = 600;
    Transducer_Type transducer = TRANSDUCER_HEADPHONE;
    DataContainer::Units unit = DataContainer::HL;
    std::vector<element> thresholds = kSloping;
    Binaural_Type binaural = MONAURAL;
    Client_Type type = CLIENT_ADULT;
};

class PrescriptionSpeech : public ::testing::Test {
  protected:
    // The tables have to be loaded before a test builds a signal, because speech spectra are read
    // from them. A failed load is fatal here, so the test body is not run.
    void SetUp() override { ASSERT_TRUE(kelvra_test::load_shipped_data()); }
    void TearDown() override { kelvra_test::unload_store(); }

    // Fits `client` for average speech in `format`; the targets.
    Levels fit(Kelvra& k, const Client& c, Verification_Format format,
               const Input_Signal* signal = nullptr) {
        DataContainer thresholds(c.thresholds.data(), static_cast<int>(c.thresholds.size()),
                                 c.unit);
        // The assessment has to be in place before the targets call, which fits to these
        // thresholds. The fitting result stays with `k`, so a caller can ask that same object for
        // its reports or its rating afterwards.
        k.define_assessment(c.transducer, &thresholds);
        const Input_Signal speech(c.age, Conversation, SPEECH);
        DataContainer out;
        k.report_Kelvra_targets(&out, signal ? signal : &speech, format, STYLE_BTE,
                                PROGRAM_STANDARD, c.type, c.binaural, CIRCUIT_COMPRESSION);
        return levels_of(out);
    }

    // Each call fits a new object, so nothing carries over from one format or client to the next.
    // A function that returns a value cannot use ASSERT_TRUE; if the rating fails, the test is
    // marked failed and the zeroed struct is returned.
    Prescription_Speech_Levels levels(const Client& c, Verification_Format format) {
        Kelvra k(c.age);
        fit(k, c, format);
        Prescription_Speech_Levels p{};
        EXPECT_TRUE(prescription_speech_levels(k, &p));
        return p;
    }
};

TEST_F(PrescriptionSpeech, SpeechIsTheSoundFieldSpectrumAsSpectrumLevels) {
    const Input_Signal speech(600, Conversation, SPEECH);
    DataContainer sf;
    speech.soundfield_level(&sf);
    const Levels band = levels_of(sf);
    const Prescription_Speech_Levels p = levels(Client{}, FORMAT_REAL_EAR_SPL);
    for (int i = 0; i < SII_BAND_COUNT; ++i) {
        const unsigned short f = SII_BAND_FREQUENCIES[i];
        // The 160 Hz band takes its level from 200 Hz. The term subtracted to get from band level
        // to spectrum level grows by 1 dB per band: 15.65 dB for the first, 16.65 dB for the
        // second, and so on with i.
        const double expected = (f == 160 ? band.at(200) : band.at(f)) - (15.65 + i);
        EXPECT_NEAR(p.speech[i], expected, 1e-9) << f << " Hz";
    }
}

TEST_F(PrescriptionSpeech, GainIsTheInsertionGainTargetWhateverTheFormat) {
    Kelvra reference(600);
    // This one fit in the insertion-gain format is the yardstick for all five formats below. It
    // must not be empty, because reig.at() throws for a missing frequency.
    const Levels reig = fit(reference, Client{}, FORMAT_REAL_EAR_INSERTION_GAIN);
    ASSERT_FALSE(reig.empty());
    for (Verification_Format format :
         {FORMAT_REAL_EAR_SPL, FORMAT_REAL_EAR_AIDED_GAIN, FORMAT_REAL_EAR_INSERTION_GAIN,
          FORMAT_COUPLER_GAIN, FORMAT_COUPLER_SPL}) {
        // The targets returned for `format` are in that format's own terms, a coupler SPL for
        // example, yet the gain stored for the rating has to be the same insertion gain each time.
        const Prescription_Speech_Levels p = levels(Client{}, format);
        for (int i = 0; i < SII_BAND_COUNT; ++i) {
            const unsigned short f = SII_BAND_FREQUENCIES[i];
            EXPECT_NEAR(p.insertion_gain[i], reig.at(f == 160 ? 200 : f), 1e-9)
                << "format " << format << ", " << f << " Hz";
        }
    }
}

TEST_F(PrescriptionSpeech, HeadphoneHearingLevelsOfAnAdultAreUsedAsMeasured) {
    // The average eardrum SPL at 0 dB HL is the headphone route's own
    // reference, so the dial levels come back, interpolated to the bands.
    Levels dial;
    // The expected values come from the audiogram itself and not from a library report, so this
    // test does not depend on another conversion being right.
    for (const element& e : kSloping) dial[e.frequency] = e.level;
    for (Binaural_Type binaural : {MONAURAL, BINAURAL}) {
        Client c;
        c.binaural = binaural;
        const Prescription_Speech_Levels p = levels(c, FORMAT_REAL_EAR_SPL);
        EXPECT_EQ(p.binaural, binaural == BINAURAL);
        // Listening with two ears is credited by lowering the threshold, not by raising the
        // speech. In the 160 Hz band the expected level is 20 dB for one ear and 18.3 dB for two.
        const double advantage = binaural == BINAURAL ? 1.7 : 0.0;
        for (int i = 0; i < SII_BAND_COUNT; ++i)
            EXPECT_NEAR(p.threshold[i], at(dial, SII_BAND_FREQUENCIES[i]) - advantage, 1e-5)
                << SII_BAND_FREQUENCIES[i] << " Hz, binaural " << binaural;
    }
}

TEST_F(PrescriptionSpeech, AnAdultsThresholdIsTheAdultEquivalentHearingLevel) {
    // Every transducer and unit of an adult ends as ear-canal SPL less the
    // average eardrum SPL at 0 dB HL.
    struct Case {
        Transducer_Type transducer;
        DataContainer::Units unit;
    };
    for (const Case& cs : {Case{TRANSDUCER_INSERT_FOAMTIP, DataContainer::HL},
                           Case{TRANSDUCER_SOUNDFIELD_45, DataContainer::HL},
                           Case{TRANSDUCER_ABR_EARMOLD, DataContainer::nHL},
                           Case{TRANSDUCER_EAR_CANAL_SPL, DataContainer::reSPL}}) {
        Client c;
        c.transducer = cs.transducer;
        c.unit = cs.unit;
        // Thresholds given as SPL are raised by 20 dB, so 250 Hz becomes 40 and 4000 Hz becomes
        // 85. The client holds its own copy of kSloping, and the other cases keep the original
        // levels.
        if (cs.unit == DataContainer::reSPL)
            for (element& e : c.thresholds) e.level += 20;
        // Fits directly instead of through levels(), because the report and the rating have to be
        // read from the same object. The client is monaural, so no advantage is taken off the
        // expected values.
        Kelvra k(c.age);
        fit(k, c, FORMAT_COUPLER_GAIN);
        DataContainer aehl;
        k.report_adult_equivalent_hl(&aehl);
        const Levels expected = levels_of(aehl);
        ASSERT_FALSE(expected.empty()) << cs.transducer;
        Prescription_Speech_Levels p{};
        ASSERT_TRUE(prescription_speech_levels(k, &p)) << cs.transducer;
        for (int i = 0; i < SII_BAND_COUNT; ++i)
            EXPECT_NEAR(p.threshold[i], at(expected, SII_BAND_FREQUENCIES[i]), 1e-5)
                << "transducer " << cs.transducer << ", " << SII_BAND_FREQUENCIES[i] << " Hz";
    }
}

TEST_F(PrescriptionSpeech, AChildsThresholdIsReferredToItsOwnOpenEar) {
    // Ear-canal threshold less the child's predicted 0-degree open-ear gain
    // less the normal threshold in the sound field; binaural for a child too.
    Client c;
    c.age = 9;
    c.type = CLIENT_CHILD;
    c.transducer = TRANSDUCER_INSERT_FOAMTIP;
    c.binaural = BINAURAL;
    Kelvra k(c.age);
    fit(k, c, FORMAT_REAL_EAR_SPL);
    DataContainer threshold_spl, reug, normal(DataContainer::SF), ucl(DataContainer::SF);
    // The UCL output is passed as null because only the thresholds enter the expected value.
    k.report_assessment_data(&threshold_spl, nullptr);
    k.report_predicted_transform(&reug, TRANSFORM_REUG, PROCEDURE_AZIMUTH_0);
    k.report_normal_hearing(&normal, &ucl);
    const Levels expected =
        difference(difference(levels_of(threshold_spl), levels_of(reug)), levels_of(normal));
    // difference() drops frequencies that any of the three reports lacks. Without this size check,
    // at() would interpolate across such a gap and the comparison would rest on fewer points than
    // were measured.
    ASSERT_EQ(expected.size(), kSloping.size());
    Prescription_Speech_Levels p{};
    ASSERT_TRUE(prescription_speech_levels(k, &p));
    EXPECT_TRUE(p.binaural);
    for (int i = 0; i < SII_BAND_COUNT; ++i)
        EXPECT_NEAR(p.threshold[i], at(expected, SII_BAND_FREQUENCIES[i]) - 1.7, 1e-5)
            << SII_BAND_FREQUENCIES[i] << " Hz";
}

TEST_F(PrescriptionSpeech, ARatingIsTheIndexOfThoseLevels) {
    const Prescription_Speech_Levels p = levels(Client{}, FORMAT_COUPLER_SPL);
    double aided[SII_BAND_COUNT];
    // The prescription is applied to the speech, band by band, and the threshold stays as it is.
    // The two ratings therefore differ only in their first argument.
    for (int i = 0; i < SII_BAND_COUNT; ++i) aided[i] = p.speech[i] + p.insertion_gain[i];
    // Exact equality is meant: the index is computed again from the very numbers that were
    // returned, so there is no rounding difference to allow for.
    EXPECT_EQ(p.unaided, speech_intelligibility_index(p.speech, nullptr, p.threshold));
    EXPECT_EQ(p.aided, speech_intelligibility_index(aided, nullptr, p.threshold));
    EXPECT_GT(p.aided, p.unaided);  // a moderate sloping loss gains from its prescription
}

TEST_F(PrescriptionSpeech, NothingToRateWithoutASpeechPrescription) {
    Prescription_Speech_Levels p{};
    // A marker value. The calls below that receive `p` must return false without writing to it,
    // which the last check confirms.
    p.unaided = 0.5;
    Kelvra unfitted(600);
    EXPECT_FALSE(prescription_speech_levels(unfitted, &p));
    Kelvra tone(600);
    const Input_Signal pure_tone(600, 60.0, PURETONE);
    // The tone does produce targets, so the refusal on the next line is due to the kind of signal
    // and not to a fit that failed.
    EXPECT_FALSE(fit(tone, Client{}, FORMAT_REAL_EAR_SPL, &pure_tone).empty());
    EXPECT_FALSE(prescription_speech_levels(tone, &p));
    Kelvra fitted(600);
    fit(fitted, Client{}, FORMAT_REAL_EAR_SPL);
    // The object has a valid speech result here, which leaves the null output as the only reason
    // to refuse.
    EXPECT_FALSE(prescription_speech_levels(fitted, nullptr));
    EXPECT_EQ(p.unaided, 0.5);  // untouched
}

TEST_F(PrescriptionSpeech, MemoryShortageGivesNoRatingOrTheFullOne) {
    Kelvra k(600);
    fit(k, Client{}, FORMAT_REAL_EAR_SPL);
    Prescription_Speech_Levels full{};
    ASSERT_TRUE(prescription_speech_levels(k, &full));
    // One full call has already succeeded on `k`, so this counts the allocations of a repeated
    // call, the same situation as in the loop below.
    const long needed = kelvra_test::count_allocations([&] {
        Prescription_Speech_Levels p;
        prescription_speech_levels(k, &p);
    });
    ASSERT_GT(needed, 0);
    // Moves the failure through the call one allocation at a time, from the first (n = 0) to the
    // last (n = needed - 1). Wherever it strikes, the call must return false and leave the output
    // as it was.
    for (long n = 0; n < needed; ++n) {
        Prescription_Speech_Levels p{};
        p.aided = -7.0;
        bool ok;
        {
            // The inner block ends the simulated shortage before the EXPECT macros run, as they
            // may allocate memory themselves. `ok` is declared outside so that it outlives the
            // block.
            kelvra_test::FailAfter fail(n);
            ok = prescription_speech_levels(k, &p);
        }
        EXPECT_FALSE(ok) << "failing after " << n;
        EXPECT_EQ(p.aided, -7.0) << "failing after " << n;
    }
}

}  // namespace
