// The SII against the published test vectors and the working group's own
// reference results (SII.C), to 1e-6, and case 3 band by band.
#include <gtest/gtest.h>
#include <tarvik/speech_intelligibility.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

using namespace Tarvik;

namespace {

using Bands = std::array<double, SII_BAND_COUNT>;

// Standard speech spectrum level, normal vocal effort (ANSI S3.5 Table 3).
constexpr Bands kNormal = {32.41, 34.48, 34.75, 33.98, 34.59, 34.27, 32.06, 28.30, 25.01,
                           23.00, 20.15, 17.32, 13.18, 11.55, 9.33,  5.31,  2.59,  1.13};

Bands flat(double level) {
    Bands b;
    b.fill(level);
    return b;
}

Bands plus(Bands b, double offset) {
    for (double& x : b) x += offset;
    return b;
}

// 20 dB HL at 250 Hz rising 10 dB an octave to 70 dB HL at 8000 Hz, linear
// against log frequency, 20 dB HL held below 250 Hz.
Bands sloping_audiogram() {
    // Dividing by 250.0 keeps the fraction: 315 Hz gives about 23.3 dB, where an integer division
    // would give 1 and therefore 20 dB.
    Bands t;
    for (int i = 0; i < SII_BAND_COUNT; ++i)
        t[i] = SII_BAND_FREQUENCIES[i] < 250
                   ? 20.0
                   : 20.0 + 10.0 * std::log2(SII_BAND_FREQUENCIES[i] / 250.0);
    return t;
}

// Bands given as runs of (count, level).
Bands runs(std::initializer_list<std::pair<int, double>> parts) {
    std::vector<double> v;
    for (const auto& [count, level] : parts) v.insert(v.end(), count, level);
    // The counts must add up to the number of bands, as in 1 + 1 + 1 + 15 = 18. A wrong total is
    // reported but does not stop the test; the copy below then cuts off the surplus or leaves the
    // remaining bands at 0.
    EXPECT_EQ(v.size(), static_cast<std::size_t>(SII_BAND_COUNT));
    Bands b{};
    for (std::size_t i = 0; i < b.size() && i < v.size(); ++i) b[i] = v[i];
    return b;
}

struct Vector {
    const char* name;
    Bands speech;
    Bands noise;
    Bands threshold;
    double sii;
};

TEST(SpeechIntelligibilityIndex, MeetsEveryTestVectorAndReferenceResult) {
    // Levels go in as speech, noise and threshold, the order in which the index function takes
    // them. Cases 3 and 4 differ only in 25 dB of gain, which lifts the index from about 0.33 to
    // 0.72. Normal speech with a threshold of 0 scores the same at a noise of -50 and of -80, so
    // both count as quiet.
    const Vector vectors[] = {
        {"case 1: normal hearing", kNormal, flat(-50), flat(0), 0.9958251667},
        {"case 2: 40 dB HL", kNormal, flat(-50), flat(40), 0.3823332333},
        {"case 3: sloping loss", kNormal, flat(-50), sloping_audiogram(), 0.3262196482},
        {"case 4: sloping loss, 25 dB gain", plus(kNormal, 25), flat(-50), sloping_audiogram(),
         0.7158865671},
        {"SII.C: normal speech, noise -80", kNormal, flat(-80), flat(0), 0.99582516666667},
        {"SII.C: noise 30, 40 dB HL", kNormal, flat(30), flat(40), 0.2184539329},
        {"SII.C: Annex C.2", flat(54), runs({{1, 40}, {1, 30}, {1, 20}, {15, 0}}), flat(0),
         0.8513748619},
        {"SII.C: mixed bands", runs({{1, 90}, {1, 5}, {12, 40}, {4, -10}}),
         runs({{1, 10}, {1, -10}, {1, -10}, {1, 75}, {10, -10}, {4, 10}}), runs({{1, 90}, {17, 0}}),
         0.4453910059},
        {"SII.C: speech 0", flat(0), flat(-80), flat(0), 0.9247666667},
        {"SII.C: speech 80, noise 20", flat(80), flat(20), flat(0), 0.6891314875},
        {"SII.C: speech 40", flat(40), flat(-50), flat(0), 0.9339307437},
    };
    for (const Vector& v : vectors) {
        EXPECT_NEAR(
            speech_intelligibility_index(v.speech.data(), v.noise.data(), v.threshold.data()),
            v.sii, 1e-6)
            << v.name;
    }
}

TEST(SpeechIntelligibilityIndex, MaskingOfTheReferenceRunStartsAsPublished) {
    const Bands noise = flat(-80), threshold = flat(0);
    Speech_Intelligibility_Bands w;
    speech_intelligibility_index(kNormal.data(), noise.data(), threshold.data(), &w);
    // With noise this low the speech masks itself: the first value is the 32.41 dB of kNormal less
    // 24. The sloping-loss rows below start with the same four figures, rounded, although their
    // noise is -50.
    const double z[] = {8.410000, -1.664717, 0.705214, 0.381701};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(w.masking[i], z[i], 1e-6) << "band " << i + 1;
}

TEST(SpeechIntelligibilityIndex, SlopingLossBandByBand) {
    // Per band: internal noise X', masking Z, disturbance D, audibility K and
    // A, as published (3 and 4 decimals).
    struct Row {
        double x, z, d, k, a;
    };
    // In each row the disturbance equals the internal noise, which is the larger of x and z.
    // Audibility is speech less disturbance plus 15, over 30, limited to 0 and 1: band 1 gives
    // (32.41 - 20.6 + 15) / 30 = 0.8937, and band 12 just (17.32 - 32.3 + 15) / 30 = 0.0007.
    // Columns k and a agree because speech at normal effort is not distorted.
    const Row rows[SII_BAND_COUNT] = {
        {20.600, 8.410, 20.600, 0.8937, 0.8937},   {18.300, -1.665, 18.300, 1.0000, 1.0000},
        {16.100, 0.705, 16.100, 1.0000, 1.0000},   {17.234, 0.382, 17.234, 1.0000, 1.0000},
        {18.581, -1.064, 18.581, 1.0000, 1.0000},  {20.300, 1.109, 20.300, 0.9657, 0.9657},
        {22.534, 0.164, 22.534, 0.8175, 0.8175},   {24.881, -2.843, 24.881, 0.6140, 0.6140},
        {27.500, -5.430, 27.500, 0.4170, 0.4170},  {29.719, -8.926, 29.719, 0.2760, 0.2760},
        {31.381, -13.312, 31.381, 0.1256, 0.1256}, {32.300, -14.092, 32.300, 0.0007, 0.0007},
        {32.019, -17.071, 32.019, 0.0000, 0.0000}, {32.354, -22.284, 32.354, 0.0000, 0.0000},
        {34.100, -24.807, 34.100, 0.0000, 0.0000}, {39.619, -25.540, 39.619, 0.0000, 0.0000},
        {50.754, -30.611, 50.754, 0.0000, 0.0000}, {62.900, -34.291, 62.900, 0.0000, 0.0000},
    };
    const Bands noise = flat(-50), threshold = sloping_audiogram();
    Speech_Intelligibility_Bands w;
    speech_intelligibility_index(kNormal.data(), noise.data(), threshold.data(), &w);
    for (int i = 0; i < SII_BAND_COUNT; ++i) {
        const Row& r = rows[i];
        const unsigned f = SII_BAND_FREQUENCIES[i];
        // Each tolerance is half a unit in the last published decimal: 5e-4 for three places and
        // 5e-5 for four.
        EXPECT_NEAR(w.internal_noise[i], r.x, 5e-4) << f << " Hz";
        EXPECT_NEAR(w.masking[i], r.z, 5e-4) << f << " Hz";
        EXPECT_NEAR(w.disturbance[i], r.d, 5e-4) << f << " Hz";
        EXPECT_NEAR(w.band_audibility[i], r.k, 5e-5) << f << " Hz";
        EXPECT_NEAR(w.audibility[i], r.a, 5e-5) << f << " Hz";
        EXPECT_EQ(w.level_distortion[i], 1.0) << f << " Hz";  // speech at normal effort
    }
}

TEST(SpeechIntelligibilityIndex, LoudSpeechIsDistorted) {
    // Case 4: 25 dB above normal effort, L = 1 - 15/160 in every band.
    const Bands speech = plus(kNormal, 25), threshold = sloping_audiogram();
    Speech_Intelligibility_Bands w;
    speech_intelligibility_index(speech.data(), nullptr, threshold.data(), &w);
    // The first 10 dB above normal effort cost nothing, which leaves 25 - 10 = 15 dB to be divided
    // by 160. The threshold does not enter into this factor.
    for (int i = 0; i < SII_BAND_COUNT; ++i) EXPECT_NEAR(w.level_distortion[i], 0.90625, 1e-12);
}

TEST(SpeechIntelligibilityIndex, NoNoiseMeansQuiet) {
    const Bands threshold = sloping_audiogram(), quiet = flat(-50);
    // The two results are compared exactly, so a null noise pointer has to be handled as -50 dB in
    // each band and not as a separate calculation.
    EXPECT_EQ(speech_intelligibility_index(kNormal.data(), nullptr, threshold.data()),
              speech_intelligibility_index(kNormal.data(), quiet.data(), threshold.data()));
}

TEST(SpeechIntelligibilityIndex, RefusesMissingOrNonFiniteLevels) {
    const Bands good = flat(0);
    Bands bad = flat(0);
    bad[7] = std::numeric_limits<double>::quiet_NaN();
    Bands infinite = flat(0);
    infinite[17] = -std::numeric_limits<double>::infinity();
    Speech_Intelligibility_Bands w{};
    // This marker shows that the input is checked before any output is written. The faulty values
    // sit in the middle of one array and in the last band of another, so a check that stops early
    // would miss them.
    w.masking[0] = 123.0;
    EXPECT_EQ(speech_intelligibility_index(nullptr, nullptr, good.data(), &w), SII_NO_VALUE);
    EXPECT_EQ(speech_intelligibility_index(good.data(), nullptr, nullptr, &w), SII_NO_VALUE);
    EXPECT_EQ(speech_intelligibility_index(bad.data(), nullptr, good.data(), &w), SII_NO_VALUE);
    EXPECT_EQ(speech_intelligibility_index(good.data(), bad.data(), good.data(), &w), SII_NO_VALUE);
    EXPECT_EQ(speech_intelligibility_index(good.data(), nullptr, infinite.data(), &w),
              SII_NO_VALUE);
    EXPECT_EQ(w.masking[0], 123.0);  // left as it was
}

TEST(SpeechIntelligibilityIndex, ExtremeFiniteLevelsStayInRange) {
    // Levels far outside speech still give an index from 0 to 1.
    for (double level : {-1e6, -300.0, 300.0, 1e6}) {
        // Speech, noise and threshold are driven far apart: 300 gives speech of 300, noise of 150
        // and a threshold of -300. At 1e6 the distortion factor would fall to several thousand
        // below zero if it were not limited. A NaN result would fail both comparisons below.
        const Bands speech = flat(level), noise = flat(level / 2), threshold = flat(-level);
        const double sii =
            speech_intelligibility_index(speech.data(), noise.data(), threshold.data());
        EXPECT_GE(sii, 0.0) << level;
        EXPECT_LE(sii, 1.0) << level;
    }
}

TEST(SpeechIntelligibilityIndex, BandwidthTerm) {
    // 10 log10 of the exact one-third-octave width 0.23156 f at 160 and 8000 Hz.
    EXPECT_NEAR(sii_bandwidth_db(0), 10 * std::log10(0.23156 * std::pow(10.0, 2.2)), 0.01);
    EXPECT_NEAR(sii_bandwidth_db(17), 10 * std::log10(0.23156 * std::pow(10.0, 3.9)), 0.01);
    // Valid indices run from 0 to 17; just outside them the function returns 0 instead of reading
    // beyond its bands.
    EXPECT_EQ(sii_bandwidth_db(-1), 0.0);
    EXPECT_EQ(sii_bandwidth_db(18), 0.0);
}

}  // namespace
