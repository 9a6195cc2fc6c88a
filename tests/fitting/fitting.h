// A realistic adult client on the small data file, and helpers to run the
// targets call and read containers as frequency maps.
#ifndef KELVRA_TESTS_FITTING_FITTING_H
#define KELVRA_TESTS_FITTING_FITTING_H

#include <gtest/gtest.h>
#include <tarvik/kelvra.h>
#include <tarvik/tarvik.h>

#include <cmath>
#include <map>

#include "fitting/small_tables.h"
#include "support/data_file.h"

namespace kelvra_test {

using Levels = std::map<unsigned short, double>;

inline Levels levels_of(const Tarvik::Container& c) {
    Levels out;
    for (int i = 0; i < c.size(); ++i) out[c[i].frequency] = c[i].level;
    return out;
}

// The options of one targets call; defaults: adult, binaural BTE with a
// compression circuit, average speech, real-ear SPL.
struct Options {
    Tarvik::Verification_Format format = Tarvik::FORMAT_REAL_EAR_SPL;
    Tarvik::Hearing_Aid_Style style = Tarvik::STYLE_BTE;
    Tarvik::Program_Type program = Tarvik::PROGRAM_STANDARD;
    Tarvik::Client_Type client = Tarvik::CLIENT_ADULT;
    Tarvik::Binaural_Type binaural = Tarvik::BINAURAL;
    Tarvik::Circuit_Type circuit = Tarvik::CIRCUIT_COMPRESSION;
    const Tarvik::Channel_Array* channels = nullptr;
    const Tarvik::Venting_Correction* venting = nullptr;
    const Tarvik::DataContainer* ct = nullptr;
    const Tarvik::DataContainer* et = nullptr;
};

// A 50-year-old with a sloping moderate loss measured with foam-tip inserts.
class Fitting : public ::testing::Test {
  protected:
    static constexpr unsigned short kAge = 600;

    void SetUp() override {
        ASSERT_TRUE(load_tables(small_tables()));
        const Tarvik::element hl[] = {{250, 35}, {500, 40}, {1000, 45}, {2000, 55}, {4000, 65}};
        Tarvik::DataContainer thresholds(hl, 5, Tarvik::DataContainer::HL);
        kelvra.define_assessment(Tarvik::TRANSDUCER_INSERT_FOAMTIP, &thresholds);
        // Speech spectra come from the tables, so the signal is made once they are loaded.
        speech = Tarvik::Input_Signal(kAge, Tarvik::Conversation, Tarvik::SPEECH);
    }
    void TearDown() override { unload_store(); }

    Levels targets(const Options& o, const Tarvik::Input_Signal* signal,
                   Tarvik::DataContainer::Units* unit = nullptr) {
        Tarvik::DataContainer out;
        kelvra.report_Kelvra_targets(&out, signal, o.format, o.style, o.program, o.client,
                                     o.binaural, o.circuit, o.channels, o.venting, o.ct, o.et);
        if (unit != nullptr) *unit = out.get_unit();
        return levels_of(out);
    }
    Levels targets(const Options& o = Options()) { return targets(o, &speech); }

    // A report's levels, read into a container that starts with another unit.
    Levels report(void (Tarvik::Kelvra::*fn)(Tarvik::DataContainer*) const) {
        Tarvik::DataContainer out(Tarvik::DataContainer::HL);
        (kelvra.*fn)(&out);
        return levels_of(out);
    }
    Levels report(void (Tarvik::Kelvra::*fn)(Tarvik::DataContainer*, bool) const,
                  bool per_channel = false) {
        Tarvik::DataContainer out(Tarvik::DataContainer::HL);
        (kelvra.*fn)(&out, per_channel);
        return levels_of(out);
    }

    Tarvik::Kelvra kelvra{kAge};
    Tarvik::Input_Signal speech;
};

}  // namespace kelvra_test

#endif
