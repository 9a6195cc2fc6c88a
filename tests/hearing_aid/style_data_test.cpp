/*
 * Checks what a hearing-aid style number selects: its MLE table, depth correction, coupling and
 * coupler, and the RECD record and levels that follow from them. The fixture loads a small set of
 * fake tables before each test and drops them afterwards. All levels sit at 1000 Hz, which keeps
 * the expected sums short. Styles are written as plain numbers and cast to Style, so numbers
 * without a row go through the same calls as real ones.
 */
#include "hearing_aid/style_data.h"

#include <gtest/gtest.h>

#include "signals/signal_tables.h"
#include "store/named_tables.h"
#include "support/alloc_failure.h"
#include "transforms/recd.h"
#include "transforms/typed_record.h"

using namespace kelvra;
using namespace kelvra_test;

namespace {

// Each MLE table holds one distinct level, so a result names its table.
const std::vector<kelvra_test::Table> k_tables = {
    {"BTE_MLE", {{1000, 1.0}}},
    {"ITC_MLE", {{1000, 2.0}}},
    {"ITE_MLE", {{1000, 3.0}}},
    {"BODY_MLE", {{1000, 4.0}}},
    {"CIC_DEEP_MLE", {{1000, 5.0}}},
    {"CIC_SHALLOW_MLE", {{1000, 6.0}}},
    {"CIC_depth_correction", {{1000, 9.0}}},
    // Adult RECDs (HA2): earmold 10 dB, foam tip 20 dB; HA2 is 5 dB above HA1.
    {"EARMOLD_In_Coefficient", {{1000, 0.0}}},
    {"EARMOLD_Constant", {{1000, 0.0}}},
    {"EARMOLD_Average_Adult", {{1000, 10.0}}},
    {"FOAMTIP_In_Coefficient", {{1000, 0.0}}},
    {"FOAMTIP_Constant", {{1000, 0.0}}},
    {"FOAMTIP_Average_Adult", {{1000, 20.0}}},
    {"HA1_to_HA2", {{1000, 5.0}}},
};

// Gives each test a freshly loaded store. If loading fails, the assertion in SetUp keeps the test
// body from running.
class StyleData : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(load_tables(k_tables)); }
    // This also runs after a test that has already unloaded the store itself, so unloading twice
    // has to be harmless.
    void TearDown() override { unload_store(); }
};

