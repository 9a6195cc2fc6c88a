// Levels that are not numbers: a NaN or infinite level in any container the
// caller hands over counts as no level at that frequency. Each fitting with
// such levels mixed in must report exactly what the same fitting reports
// with those frequencies simply left out, and no report holds a non-finite
// level.
#include <gtest/gtest.h>
#include <tarvik/tarvik.h>

#include <cmath>
#include <limits>

#include "clients.h"
#include "snapshot.h"
#include "support/data_file.h"

namespace kelvra_reliability {
namespace {

using Tarvik::DataContainer;
using Tarvik::Input_Signal;
using Tarvik::Kelvra;
using Tarvik::Venting_Correction;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Every input of one fitting; `odd` adds non-finite levels at frequencies
// the clean inputs do not hold (and non-finite overall levels).
struct Inputs {
    explicit Inputs(int transducer, bool odd) : client(transducer) {
        const Tarvik::element bands[] = {{500, 55}, {1000, 50}, {2000, 45}, {4000, 40}};
        signal = std::make_unique<Input_Signal>(bands, 4, Tarvik::SPEECH);
        const Tarvik::element custom[] = {{250, -8}, {500, -5}, {750, -2}, {1000, -1}};
        vent = std::make_unique<Venting_Correction>(custom, 4, Venting_Correction::VENT_CUSTOM);
        ct = std::make_unique<DataContainer>(DataContainer::reSPL);
        et = std::make_unique<DataContainer>(DataContainer::reSPL);
        transform = measured_transform(Tarvik::TRANSFORM_RECD);
        if (!odd) return;
        client.thresholds.insert(1500, kNaN);
        client.thresholds.insert(8000, kInf);
        client.second.insert(4000, -kInf);
        client.third.insert(250, kNaN);
        signal->insert(3000, kNaN);
        signal->insert(6000, kInf);
        vent->insert(315, kNaN);
        ct = std::make_unique<DataContainer>(kNaN, DataContainer::reSPL);
        et->insert(1500, kInf);  // its only level: no override
        transform.insert(3000, kNaN);
    }
    Client client;
    std::unique_ptr<Input_Signal> signal;
    std::unique_ptr<Venting_Correction> vent;
    std::unique_ptr<DataContainer> ct, et;
    DataContainer transform;
};

Snapshot fit(const Inputs& in, int format) {
    Kelvra k(600);
    in.client.define(k);
    k.define_transform(Tarvik::TRANSFORM_RECD, &in.transform);
    Targets_Call call;
    call.format = format;
    call.signal = in.signal.get();
    call.venting = in.vent.get();
    call.ct = in.ct.get();
    call.et = in.et.get();
    return targets_and_reports(k, call);
}

TEST(NonFinite, LevelsThatAreNotNumbersCountAsNoLevel) {
    ASSERT_TRUE(kelvra_test::load_shipped_data());
    for (int transducer : {0, 4, 5, 8}) {
        for (int format : {0, 2, 4}) {
            SCOPED_TRACE("transducer " + std::to_string(transducer) + " format " +
                         std::to_string(format));
            const Snapshot clean = fit(Inputs(transducer, false), format);
            const Snapshot odd = fit(Inputs(transducer, true), format);
            ASSERT_FALSE(clean.front().elements.empty()) << "the clean fitting has targets";
            EXPECT_TRUE(same(odd, clean)) << differences(odd, clean);
            for (const Snap& x : odd) {
                for (const auto& e : x.elements) {
                    EXPECT_TRUE(std::isfinite(e.second)) << x.label << " at " << e.first;
                }
            }
        }
    }
    kelvra_test::unload_store();
}

// A container whose every level is not a number is an empty one: a UCL or
// bone conduction of such levels is no measurement (the prediction is used),
// and an override of such levels beside an overall level is that level.
TEST(NonFinite, ContainersOfOnlyNonFiniteLevelsAreEmpty) {
    ASSERT_TRUE(kelvra_test::load_shipped_data());
    struct Case {
        const char* what;
        int transducer;
        bool ucl, bone, ct;
    };
    const Case cases[] = {
        {"UCL", 0, true, false, false},
        {"bone conduction", 4, false, true, false},
        {"ABR correction", 2, true, false, false},
        {"compression threshold beside its overall level", 0, false, false, true},
    };
    const auto fit_with = [](const Case& c, bool odd) {
        Client client(c.transducer);
        if (c.ucl) client.second = DataContainer(client.second.get_unit());
        if (c.bone) client.third = DataContainer(client.third.get_unit());
        if (odd && c.ucl) client.second.insert(1000, kNaN);
        if (odd && c.bone) client.third.insert(2000, -kInf);
        DataContainer ct(55.0, DataContainer::reSPL);
        if (odd && c.ct) ct.insert(2000, kInf);
        const Input_Signal speech(600, Tarvik::Conversation, Tarvik::SPEECH);
        Kelvra k(600);
        client.define(k);
        Targets_Call call;
        call.signal = &speech;
        call.ct = c.ct ? &ct : nullptr;
        return targets_and_reports(k, call);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Snapshot clean = fit_with(c, false);
        ASSERT_FALSE(clean.front().elements.empty()) << "the clean fitting has targets";
        const Snapshot odd = fit_with(c, true);
        EXPECT_TRUE(same(odd, clean)) << differences(odd, clean);
    }
    kelvra_test::unload_store();
}

// The filter leaves finite signals as they are: a signal of one band gets
// the target at its frequency that the same band gets beside a soft second
// band, also at 750, 1500 and 3000 Hz, where the power sum that makes a
// signal's overall level leaves its only band out.
TEST(NonFinite, OneBandSignalsKeepTheirTarget) {
    ASSERT_TRUE(kelvra_test::load_shipped_data());
    const Tarvik::element hl[] = {{250, 30}, {500, 35}, {1000, 40}, {2000, 55}, {4000, 65}};
    const DataContainer thresholds(hl, 5, DataContainer::HL);
    const auto target = [&](const Input_Signal& signal, int circuit, unsigned short f) {
        Kelvra k(600);
        k.define_assessment(Tarvik::TRANSDUCER_INSERT_FOAMTIP, &thresholds);
        Targets_Call call;
        call.binaural = 0;
        call.circuit = circuit;
        call.signal = &signal;
        DataContainer out;
        call.run(k, &out);
        return out.level(f);
    };
    for (int i = 0; i < Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES; ++i) {
        const unsigned short f = Tarvik::ALL_VALID_FREQUENCIES[i];
        const unsigned short other = f == 4000 ? 500 : 4000;
        const Tarvik::element one[] = {{f, 60}};
        const Input_Signal alone(one, 1, Tarvik::SPEECH);
        Input_Signal pair(one, 1, Tarvik::SPEECH);
        pair.insert(other, 20);
        for (int circuit : {0, 1}) {
            SCOPED_TRACE(std::to_string(f) + " Hz, circuit " + std::to_string(circuit));
            const double expected = target(pair, circuit, f);
            ASSERT_NE(expected, Tarvik::CONTAINER_NO_LEVEL);
            EXPECT_EQ(target(alone, circuit, f), expected);
        }
    }
    kelvra_test::unload_store();
}

}  // namespace
}  // namespace kelvra_reliability
