// The fitting object's lifecycle and its static members.
#include <gtest/gtest.h>
#include <tarvik/input_signal.h>
#include <tarvik/kelvra.h>

#include <type_traits>

#include "support/data_file.h"

namespace {

using Tarvik::DataContainer;
using Tarvik::Kelvra;

static_assert(!std::is_copy_constructible<Kelvra>::value, "a fitting object owns its records");
static_assert(!std::is_copy_assignable<Kelvra>::value, "a fitting object owns its records");

TEST(Kelvra, VersionNeedsNoObject) { EXPECT_EQ(Kelvra::get_tarvik_version(), 20060608); }

TEST(Kelvra, SetTarvikPathReportsWhetherDataIsCurrent) {
    kelvra_test::unload_store();
    kelvra_test::TempDataFolder no_data;
    EXPECT_FALSE(Kelvra::set_tarvik_path(no_data.path().c_str()));
    EXPECT_FALSE(Kelvra::set_tarvik_path(nullptr));

    kelvra_test::TempDataFolder with_data({{"BTE_MLE", {{1000, 2.5}}}});
    EXPECT_TRUE(Kelvra::set_tarvik_path(with_data.path().c_str()));
    // A later folder without the file keeps the loaded data current.
    EXPECT_TRUE(Kelvra::set_tarvik_path(no_data.path().c_str()));
    DataContainer mle;
    Kelvra(0).report_mic_location_effect(&mle, Tarvik::STYLE_BTE);
    EXPECT_EQ(mle.level(1000), 2.5);
    kelvra_test::unload_store();
}

// A fresh object has no records: reports clear and set their unit, and an
// object that held every record releases them all (checked by the leak
// checker of the sanitizer build).
TEST(Kelvra, FreshObjectReportsEmptyAndReleasesWhatItHolds) {
    Kelvra fresh(120);
    DataContainer bolt(70.0, DataContainer::HL);
    bolt.insert(1000, 50.0);
    fresh.report_bolt(&bolt);
    EXPECT_EQ(bolt.size(), 0);
    EXPECT_EQ(bolt.get_unit(), DataContainer::reSPL);
    EXPECT_EQ(bolt.overall_level(), Tarvik::CONTAINER_NO_LEVEL);

    Kelvra full(300);
    const Tarvik::element t[] = {{500, 40.0}, {1000, 50.0}, {2000, 60.0}};
    DataContainer thresholds(t, 3, DataContainer::HL);
    full.define_assessment(Tarvik::TRANSDUCER_INSERT_FOAMTIP, &thresholds);
    full.define_transform(Tarvik::TRANSFORM_RECD, &thresholds, Tarvik::PROCEDURE_HA1_FOAMTIP);
    Tarvik::Input_Signal signal(300, Tarvik::Conversation, Tarvik::SPEECH);
    DataContainer targets;
    full.report_Kelvra_targets(&targets, &signal, Tarvik::FORMAT_REAL_EAR_SPL, Tarvik::STYLE_BTE,
                               Tarvik::PROGRAM_STANDARD, Tarvik::CLIENT_ADULT, Tarvik::MONAURAL,
                               Tarvik::CIRCUIT_COMPRESSION);
    DataContainer real_ear, field;
    full.report_input_signal(&real_ear, &field);
    EXPECT_EQ(field.get_unit(), DataContainer::SF);  // the object kept a signal copy
}

TEST(Kelvra, SetAgeAffectsOnlyLaterPredictions) {
    kelvra_test::load_tables({{"_1_3_Band_SFt0_Newborn", {{1000, 9.0}, {2000, 9.0}}},
                              {"_1_3_Band_SFt0_Adult", {{1000, 2.0}, {2000, 3.0}}}});
    Kelvra client(1);
    DataContainer out;
    client.report_predicted_transform(&out, Tarvik::TRANSFORM_REUG, Tarvik::PROCEDURE_DEFAULT);
    EXPECT_EQ(out.level(1000), 9.0);
    client.set_age(300);
    client.report_predicted_transform(&out, Tarvik::TRANSFORM_REUG, Tarvik::PROCEDURE_DEFAULT);
    EXPECT_EQ(out.level(1000), 2.0);
    kelvra_test::unload_store();
}

}  // namespace
