// Plausibility of the shipped data seen through the fitting class: normal
// hearing converts to the same eardrum SPL by every route within the known
// differences, and the predicted RECD falls with age to the adult value.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "levels/level_list.h"
#include "store/named_tables.h"
#include "support/data_file.h"
#include "tarvik/kelvra.h"
#include "tarvik/levels.h"

namespace {

using Tarvik::DataContainer;
using Tarvik::Kelvra;

constexpr unsigned short kAdult = 240;

class ShippedDataThroughKelvra : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(Kelvra::set_tarvik_path(KELVRA_BINARY_DIR "/share/kelvra"));
    }
    static void TearDownTestSuite() { kelvra_test::unload_store(); }
};

std::vector<std::uint16_t> grid() {
    return std::vector<std::uint16_t>(
        Tarvik::ALL_VALID_FREQUENCIES,
        Tarvik::ALL_VALID_FREQUENCIES + Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES);
}

// Ear-canal SPL of 0 dB HL at every grid frequency, measured with `transducer`.
DataContainer normal_hearing_spl(Tarvik::Transducer_Type transducer) {
    DataContainer hl(DataContainer::HL);
    for (std::uint16_t f : grid()) hl.insert(f, 0.0);
    Kelvra client(kAdult);
    client.define_assessment(transducer, &hl);
    DataContainer spl;
    client.report_assessment_data(&spl, nullptr);
    return spl;
}

TEST_F(ShippedDataThroughKelvra, NormalHearingReachesTheEardrumAlikeByEveryRoute) {
    // Insert earphone (foam tip) and loudspeaker at 0 degrees, dB SPL, with the
    // differences between the routes the data set documents (up to 4.1 dB).
    const struct {
        std::uint16_t f;
        double insert, sound_field;
    } expected[] = {{250, 17.50, 14.40},
                    {500, 9.50, 8.20},
                    {1000, 5.50, 7.00},
                    {2000, 11.50, 12.70},
                    {4000, 15.00, 10.90}};
    const DataContainer insert = normal_hearing_spl(Tarvik::TRANSDUCER_INSERT_FOAMTIP);
    const DataContainer front = normal_hearing_spl(Tarvik::TRANSDUCER_SOUNDFIELD_0);
    for (const auto& e : expected) {
        SCOPED_TRACE(e.f);
        ASSERT_TRUE(insert.has_level(e.f));
        ASSERT_TRUE(front.has_level(e.f));
        EXPECT_NEAR(insert.level(e.f), e.insert, 0.006);
        EXPECT_NEAR(front.level(e.f), e.sound_field, 0.006);
    }

    // Off-axis loudspeakers: the reference and the open-ear gain shift by the
    // same amount, so the eardrum threshold does not depend on the azimuth.
    EXPECT_EQ(front.size(), Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES);
    for (auto side : {Tarvik::TRANSDUCER_SOUNDFIELD_45, Tarvik::TRANSDUCER_SOUNDFIELD_90}) {
        const DataContainer off_axis = normal_hearing_spl(side);
        ASSERT_EQ(off_axis.size(), front.size());
        for (std::uint16_t f : grid()) EXPECT_NEAR(off_axis.level(f), front.level(f), 1e-5) << f;
    }
}

TEST_F(ShippedDataThroughKelvra, PredictedRecdFallsWithAgeToTheAdultAverage) {
    const struct {
        Tarvik::Acoustic_Transform_Procedures procedure;
        const char* adult_table;
    } couplings[] = {{Tarvik::PROCEDURE_HA2_FOAMTIP, "FOAMTIP_Average_Adult"},
                     {Tarvik::PROCEDURE_HA2_EARMOLD, "EARMOLD_Average_Adult"}};
    for (const auto& coupling : couplings) {
        SCOPED_TRACE(coupling.adult_table);
        kelvra::Level_List_Ptr adult(kelvra::find_named_table(coupling.adult_table));
        ASSERT_TRUE(adult);
        Kelvra client(1);
        DataContainer previous;
        for (unsigned short age = 1; age <= kAdult; ++age) {
            SCOPED_TRACE(age);
            client.set_age(age);
            DataContainer recd;
            client.report_predicted_transform(&recd, Tarvik::TRANSFORM_RECD, coupling.procedure);
            ASSERT_EQ(recd.size(), Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES);
            for (std::uint16_t f : grid()) {
                if (age > 1) {
                    EXPECT_LE(recd.level(f), previous.level(f)) << f << " Hz";
                }
                double a = 0.0;
                ASSERT_EQ(kelvra::level_list_get(adult.get(), f, &a), kelvra::STATUS_OK);
                if (age >= 120) {
                    EXPECT_EQ(recd.level(f), a) << f << " Hz";
                }
            }
            previous = recd;
        }
    }
}

TEST_F(ShippedDataThroughKelvra, FoamTipRecdFollowsTheDocumentedAgeCourse) {
    // dB re HA-2: the excess over the adult value shrinks in proportion to ln(age).
    const struct {
        unsigned short age;
        double at500, at1000, at2000, at4000;
    } expected[] = {{1, 10.00, 15.50, 18.50, 19.50},
                    {12, 6.89, 10.31, 13.31, 14.31},
                    {60, 4.87, 6.95, 9.95, 10.95},
                    {119, 4.01, 5.52, 8.52, 9.52}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.age);
        Kelvra client(e.age);
        DataContainer recd;
        client.report_predicted_transform(&recd, Tarvik::TRANSFORM_RECD,
                                          Tarvik::PROCEDURE_HA2_FOAMTIP);
        EXPECT_NEAR(recd.level(500), e.at500, 0.006);
        EXPECT_NEAR(recd.level(1000), e.at1000, 0.006);
        EXPECT_NEAR(recd.level(2000), e.at2000, 0.006);
        EXPECT_NEAR(recd.level(4000), e.at4000, 0.006);
    }
}

}  // namespace
