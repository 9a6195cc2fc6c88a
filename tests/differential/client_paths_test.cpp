// The client layer's shortcuts against one fitting per signal, on random
// clients. A client's later signals take the reports that do not depend on
// the signal (BOLT, thresholds, ratios) from the first signal with targets,
// the library takes its result over from one signal to the next, and the
// CSV writer formats a quantity's rows once when the signal before gave the
// same levels. Every signal of a client must report exactly what a client of
// that signal alone reports, and the CSV rows must be those fittings' rows.
#include <gtest/gtest.h>
#include <tarvik/tarvik.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "client.h"
#include "fitting.h"
#include "output.h"

namespace {

using kelvra_client::Client;
using kelvra_client::Fit;
using kelvra_client::Levels;
using kelvra_client::Quantity;
using kelvra_client::Signal;
using kelvra_client::SignalFit;
using kelvra_client::Value;

// Must not exceed the length of ALL_VALID_FREQUENCIES: the code below reads that many entries from
// it by pointer and by index.
constexpr int kGridSize = 21;

// One engine feeds every draw, so a seed fixes the whole client. Adding, removing or reordering a
// draw changes all that follows it, and with it what a reported seed reproduces.
class Random {
  public:
    explicit Random(unsigned seed) : engine_(seed) {}
    // Both ends are included: in(0, 5) can give six values.
    int in(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(engine_); }
    // n distinct grid frequencies in random order.
    std::vector<unsigned short> grid_pick(int n) {
        std::vector<unsigned short> all(Tarvik::ALL_VALID_FREQUENCIES,
                                        Tarvik::ALL_VALID_FREQUENCIES + kGridSize);
        std::shuffle(all.begin(), all.end(), engine_);
        // Cutting the shuffled grid gives n different frequencies. n must lie in 0 to 21; a larger
        // one would pad the result with zeros.
        all.resize(static_cast<std::size_t>(n));
        return all;
    }
    Levels levels(int count, int low, int high) {
        Levels out;
        // The frequencies stay in shuffled order, so the client layer is also given lists that are
        // not ascending. The levels are whole numbers.
        for (unsigned short f : grid_pick(count)) {
            out.push_back({f, static_cast<double>(in(low, high))});
        }
        return out;
    }

