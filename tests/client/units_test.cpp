// The unit label of each output quantity: what the number is (a level in the
// ear canal, in the sound field or in the 2cc coupler, a gain or difference, a
// ratio), the same in the fit, its JSON and its CSV rows.
#include "units.h"

#include <gtest/gtest.h>
#include <tarvik/tarvik.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "client.h"
#include "fitting.h"
#include "output.h"

using namespace kelvra_client;

namespace {

Client adult() {
    Client c;
    c.age_months = 600;
    c.transducer = Tarvik::TRANSDUCER_INSERT_FOAMTIP;
    c.unit = Tarvik::DataContainer::HL;
    c.thresholds = {{250, 30}, {500, 35}, {1000, 40}, {2000, 55}, {4000, 65}};
    c.signals = default_signals();
    return c;
}

TEST(Units, EveryQuantityIsLabelledWithWhatItMeasures) {
    ASSERT_TRUE(Tarvik::Kelvra::set_tarvik_path(KELVRA_DATA_DIR));
    const std::map<std::string, std::string> fixed{
        {"threshold", "dB SPL"},
        {"ucl_spl", "dB SPL"},
        {"bolt", "dB SPL"},
        {"compression_threshold", "dB SPL"},
        {"expansion_threshold_output", "dB SPL"},
        {"input_bolt", "dB SPL"},
        {"signal_real_ear", "dB SPL"},
        {"normal_threshold", "dB SPL (sound field)"},
        {"signal_sound_field", "dB SPL (sound field)"},
        {"adult_equivalent_hl", "dB HL"},
        {"threshold_2cc", "dB SPL (2cc coupler)"},
        {"ucl_2cc", "dB SPL (2cc coupler)"},
        {"recd", "dB"},
        {"predicted_recd", "dB"},
        {"assessment_transform", "dB"},
        {"mic_location_effect", "dB"},
        {"tereo", "dB"},
        {"compression_ratio", "ratio"},
        {"raw_compression_ratio", "ratio"},
    };
    const struct {
        int format;
        const char* targets;
    } formats[] = {{Tarvik::FORMAT_REAL_EAR_SPL, "dB SPL"},
                   {Tarvik::FORMAT_REAL_EAR_AIDED_GAIN, "dB"},
                   {Tarvik::FORMAT_REAL_EAR_INSERTION_GAIN, "dB"},
                   {Tarvik::FORMAT_COUPLER_GAIN, "dB"},
                   {Tarvik::FORMAT_COUPLER_SPL, "dB SPL (2cc coupler)"}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.format);
        Client c = adult();
        c.format = f.format;
        const Fit fit = fit_client(c);
        std::map<std::string, std::string> got;  // name (name@signal) -> label
        for (const Quantity& q : fit.assessment) got[q.name] = q.unit;
        for (const SignalFit& s : fit.signals) {
            for (const Quantity& q : s.quantities) got[q.name + "@" + s.label] = q.unit;
            for (const Value& v : s.values) got[v.name + "@" + s.label] = v.unit;
        }
        const std::string mid = "@" + fit.signals.at(1).label;
        for (const auto& [name, label] : fixed) {
            const auto it = got.count(name) ? got.find(name) : got.find(name + mid);
            ASSERT_NE(it, got.end()) << name;
            EXPECT_EQ(it->second, label) << name;
        }
        EXPECT_EQ(got.at("targets" + mid), f.targets);
        EXPECT_EQ(got.at("sii_aided" + mid), "SII");

        // The CSV rows carry the fit's label of every quantity.
        std::ostringstream csv;
        write_csv_rows(csv, fit);
        std::istringstream rows(csv.str());
        std::string row;
        int checked = 0;
        while (std::getline(rows, row)) {
            const std::size_t q = row.find(',') + 1, unit = row.rfind(',') + 1;
            std::string name = row.substr(q, row.find(',', q) - q);
            if (!name.empty() && name.front() == '"') name = name.substr(1);
            if (got.count(name) == 0) continue;  // a name with a comma in it
            EXPECT_EQ(row.substr(unit), got.at(name)) << row;
            ++checked;
        }
        EXPECT_GT(checked, 100);
    }
}

// A threshold in the ear canal less the RECD, a difference in dB, is the
// threshold in the coupler: the three labels agree with the levels.
TEST(Units, CouplerThresholdIsTheEarCanalThresholdLessTheRecd) {
    ASSERT_TRUE(Tarvik::Kelvra::set_tarvik_path(KELVRA_DATA_DIR));
    const Fit fit = fit_client(adult());
    const Quantity* threshold = find_quantity(fit.assessment, "threshold");
    const Quantity* recd = find_quantity(fit.signals.at(1).quantities, "recd");
    const Quantity* coupler = find_quantity(fit.signals.at(1).quantities, "threshold_2cc");
    ASSERT_TRUE(threshold && recd && coupler);
    int compared = 0;
    for (const Tarvik::element& t : threshold->levels) {
        for (const Tarvik::element& r : recd->levels) {
            if (r.frequency != t.frequency) continue;
            for (const Tarvik::element& k : coupler->levels) {
                if (k.frequency != t.frequency) continue;
                EXPECT_NEAR(k.level, t.level - r.level, 1e-9) << t.frequency;
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 5);
}

}  // namespace
