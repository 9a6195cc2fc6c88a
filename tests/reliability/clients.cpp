/*
 * Builds fixed assessment data, measured transforms and target calls for the reliability tests.
 * The transducer number picks the units and which containers are filled, and the variant shifts
 * the thresholds in steps of 5 dB. define() then hands over all three containers, filled or not.
 */
#include "clients.h"

#include <initializer_list>

namespace kelvra_reliability {

using Tarvik::DataContainer;
using Tarvik::element;

namespace {

DataContainer levels(std::initializer_list<element> e, DataContainer::Units unit, double shift) {
    DataContainer c(unit);
    for (const element& x : e) c.insert(x.frequency, x.level + shift);
    return c;
}

}  // namespace

Client::Client(int t, int variant) : transducer(t) {
    // Variant 1 turns a threshold of 40 into 45. The values in second do not move with it.
    const double shift = 5.0 * variant;
    if (t == Tarvik::TRANSDUCER_ABR_FOAMTIP || t == Tarvik::TRANSDUCER_ABR_EARMOLD) {
        thresholds =
            levels({{500, 40}, {1000, 45}, {2000, 50}, {4000, 60}}, DataContainer::nHL, shift);
        second = levels({{500, 15}, {1000, 10}, {2000, 5}, {4000, 0}}, DataContainer::NONE, 0);
    } else if (t == Tarvik::TRANSDUCER_EAR_CANAL_SPL) {
        thresholds = levels({{250, 50}, {500, 48}, {1000, 52}, {2000, 64}, {4000, 75}},
                            DataContainer::reSPL, shift);
        second = levels({{500, 110}, {1000, 112}, {2000, 115}}, DataContainer::reSPL, 0);
    } else {
        // Taken for every other number, valid or not. third moves with thresholds, so the 5 dB gap
        // between them holds in each variant: 40 and 35 at 500 Hz.
        thresholds = levels(
            {{250, 35}, {500, 40}, {1000, 45}, {2000, 55}, {3000, 60}, {4000, 65}, {6000, 70}},
            DataContainer::HL, shift);
        second = levels({{500, 95}, {1000, 100}, {2000, 105}}, DataContainer::HL, 0);
        third = levels({{500, 35}, {1000, 40}, {2000, 50}}, DataContainer::HL, shift);
    }
}

void Client::define(Tarvik::Kelvra& k) const {
    k.define_assessment(static_cast<Tarvik::Transducer_Type>(transducer), &thresholds, &second,
                        &third);
}

DataContainer measured_transform(int type) {
    switch (type) {
        case Tarvik::TRANSFORM_REDD:
            return levels({{250, 10}, {500, 12}, {1000, 14}, {2000, 18}, {4000, 20}},
                          DataContainer::NONE, 0);
        case Tarvik::TRANSFORM_REUG:
            return levels({{250, 1}, {500, 2}, {1000, 3}, {2000, 12}, {4000, 15}},
                          DataContainer::NONE, 0);
        default:  // RECD and the aid's RECD
            // An unknown type lands here too. The 1.5 dB shift tells the aid's values from the
            // others: 6.5 against 5 at 250 Hz.
            return levels({{250, 5}, {500, 7}, {1000, 9}, {2000, 12}, {4000, 16}},
                          DataContainer::NONE, type == Tarvik::TRANSFORM_AID_RECD ? 1.5 : 0);
    }
}

void Targets_Call::run(Tarvik::Kelvra& k, DataContainer* targets) const {
    // The plain ints are cast without a range check, so a test can pass values outside the
    // enumerations.
    k.report_Kelvra_targets(
        targets, signal, static_cast<Tarvik::Verification_Format>(format),
        static_cast<Tarvik::Hearing_Aid_Style>(style), static_cast<Tarvik::Program_Type>(program),
        static_cast<Tarvik::Client_Type>(client), static_cast<Tarvik::Binaural_Type>(binaural),
        static_cast<Tarvik::Circuit_Type>(circuit), channels, venting, ct, et);
}

}  // namespace kelvra_reliability