  private:
    std::mt19937 engine_;
};

Signal random_signal(Random& r, std::size_t index) {
    Signal s;
    // A draw of 0 to 9 sets the mix: 0 to 5 give bands (60 %), and 6, 7, 8 and 9 give an effort, a
    // speech level, a pure tone and a composite, 10 % each.
    const int kind = r.in(0, 9);
    if (kind < 6) {
        s.kind = Signal::BANDS;
        s.type = r.in(0, 2);
        // Four in ten band signals get just 1 to 3 bands; the others get any count from 1 to 21.
        s.bands = r.levels(r.chance(0.4) ? r.in(1, 3) : r.in(1, kGridSize), 30, 90);
    } else if (kind == 6) {
        s.kind = Signal::SPEECH_EFFORT;
        const int efforts[] = {52, 60, 65, 72, 74, 83};
        s.effort = efforts[r.in(0, 5)];
    } else {
        s.kind = kind == 7   ? Signal::SPEECH_LEVEL
                 : kind == 8 ? Signal::PURE_TONE
                             : Signal::COMPOSITE;
        s.level = r.in(45, 95);
    }
    s.label = "signal " + std::to_string(index);
    return s;
}

Client random_client(Random& r) {
    Client c;
    c.id = "c";
    // The product of two draws runs from 1 to 960 months and favours small ages, so young clients
    // come up often.
    c.age_months = static_cast<unsigned>(r.in(1, 12) * r.in(1, 80));
    c.transducer = r.in(0, 8);
    c.unit = kelvra_client::default_unit(c.transducer);
    // Usually the type that goes with the age, which is why the age is drawn first; otherwise
    // either type, whatever the age.
    c.client_type = r.chance(0.8) ? kelvra_client::default_client_type(c.age_months) : r.in(0, 1);
    const bool spl = c.transducer == 8;
    const int base = r.in(0, 70) + (spl ? 20 : 0);
    const int slope = r.in(-2, 5);
    for (int k = 0; k < kGridSize; ++k) {
        if (!r.chance(0.5)) continue;
        // The product is formed before the integer division, which rounds towards zero: base 40,
        // slope 5 and k = 3 give 40 + 15 / 2 = 47, and slope -1 gives 40 - 1 = 39.
        c.thresholds.push_back(
            {Tarvik::ALL_VALID_FREQUENCIES[k], static_cast<double>(base + slope * k / 2)});
    }
    // The optional lists depend on the transducer: an ABR client may get a correction but no UCL
    // or bone conduction, and bone conduction is also left out for transducer 8.
    if (kelvra_client::is_abr(c.transducer)) {
        if (r.chance(0.4)) c.abr_correction = r.levels(r.in(2, 6), -10, 20);
    } else {
        if (r.chance(0.3)) c.ucl = r.levels(r.in(2, 6), 100 + (spl ? 10 : 0), 125);
        if (!spl && r.chance(0.2)) c.bone_conduction = r.levels(r.in(2, 4), base, base + 10);
    }
    c.style = r.in(0, 7);
    c.circuit = r.in(0, 1);
    if (r.chance(0.5)) c.channel_count = r.in(1, 17);
    c.vent = r.in(0, 5);
    // Vents 4 and 5 come with explicit levels; the lower numbers stand on their own.
    if (c.vent >= 4) c.vent_levels = r.levels(r.in(1, 8), -12, 0);
    c.program = r.in(0, 1);
    c.binaural = r.chance(0.5);
    c.format = r.in(0, 4);
    // The two overrides use different forms: compression gets an overall level without a list,
    // expansion a list without an overall level.
    if (r.chance(0.2)) c.compression_override = kelvra_client::Override{{}, r.in(45, 65)};
    if (r.chance(0.2))
        c.expansion_override = kelvra_client::Override{r.levels(r.in(1, 5), 20, 40), {}};
    // At least two signals, since with one there is no earlier signal to take anything over from.
    const int signals = r.in(2, 5);
    for (int i = 0; i < signals; ++i)
        c.signals.push_back(random_signal(r, static_cast<std::size_t>(i)));
    return c;
}

// Compares the bits of each level, so 0.0 and -0.0 differ while two NaNs with the same bits agree.
// Order counts too.
bool same_levels(const Levels& a, const Levels& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].frequency != b[i].frequency ||
            std::memcmp(&a[i].level, &b[i].level, sizeof(double)) != 0) {
            return false;
        }
    }
    return true;
}

std::string text_of(const Levels& levels) {
    std::ostringstream s;
    // 17 significant digits tell any two different finite doubles apart, so a mismatch in the last
    // bit is visible in the failure text.
    s.precision(17);
    for (const auto& e : levels) s << ' ' << e.frequency << '=' << e.level;
    return levels.empty() ? " (none)" : s.str();
}

// The differences between one signal of the whole client and the same
// signal fitted alone, as text.
std::string differences(const SignalFit& got, const SignalFit& alone) {
    std::ostringstream out;
    if (got.label != alone.label) out << "  label " << got.label << " / " << alone.label << "\n";
    if (got.quantities.size() != alone.quantities.size()) {
        out << "  " << got.quantities.size() << " quantities, alone " << alone.quantities.size()
            << "\n";
    }
    // Pairs entries by position and stops at the shorter list. A count mismatch is reported above,
    // and the entries both sides have are still compared.
    for (std::size_t i = 0; i < got.quantities.size() && i < alone.quantities.size(); ++i) {
        const Quantity& a = got.quantities[i];
        const Quantity& b = alone.quantities[i];
        if (a.name != b.name || a.unit != b.unit || !same_levels(a.levels, b.levels)) {
            out << "  " << a.name << " (" << a.unit << "):" << text_of(a.levels) << "\n  alone "
                << b.name << " (" << b.unit << "):" << text_of(b.levels) << "\n";
        }
    }
    if (got.values.size() != alone.values.size()) {
        out << "  " << got.values.size() << " values, alone " << alone.values.size() << "\n";
    }
    for (std::size_t i = 0; i < got.values.size() && i < alone.values.size(); ++i) {
        const Value& a = got.values[i];
        const Value& b = alone.values[i];
        if (a.name != b.name || a.unit != b.unit || a.frequency != b.frequency ||
            std::memcmp(&a.value, &b.value, sizeof(double)) != 0) {
            out << "  " << a.name << " = " << a.value << ", alone " << b.name << " = " << b.value
                << "\n";
        }
    }
    return out.str();
}

