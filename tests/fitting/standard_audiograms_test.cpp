// The ten standard audiograms fitted on the shipped data: an adult,
// binaural BTE with a compression circuit. Targets for soft, average and
// loud speech exist at every frequency, are finite and stay within the
// output limit; the average-speech targets and insertion gains are printed
// for review.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fitting/fitting.h"

using namespace kelvra_test;
using Tarvik::DataContainer;
using Tarvik::Input_Signal;
using Tarvik::Kelvra;

namespace {

struct Audiogram {
    std::string name;
    std::vector<Tarvik::element> thresholds;
};

std::vector<Audiogram> read_audiograms() {
    std::ifstream file(KELVRA_SOURCE_DIR "/tests/fitting/standard-audiograms.csv");
    std::vector<Audiogram> out;
    std::string line;
    std::getline(file, line);  // header
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string name, frequency, level;
        std::getline(fields, name, ',');
        std::getline(fields, frequency, ',');
        std::getline(fields, level, ',');
        if (out.empty() || out.back().name != name) out.push_back({name, {}});
        out.back().thresholds.push_back(
            {static_cast<unsigned short>(std::stoi(frequency)), std::stod(level)});
    }
    return out;
}

class StandardAudiograms : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(load_shipped_data()) << "the shipped data file is built by target kelvra_data";
    }
    void TearDown() override { unload_store(); }
};

Levels fit(Kelvra& kelvra, const Input_Signal& signal, Tarvik::Verification_Format format) {
    DataContainer out;
    kelvra.report_Kelvra_targets(&out, &signal, format, Tarvik::STYLE_BTE, Tarvik::PROGRAM_STANDARD,
                                 Tarvik::CLIENT_ADULT, Tarvik::BINAURAL,
                                 Tarvik::CIRCUIT_COMPRESSION);
    return levels_of(out);
}

TEST_F(StandardAudiograms, TargetsExistAreFiniteAndWithinTheOutputLimit) {
    const std::vector<Audiogram> audiograms = read_audiograms();
    ASSERT_EQ(audiograms.size(), 10u);
    const unsigned short shown[] = {500, 1000, 2000, 4000};
    std::printf("average speech (60 dB), adult binaural BTE, compression\n");
    std::printf("%-4s  %-27s  %-27s\n", "", "real-ear SPL (dB)", "insertion gain (dB)");
    std::printf("%-4s  %6s %6s %6s %6s   %6s %6s %6s %6s\n", "", "500", "1000", "2000", "4000",
                "500", "1000", "2000", "4000");
    for (const Audiogram& a : audiograms) {
        SCOPED_TRACE(a.name);
        constexpr unsigned short age = 600;
        Kelvra kelvra(age);
        DataContainer thresholds(a.thresholds.data(), static_cast<int>(a.thresholds.size()),
                                 DataContainer::HL);
        kelvra.define_assessment(Tarvik::TRANSDUCER_INSERT_FOAMTIP, &thresholds);

        Levels average, previous;
        for (Tarvik::Signal_Level effort : {Tarvik::Soft, Tarvik::Conversation, Tarvik::Loud}) {
            const Input_Signal speech(age, effort, Tarvik::SPEECH);
            const Levels t = fit(kelvra, speech, Tarvik::FORMAT_REAL_EAR_SPL);
            DataContainer bolt_report;
            kelvra.report_bolt(&bolt_report);
            ASSERT_EQ(t.size(), static_cast<std::size_t>(Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES))
                << effort;
            for (int i = 0; i < Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES; ++i) {
                const unsigned short f = Tarvik::ALL_VALID_FREQUENCIES[i];
                ASSERT_TRUE(t.count(f)) << effort << " at " << f;
                EXPECT_TRUE(std::isfinite(t.at(f))) << effort << " at " << f;
                // The configuration's limit: the report less its corrections.
                const double limit =
                    bolt_report.level(f) + 3.0 + (f == 200 ? 5.0 : 0.0) + (f == 250 ? 3.0 : 0.0);
                EXPECT_LE(t.at(f), limit + 1e-9) << effort << " at " << f;
                // Louder speech never gets a lower target.
                if (!previous.empty()) {
                    EXPECT_GE(t.at(f), previous.at(f)) << effort << " at " << f;
                }
            }
            previous = t;
            if (effort == Tarvik::Conversation) average = t;
        }
        const Input_Signal speech(age, Tarvik::Conversation, Tarvik::SPEECH);
        const Levels gain = fit(kelvra, speech, Tarvik::FORMAT_REAL_EAR_INSERTION_GAIN);
        std::printf("%-4s ", a.name.c_str());
        for (unsigned short f : shown) std::printf(" %6.1f", average.at(f));
        std::printf("  ");
        for (unsigned short f : shown) std::printf(" %6.1f", gain.count(f) ? gain.at(f) : NAN);
        std::printf("\n");
    }
}

// The SII of average speech unaided and at the insertion-gain targets. A
// prescription makes speech more audible wherever the loss is more than mild;
// for the near-normal N1 (10 dB HL up to 1500 Hz) the targets lie below the
// open ear's response at 160-2500 Hz (negative insertion gain), so aided and
// unaided stay within a few hundredths, and either may be the larger.
TEST_F(StandardAudiograms, PrescriptionMakesSpeechMoreAudibleBeyondMildLoss) {
    const std::vector<Audiogram> audiograms = read_audiograms();
    ASSERT_EQ(audiograms.size(), 10u);
    std::printf("SII, average speech (60 dB), adult binaural BTE, compression, in quiet\n");
    std::printf("%-4s  %-17s  %-17s\n", "", "headphone HL", "insert HL");
    std::printf("%-4s  %8s %8s  %8s %8s\n", "", "unaided", "aided", "unaided", "aided");
    const Tarvik::Transducer_Type transducers[] = {Tarvik::TRANSDUCER_HEADPHONE,
                                                   Tarvik::TRANSDUCER_INSERT_FOAMTIP};
    double previous_unaided[] = {1.0, 1.0}, previous_aided[] = {1.0, 1.0};
    for (const Audiogram& a : audiograms) {
        std::printf("%-4s", a.name.c_str());
        for (int t = 0; t < 2; ++t) {
            SCOPED_TRACE(a.name + (t == 0 ? " headphone" : " insert"));
            constexpr unsigned short age = 600;
            Kelvra kelvra(age);
            DataContainer thresholds(a.thresholds.data(), static_cast<int>(a.thresholds.size()),
                                     DataContainer::HL);
            kelvra.define_assessment(transducers[t], &thresholds);
            const Input_Signal speech(age, Tarvik::Conversation, Tarvik::SPEECH);
            fit(kelvra, speech, Tarvik::FORMAT_REAL_EAR_SPL);
            Tarvik::Prescription_Speech_Levels p;
            ASSERT_TRUE(Tarvik::prescription_speech_levels(kelvra, &p));
            if (a.name == "N1") {
                EXPECT_NEAR(p.aided, p.unaided, 0.02);
            } else {
                EXPECT_GT(p.aided, p.unaided);
            }
            // Along the series N1 to N7 less and less is audible.
            if (a.name[0] == 'N') {
                EXPECT_LE(p.unaided, previous_unaided[t]);
                EXPECT_LT(p.aided, previous_aided[t]);
                previous_unaided[t] = p.unaided;
                previous_aided[t] = p.aided;
            }
            std::printf("  %8.3f %8.3f", p.unaided, p.aided);
        }
        std::printf("\n");
    }
}

}  // namespace
