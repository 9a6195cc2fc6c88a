// The batch writes exactly what kelvra-fit's CSV writer writes for each
// client, and its fast level text is exactly level_text().
#include <gtest/gtest.h>
#include <tarvik/tarvik.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "batch.h"
#include "fitting.h"
#include "level_append.h"
#include "output.h"

namespace {

using namespace kelvra_fit;
using namespace kelvra_client;

// Starting from "x" shows that the text is added behind existing content; substr then drops that
// one character. A function that overwrote the string would lose the first character of its text
// here.
std::string appended(double level) {
    std::string out = "x";
    append_level_text(out, level);
    return out.substr(1);
}

TEST(LevelText, FastTextIsLevelTextForTrickyAndRandomDoubles) {
    // The values sit where number formatting tends to change course: signed zero, halves at the
    // sixth digit, small exponents, the smallest subnormal, the limits, infinities and NaN.
    // Comparing texts instead of numbers lets NaN match and tells -0.0 from 0.0 if the text does.
    const double tricky[] = {0.0,
                             -0.0,
                             1.0,
                             0.1,
                             -999.989990234375,
                             -999.9000244140625,
                             39.909981,
                             123456.5,
                             999999.5,
                             1e-5,
                             1.5e-5,
                             9.999999e-5,
                             1e21,
                             5e-324,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double level : tricky) EXPECT_EQ(level_text(level), appended(level)) << level;
    // The fixed seed repeats the same engine sequence in each run, so a mismatch can be
    // reproduced.
    std::mt19937_64 random(10);
    std::uniform_real_distribution<double> levels(-200.0, 200.0);
    for (int i = 0; i < 20000; ++i) {
        const double level = levels(random);
        // Each level is tried in full precision, rounded to a tenth and after a trip through
        // float. For example, 12.34 becomes round(123.4) / 10 = 12.3 in the second form.
        for (double v :
             {level, std::round(level * 10) / 10, static_cast<double>(static_cast<float>(level))}) {
            ASSERT_EQ(level_text(v), appended(v)) << v;
        }
        // Random bits taken as a double reach exponents far outside -200 to 200. Patterns with all
        // exponent bits set, about 1 in 2048, are infinities or NaN and are skipped, since the
        // list above covers those.
        std::uint64_t bits = random();
        double any = 0.0;
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any)) {
            ASSERT_EQ(level_text(any), appended(any)) << any;
        }
    }
}

// Rows as kelvra-fit's CSV writer writes them, keeping only the main
// quantities unless `all`.
std::string reference_rows(const Fit& fit, bool all) {
    static const char* const kMain[] = {
        "threshold",           "ucl_spl",          "targets", "bolt", "compression_threshold",
        "expansion_threshold", "compression_ratio"};
    auto main = [](const std::string& name) {
        for (const char* m : kMain) {
            if (name == m) return true;
        }
        return false;
    };
    // Only the id and format are copied at first; the loops below add the chosen quantities in
    // their original order, which the row comparison depends on.
    Fit kept{fit.id, fit.format, {}, {}, {}};
    for (const Quantity& q : fit.assessment) {
        if (all || main(q.name)) kept.assessment.push_back(q);
    }
    for (const SignalFit& s : fit.signals) {
        SignalFit ks{s.label, {}, all ? s.values : std::vector<Value>{}, {}, {}};  // values: --all only
        for (const Quantity& q : s.quantities) {
            if (all || main(q.name)) ks.quantities.push_back(q);
        }
        // A signal is kept with its label even if none of its quantities passed the filter.
        kept.signals.push_back(ks);
    }
    std::ostringstream out;
    write_csv_rows(out, kept);
    return out.str();
}

TEST(BatchRows, BatchWritesWhatTheCsvWriterWrites) {
    ASSERT_TRUE(Tarvik::Kelvra::set_tarvik_path(KELVRA_DATA_DIR));
    // The rows vary what the parser and the fit have to handle: a comma inside a quoted id, empty
    // fields, and a different transducer and output format in each row.
    const std::string input =
        "id,age_months,transducer,hl_250,hl_500,hl_1000,hl_2000,hl_4000,ucl_1000,ucl_2000,style,"
        "circuit,channels,vent,binaural,format\n"
        "\"quoted, id\",600,insert-foamtip,20,30,40,50,60,,,bte,compression,4,2mm,yes,"
        "real-ear-spl\n"
        "b,96,headphone,40,45,50,55,60,110,115,ite,linear,,1mm,no,coupler-gain\n"
        "c,9,abr-earmold,50,55,60,65,70,,,bte,compression,8,,no,real-ear-insertion-gain\n"
        "d,720,soundfield-45,10,15,20,35,55,,,cic-deep,compression,17,3.5mm,yes,coupler-spl\n";
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "all quantities" : "main quantities");
        std::istringstream in(input);
        std::ostringstream out, errors;
        BatchOptions options;
        // With two threads clients may finish out of turn, yet the output is compared with rows in
        // input order.
        options.threads = 2;
        options.all_quantities = all;
        const BatchSummary summary = run_batch(in, out, errors, options);
        ASSERT_EQ(4u, summary.fitted) << errors.str();

        // The same input is read a second time and fitted one client at a time. Splitting at
        // newlines is enough because no quoted field here spans lines.
        std::istringstream lines(input);
        std::string line;
        std::getline(lines, line);
        const BatchHeader header = parse_batch_header(line);
        std::ostringstream expected;
        write_csv_header(expected);
        // The header counts as row 1, so the first client is row 2 and the last is row 5.
        for (std::size_t row = 2; std::getline(lines, line); ++row) {
            expected << reference_rows(
                fit_client(client_from_row(header, split_csv_line(line), row)), all);
        }
        EXPECT_EQ(expected.str(), out.str());
    }
}

}  // namespace