// Starts from an empty string, so the text and its length belong to this fit alone; the test uses
// that length as an offset.
std::string csv_rows(const Fit& fit) {
    std::string rows;
    kelvra_client::append_csv_rows(rows, fit);
    return rows;
}

std::string describe(const Client& c) {
    std::ostringstream s;
    s << "age " << c.age_months << " transducer " << c.transducer << " thresholds"
      << text_of(c.thresholds) << " ucl" << text_of(c.ucl) << " style " << c.style << " circuit "
      << c.circuit << " vent " << c.vent << " format " << c.format << " binaural " << c.binaural
      << "\n  signals:";
    for (const Signal& x : c.signals) {
        s << " [kind " << x.kind << " type " << x.type << " level " << x.level << " effort "
          << x.effort << text_of(x.bands) << "]";
    }
    return s.str();
}

TEST(ClientPaths, EverySignalReportsWhatItReportsAlone) {
    ASSERT_TRUE(Tarvik::Kelvra::set_tarvik_path(KELVRA_DATA_DIR));
    constexpr unsigned kClients = 300;
    int failed = 0, reused = 0;
    // Three failing clients end the loop, which keeps a widespread fault from filling the log.
    for (unsigned i = 0; i < kClients && failed < 3; ++i) {
        // Each client has its own seed, so a failing one can be rebuilt without running those
        // before it.
        Random r(5000 + i);
        const Client client = random_client(r);
        const Fit whole = kelvra_client::fit_client(client);
        ASSERT_EQ(whole.signals.size(), client.signals.size());
        // The rows of the client are its assessment's, then each signal's as
        // a client of that signal alone writes them.
        Fit assessment_only = whole;
        // With the signals removed, formatting the copy yields just the rows that belong to the
        // assessment.
        assessment_only.signals.clear();
        std::string expected_rows = csv_rows(assessment_only);
        std::string found;
        int with_targets = 0;
        for (std::size_t s = 0; s < client.signals.size(); ++s) {
            // Same client, one signal, fitted from the start: there is no previous signal whose
            // reports or levels it could take over.
            Client one = client;
            one.signals = {client.signals[s]};
            Fit alone = kelvra_client::fit_client(one);
            const std::string d = differences(whole.signals[s], alone.signals.at(0));
            if (!d.empty()) found += "signal " + std::to_string(s) + ":\n" + d;
            // Must be formatted before the signals are cleared below, as the next steps need both
            // the full text and the text without signals.
            const std::string all_rows = csv_rows(alone);
            alone.signals.clear();
            // The assessment rows come first, so their length is where the signal's rows begin:
            // with 200 characters of assessment in a text of 900, the last 700 are appended. This
            // keeps the assessment rows from being repeated for each signal.
            expected_rows += all_rows.substr(csv_rows(alone).size());
            const Quantity* targets =
                kelvra_client::find_quantity(whole.signals[s].quantities, "targets");
            // Adds 1 when the signal has a non-empty target list. The null test comes first
            // because the quantity may be absent.
            with_targets += targets != nullptr && !targets->levels.empty();
        }
        // Counts clients where sharing could happen at all. The final check wants more than 300 /
        // 3 = 100 of them, so the test cannot pass on clients that never use the shortcut.
        reused += with_targets >= 2;
        // Compares the text as a whole, so a row that is missing, repeated or out of order fails
        // as well as a wrong figure.
        if (csv_rows(whole) != expected_rows)
            found += "the CSV rows differ from the signals' own\n";
        if (!found.empty()) {
            ++failed;
            ADD_FAILURE() << "client " << i << " (seed " << 5000 + i << "): " << describe(client)
                          << "\n"
                          << found;
        }
    }
    // Most clients have two signals with targets, whose reports are shared.
    EXPECT_GT(reused, static_cast<int>(kClients) / 3);
}

}  // namespace
