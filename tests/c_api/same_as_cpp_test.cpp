// The C interface gives the C++ classes' results: every example client is
// fitted by kelvra-fit's C++ fitting and by a C program's calls (c_fit.c),
// and every report agrees exactly, levels and the unit codes the library set.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "c_fit.h"
#include "client_json.h"
#include "fitting.h"
#include "session_json.h"

namespace {

using kelvra_client::Client;
using kelvra_client::Quantity;

// Each client is fitted twice, and the reports of both fits are reduced to lists of this struct.
// The C++ side goes through fit_client and flatten; the C side goes through to_c and c_fit_run,
// which calls collect once per report. expect_same_reports then compares the lists index by index,
// so both sides must report in the same order. A signal of -1 marks an assessment quantity;
// otherwise it is the zero-based place in the signal list.
struct Reported {
    std::string name;
    int signal;
    int unit;  // DataContainer::Units; -1 for an SII
    std::vector<Tarvik::element> levels;
};

// Callback for c_fit_run; `context` is the vector whose address expect_same_reports passes in.
// Names and levels are copied, so the list stays valid after the call whatever becomes of the
// container.
void collect(void* context, const char* name, int signal, const kelvra_levels* levels) {
    auto* out = static_cast<std::vector<Reported>*>(context);
    // rfind with position 0 matches at the start only, so this is a prefix test. SII reports get
    // -1 here because flatten gives them -1 as well.
    const bool sii = std::string(name).rfind("sii_", 0) == 0;
    Reported r{name, signal, sii ? -1 : levels->unit, {}};
    for (size_t i = 0; i < levels->count; ++i) {
        r.levels.push_back({levels->items[i].frequency, levels->items[i].level});
    }
    out->push_back(r);
}

// Borrows the vector's storage without copying: the result holds only while `levels` lives and is
// not resized. An empty vector gives a count of 0.
c_fit_levels view(const kelvra_client::Levels& levels) {
    // The cast below reads one pair type as the other, so a change in the size of either has to
    // stop the build here.
    static_assert(sizeof(Tarvik::element) == sizeof(kelvra_level), "same pair layout");
    return {reinterpret_cast<const kelvra_level*>(levels.data()), levels.size()};
}

// The C description of a client, pointing into `client` and the two buffers.
c_fit_client to_c(const Client& client, std::vector<c_fit_transform>& transforms,
                  std::vector<c_fit_signal>& signals) {
    // Zeroes every field first; an override the client lacks keeps `present` at 0 because of this.
    c_fit_client c{};
    // The client reader accepts ages from 1 to 65535 months, which fit an unsigned short.
    c.age_months = static_cast<unsigned short>(client.age_months);
    c.transducer = client.transducer;
    c.unit = client.unit;
    c.thresholds = view(client.thresholds);
    c.ucl = view(client.ucl);
    c.bone_conduction = view(client.bone_conduction);
    c.abr_correction = view(client.abr_correction);
    // The reference matters: view points into t.values, and a copy of the transform would be gone
    // after each pass.
    for (const auto& t : client.transforms)
        transforms.push_back({t.type, t.procedure, view(t.values)});
    // Taken only after the loop, since push_back may move the vector's storage.
    c.transforms = transforms.data();
    c.transform_count = transforms.size();
    c.style = client.style;
    c.circuit = client.circuit;
    // 0 stands for a client that gives no channel count.
    c.channel_count = client.channel_count.value_or(0);
    c.cutoffs = client.cutoffs.data();
    c.cutoff_count = client.cutoffs.size();
    c.vent = client.vent;
    c.vent_levels = view(client.vent_levels);
    c.program = client.program;
    c.client_type = client.client_type;
    c.binaural = client.binaural ? 1 : 0;
    c.format = client.format;
    // `list` may be a temporary copy of the defaults. Only kind, effort and level are taken from
    // it, so no pointer into it outlives this function.
    const auto list = client.signals.empty() ? kelvra_client::default_signals() : client.signals;
    for (const auto& s : list) {
        // Whatever is not one of the three kinds tested goes over as C_FIT_COMPOSITE, so a new
        // kind needs a branch of its own.
        const int kind = s.kind == kelvra_client::Signal::SPEECH_EFFORT  ? C_FIT_EFFORT
                         : s.kind == kelvra_client::Signal::SPEECH_LEVEL ? C_FIT_LEVEL
                         : s.kind == kelvra_client::Signal::PURE_TONE    ? C_FIT_PURE_TONE
                                                                         : C_FIT_COMPOSITE;
        signals.push_back({kind, s.effort, s.level});
    }
    c.signals = signals.data();
    c.signal_count = signals.size();
    // The pairs hold addresses, so one loop body reads either override and writes straight into
    // `c`.
    for (auto [from, to] : {std::pair{&client.compression_override, &c.compression},
                            std::pair{&client.expansion_override, &c.expansion}}) {
        if (!*from) continue;
        to->present = 1;
        // A single threshold of 55 gives overall_only 1 and overall 55.0. A list by frequency
        // gives overall_only 0 and overall 0.0, with the list in `levels`.
        to->overall_only = (*from)->overall.has_value() ? 1 : 0;
        to->overall = (*from)->overall.value_or(0.0);
        to->levels = view((*from)->levels);
    }
    return c;
}

// Sets the order the C side has to match: the assessment first, then for each signal its
// quantities followed by its SII values.
std::vector<Reported> flatten(const kelvra_client::Fit& fit) {
    std::vector<Reported> out;
    for (const Quantity& q : fit.assessment) out.push_back({q.name, -1, q.library_unit, q.levels});
    for (std::size_t s = 0; s < fit.signals.size(); ++s) {
        for (const Quantity& q : fit.signals[s].quantities) {
            // A measured response and its deviation come from the client file, not the library.
            if (q.name == "measured" || q.name == "deviation") continue;
            out.push_back({q.name, static_cast<int>(s), q.library_unit, q.levels});
        }
        // The prescription's SII, as one level at frequency 0.
        for (const kelvra_client::Value& v : fit.signals[s].values) {
            if (v.name == "sii_unaided" || v.name == "sii_aided")
                out.push_back({v.name, static_cast<int>(s), -1, {{0, v.value}}});
        }
    }
    return out;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which then fails in the JSON reader.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fits `client` through kelvra-fit's C++ fitting and through the C calls and
// compares every report; `speech` when the client has a speech signal to rate.
void expect_same_reports(const Client& client, bool speech = true) {
    const std::vector<Reported> expected = flatten(kelvra_client::fit_client(client));

    // `c` points into these two vectors and into `client`, so all three must stay unchanged until
    // c_fit_run returns.
    std::vector<c_fit_transform> transforms;
    std::vector<c_fit_signal> signals;
    const c_fit_client c = to_c(client, transforms, signals);
    std::vector<Reported> got;
    // A failed ASSERT leaves only this function; the caller's loop goes on to the next client.
    ASSERT_EQ(c_fit_run(&c, collect, &got), KELVRA_OK) << kelvra_last_error();

    // Equal sizes are required before the loop, which indexes both lists with the same `i`.
    ASSERT_EQ(got.size(), expected.size());
    std::size_t targets_levels = 0, sii_values = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(expected[i].name + " of signal " + std::to_string(expected[i].signal));
        EXPECT_EQ(got[i].name, expected[i].name);
        EXPECT_EQ(got[i].signal, expected[i].signal);
        EXPECT_EQ(got[i].unit, expected[i].unit);
        ASSERT_EQ(got[i].levels.size(), expected[i].levels.size());
        for (std::size_t j = 0; j < got[i].levels.size(); ++j) {
            EXPECT_EQ(got[i].levels[j].frequency, expected[i].levels[j].frequency);
            // Compared without a tolerance: even a difference in the last bit of the double fails.
            EXPECT_EQ(got[i].levels[j].level, expected[i].levels[j].level);
        }
        // Two empty lists would also compare equal, so the counts show that there was something to
        // compare.
        if (got[i].name == "targets") targets_levels += got[i].levels.size();
        if (got[i].name == "sii_aided") ++sii_values;
    }
    EXPECT_GT(targets_levels, 0u) << "the client has targets to compare";
    if (speech) {
        EXPECT_GT(sii_values, 0u) << "the client has a speech signal to rate";
    }
}

TEST(CInterface, EveryExampleClientGivesTheReportsOfTheCppClasses) {
    ASSERT_EQ(kelvra_load_data(KELVRA_DATA_DIR), KELVRA_OK) << kelvra_last_error();
    int examples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(KELVRA_EXAMPLES_DIR)) {
        // The iterator does not descend, so the documents in the fhir subfolder are not taken for
        // client files.
        if (entry.path().extension() != ".json") continue;
        ++examples;
        // A session file: each ear is a client of its own.
        const kelvra_client::ClientFile file = kelvra_client::client_file_from_json_text(
            read_file(entry.path()), entry.path().stem().string());
        // A plain client file adds one entry with an empty ear name; a session adds one entry per
        // ear it holds.
        std::vector<std::pair<std::string, Client>> clients;
        if (file.client) clients.emplace_back("", *file.client);
        if (file.session) {
            for (kelvra_client::Ear e : file.session->ears())
                clients.emplace_back(kelvra_client::ear_word(e), *file.session->ear(e));
        }
        for (const auto& [ear, client] : clients) {
            SCOPED_TRACE(entry.path().filename().string() + " " + ear);
            expect_same_reports(client);
        }
    }
    // Without a minimum, a folder with no client files would pass with nothing compared.
    EXPECT_GE(examples, 6);
}

// A pure tone louder than the speech spectra carries only its overall level,
// from which the library prescribes: the C interface hands it over as well.
TEST(CInterface, ALoudPureToneGivesTheReportsOfTheCppClasses) {
    ASSERT_EQ(kelvra_load_data(KELVRA_DATA_DIR), KELVRA_OK) << kelvra_last_error();
    for (const char* level : {"90", "110"}) {
        SCOPED_TRACE(level);
        const Client client = kelvra_client::client_from_json_text(
            std::string(R"({"age_months": 600, "assessment": {"transducer": "insert-foamtip",
              "thresholds": [{"frequency": 500, "level": 40}, {"frequency": 1000, "level": 50},
              {"frequency": 2000, "level": 60}, {"frequency": 4000, "level": 70}]},
              "signal": [{"type": "pure-tone", "level": )") +
                level + "}]}",
            "tone");
        // A lone pure tone is not held to having an SII value, hence false.
        expect_same_reports(client, false);
    }
}

}  // namespace
