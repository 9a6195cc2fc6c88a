/*
 * Supplies values for what a client's input leaves out and refuses clients that cannot get
 * targets. The functions keep no state. The check takes its place names from the caller, so errors
 * can point into whatever input the client came from.
 */
#include "client.h"

#include <set>

#include "input_error.h"

namespace kelvra_client {

std::vector<Signal> default_signals() {
    return {{Signal::SPEECH_EFFORT, 52, 52, "soft speech"},
            {Signal::SPEECH_EFFORT, 60, 60, "average speech"},
            {Signal::SPEECH_EFFORT, 74, 74, "loud speech"}};
}

bool is_abr(int transducer) { return transducer == 2 || transducer == 3; }

// Transducers 2 and 3 give unit 4, transducer 8 gives 2, and any other number gives 1.
int default_unit(int transducer) { return is_abr(transducer) ? 4 : transducer == 8 ? 2 : 1; }

// 216 months are 18 years: 215 gives type 0, 216 gives type 1.
int default_client_type(unsigned age_months) { return age_months >= 216 ? 1 : 0; }

namespace {

// How many levels lie on the frequencies the library uses.
std::size_t used_count(const Levels& levels) {
    // A set, so a frequency listed twice counts once.
    std::set<unsigned> used;
    for (const Tarvik::element& e : levels) {
        for (int i = 0; i < Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES; ++i) {
            if (Tarvik::ALL_VALID_FREQUENCIES[i] == e.frequency) used.insert(e.frequency);
        }
    }
    return used.size();
}

}  // namespace

void check_can_yield_targets(const Client& c, const std::string& age_where,
                             const std::string& thresholds_where, const std::string& ucl_where) {
    // Tests run in the order age, thresholds, UCL, and the first failure is the one reported.
    if (c.age_months == 0)
        throw InputError(age_where, "no targets at age 0: the age is at least 1 month");
    if (used_count(c.thresholds) < 2)
        throw InputError(thresholds_where,
                         "no targets: fewer than two thresholds at the frequencies the library "
                         "uses (200, 250, 315, ... 8000 Hz; see docs/client-format.md)");
    // An empty UCL list passes, but one with a single usable level does not.
    if (!c.ucl.empty() && used_count(c.ucl) < 2)
        throw InputError(ucl_where,
                         "no targets: a measured UCL needs levels at two or more of the "
                         "frequencies the library uses (leave it out to have it predicted)");
}

}  // namespace kelvra_client