TEST_F(StyleData, StyleTableRows) {
    struct Case {
        std::uint32_t style;
        double mle;  // the level of the MLE table read
        Tag coupling;
        Tag coupler;
        // Whether the style reads CIC_depth_correction (9.0); otherwise an empty list is expected.
        bool depth;
    };
    // Styles 6 and 7 share the MLE table of style 0 but not its coupling or coupler, so the
    // columns have to be looked up separately. Only style 0 is paired with HA2, and only styles 4
    // and 6 take the depth correction.
    const Case cases[] = {
        {0, 1.0, coupling_tag_EARMOLD(), coupler_tag_HA2(), false},
        {1, 2.0, coupling_tag_FOAMTIP(), coupler_tag_HA1(), false},
        {2, 3.0, coupling_tag_FOAMTIP(), coupler_tag_HA1(), false},
        {3, 4.0, coupling_tag_EARMOLD(), coupler_tag_HA1(), false},
        {4, 5.0, coupling_tag_FOAMTIP(), coupler_tag_HA1(), true},
        {5, 6.0, coupling_tag_FOAMTIP(), coupler_tag_HA1(), false},
        {6, 1.0, coupling_tag_FOAMTIP(), coupler_tag_HA1(), true},
        {7, 1.0, coupling_tag_FOAMTIP(), coupler_tag_HA1(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const Level_Table mle(style_mle(Style{c.style}));
        EXPECT_EQ(pairs_of(mle.get()), (Pairs{{1000, c.mle}}));
        EXPECT_EQ(style_coupling(Style{c.style}), c.coupling);
        EXPECT_EQ(style_coupler(Style{c.style}), c.coupler);
        const Pairs depth = c.depth ? Pairs{{1000, 9.0}} : Pairs{};
        EXPECT_EQ(pairs_of(style_depth_correction(Style{c.style}).get()), depth);
        // The tables are read in place: a shortage loses neither of them.
        kelvra_test::FailAfter fail(0);
        EXPECT_EQ(pairs_of(style_mle(Style{c.style}).get()), (Pairs{{1000, c.mle}}));
        EXPECT_EQ(pairs_of(style_depth_correction(Style{c.style}).get()), depth);
    }
}

TEST_F(StyleData, StyleWithoutRowGivesNone) {
    Typed_Record_Ptr recd(recd_predicted(240, coupling_tag_FOAMTIP()));
    // 8 is the first number after the last row. The all-ones value would turn into -1 in a signed
    // comparison and slip under an upper bound.
    for (Style style : {Style{8}, Style{0xFFFFFFFFu}}) {
        EXPECT_EQ(style_mle(style).get(), nullptr);
        EXPECT_EQ(style_depth_correction(style).get(), nullptr);
        EXPECT_EQ(style_coupling(style), nullptr);
        EXPECT_EQ(style_recd_record(240, style, recd.get()), nullptr);
        // The missing row decides the result, whether or not a record is offered for reuse.
        EXPECT_EQ(style_recd_record(240, style, nullptr), nullptr);
        EXPECT_EQ(style_recd_coupler(recd.get(), style), nullptr);
    }
    // A style that has a row still yields no table once the store is gone, because the levels live
    // there and not in the style data.
    unload_store();
    EXPECT_EQ(style_mle(Style::BTE).get(), nullptr);
}

TEST_F(StyleData, RecdRecordReusedOnlyForTheStylesCoupling) {
    Typed_Record_Ptr measured(recd_predicted(240, coupling_tag_FOAMTIP()));
    Level_List_Ptr values = make_list({{1000, 7.0}});
    ASSERT_EQ(recd_set_measured(measured.get(), values.get(), coupler_tag_HA1()), STATUS_OK);

    struct Case {
        std::uint32_t style;
        const Typed_Record* given;
        Tag coupling;
        double ha1;
    };
    // The tables hold HA2 values, and HA1 is 5 dB lower: a predicted earmold gives 10 - 5 = 5 and
    // a predicted foam tip 20 - 5 = 15. The measured 7 was entered as HA1 and comes back
    // unchanged.
    const Case cases[] = {
        {2, measured.get(), coupling_tag_FOAMTIP(), 7.0},  // the measured one, cloned
        {0, measured.get(), coupling_tag_EARMOLD(), 5.0},  // predicted earmold instead
        {3, nullptr, coupling_tag_EARMOLD(), 5.0},
        {7, nullptr, coupling_tag_FOAMTIP(), 15.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Typed_Record_Ptr chosen(style_recd_record(240, Style{c.style}, c.given));
        ASSERT_TRUE(chosen);
        // The result is owned by the caller and freed separately, so handing back the given
        // pointer would free the same record twice.
        EXPECT_NE(chosen.get(), c.given);
        Tag coupling = nullptr;
        ASSERT_EQ(recd_coupling(chosen.get(), &coupling), STATUS_OK);
        EXPECT_EQ(coupling, c.coupling);
        Level_List_Ptr ha1(recd_ha1(chosen.get()));
        EXPECT_EQ(pairs_of(ha1.get()), (Pairs{{1000, c.ha1}}));
    }
}

TEST_F(StyleData, RecdRelativeToTheStylesCoupler) {
    Typed_Record_Ptr measured(recd_predicted(240, coupling_tag_FOAMTIP()));
    Level_List_Ptr values = make_list({{1000, 7.0}});
    ASSERT_EQ(recd_set_measured(measured.get(), values.get(), coupler_tag_HA1()), STATUS_OK);
    // The loop runs up to and including Style::LAST, so a style added at the end is checked too
    // and is expected to use HA1.
    for (std::uint32_t style = 0; style <= value_of(Style::LAST); ++style) {
        SCOPED_TRACE(style);
        Level_List_Ptr coupler(style_recd_coupler(measured.get(), Style{style}));
        // The measured value is 7 in HA1. Style 0 uses HA2, so it reads 7 + 5 = 12, while the
        // others need no conversion.
        EXPECT_EQ(pairs_of(coupler.get()), (Pairs{{1000, style == 0 ? 12.0 : 7.0}}));
    }
    EXPECT_EQ(style_recd_coupler(nullptr, Style::BTE), nullptr);
}

}  // namespace
