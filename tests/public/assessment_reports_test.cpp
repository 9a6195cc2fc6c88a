/*
 * Runs the assessment, transform, hearing-aid and signal reports of one Kelvra object against
 * small tables whose values can be added by hand. The fixture loads these tables before each test
 * and unloads them afterwards. A test usually defines an assessment, asks for reports into
 * containers that already hold a unit or levels, and compares levels and unit, since the reports
 * differ in which of the two they touch. Order matters: a transform counts only once an assessment
 * exists, and a new age reaches the assessment only when it is defined again. The last tests make
 * a conversion or an allocation fail and require a whole result or none.
 */
#include <gtest/gtest.h>
#include <tarvik/exceptions.h>
#include <tarvik/input_signal.h>
#include <tarvik/kelvra.h>

#include <cmath>
#include <utility>
#include <vector>

#include "support/alloc_failure.h"
#include "support/data_file.h"

using namespace Tarvik;
using kelvra_test::Table;

namespace {

using Pairs = std::vector<std::pair<unsigned short, double>>;

// Natural logarithms of the two ages used here. With the foam-tip rule 60 - 10 ln(age), age 60
// gives about 19.06 dB and age 24 about 28.22 dB, far enough apart to show which age a report
// used.
const double k_ln60 = std::log(60.0);
const double k_ln24 = std::log(24.0);

// Nearby tables hold different values on purpose, so that a wrong choice changes the result:
// BTE_MLE has 1.5 at 1000 Hz against 9 for ITE_MLE, and the three _1_3_Band tables have 22, 2 and
// 12 there. Changing a number means recalculating the expected levels in the tests below.
const std::vector<Table> k_tables = {
    // UCL rule: a flat 100 dB SPL at every threshold frequency.
    {"UL_Constant", {{500, 100.0}, {1000, 100.0}, {2000, 100.0}}},
    {"UL_Coeff1", {{500, 0.0}, {1000, 0.0}, {2000, 0.0}}},
    {"UL_Coeff2", {{500, 0.0}, {1000, 0.0}, {2000, 0.0}}},
    {"Tarvik5_Matrix_HL_RESPL", {{500, 10.0}, {1000, 8.0}, {2000, 12.0}}},
    {"Tarvik5_Matrix_SFt0", {{500, 2.0}, {1000, 3.0}, {2000, 4.0}}},
    {"BTE_MLE", {{1000, 1.5}, {2000, 3.0}}},
    {"ITE_MLE", {{1000, 9.0}, {2000, 9.0}}},
    // RECD (HA2): foam tip 60 - 10 ln(age) above the 5 dB adult level,
    // earmold a flat 30 dB; HA2 is 1 dB above HA1.
    {"FOAMTIP_In_Coefficient", {{500, -10.0}, {1000, -10.0}}},
    {"FOAMTIP_Constant", {{500, 60.0}, {1000, 60.0}}},
    {"FOAMTIP_Average_Adult", {{500, 5.0}, {1000, 5.0}}},
    {"EARMOLD_In_Coefficient", {{500, 0.0}, {1000, 0.0}}},
    {"EARMOLD_Constant", {{500, 30.0}, {1000, 30.0}}},
    {"EARMOLD_Average_Adult", {{500, 5.0}, {1000, 5.0}}},
    {"HA1_to_HA2", {{500, 1.0}, {1000, 1.0}}},
    {"RE_TO_SPL_ER3", {{500, 10.0}, {1000, 10.0}}},
    {"6cct", {{500, 3.0}, {1000, 4.0}}},
    {"TDH_IEC318", {{500, 1.0}, {1000, 1.0}}},
    {"RETSPL_LS0", {{500, 1.0}, {1000, 1.0}}},
    {"RETSPL_LS45", {{500, 1.0}, {1000, 1.0}}},
    {"_1_3_Band_SFt0_Months14", {{500, 21.0}, {1000, 22.0}}},
    {"_1_3_Band_SFt0_Adult", {{500, 1.0}, {1000, 2.0}}},
    {"_1_3_Band_SFt45_Adult", {{500, 11.0}, {1000, 12.0}}},
};

// Inserts one pair at a time, so the container's own rules hold: the order of the pairs does not
// matter and a repeated frequency keeps its last level.
DataContainer make(const Pairs& pairs, DataContainer::Units unit) {
    DataContainer c(unit);
    for (const auto& p : pairs) c.insert(p.first, p.second);
    return c;
}

// Reads by index, so only stored elements appear, in ascending frequency. A container with nothing
// but an overall level gives an empty list. Comparing two results with EXPECT_EQ is exact, without
// tolerance.
Pairs pairs_of(const Container& c) {
    Pairs out;
    for (int i = 0; i < c.size(); ++i) out.emplace_back(c[i].frequency, c[i].level);
    return out;
}

// An output container that records the unit it had at each insert.
class Recorder : public DataContainer {
  public:
    // The start unit is chosen by each test to differ from the unit the report should set,
    // otherwise the record could not tell whether the unit came before or after the levels.
    explicit Recorder(Units unit = HL) : DataContainer(unit) {}
    using DataContainer::insert;
    // Notes the unit first and then stores the level as usual, so size and lookup still work on a
    // Recorder. The record only grows: clearing the container does not empty it.
    void insert(unsigned short frequency, double level) override {
        units_at_insert.push_back(get_unit());
        DataContainer::insert(frequency, level);
    }
    std::vector<Units> units_at_insert;
};

// Checks the code of an Exception::io. Both failures are non-fatal, so a test goes on to look at
// the state left behind; an exception of another type is not caught here and leaves the helper.
template <class Fn>
void expect_code(Exception::io::Codes code, Fn&& fn) {
    try {
        fn();
        ADD_FAILURE() << "no exception, expected code " << code;
    } catch (const Exception::io& e) {
        EXPECT_EQ(e.code(), code);
    }
}

// The 150 dB at 1000 Hz is deliberately too high: reports give it back as 140, while 40 and 60
// pass unchanged.
const Pairs k_spl_thresholds = {{500, 40.0}, {1000, 150.0}, {2000, 60.0}};
// Differs from the predicted flat 100 dB and has no 2000 Hz entry, so a report shows at once
// whether it used the measured or the predicted UCL.
const Pairs k_measured_ucl = {{500, 110.0}, {1000, 112.0}};

// The member `fit` is built with the fixture, before SetUp loads the tables, and destroyed after
// TearDown has unloaded them. Constructing and destroying a Kelvra therefore has to work without
// tables.
class AssessmentReports : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so no test reports wrong levels
    // merely because its tables did not load.
    void SetUp() override { ASSERT_TRUE(kelvra_test::load_tables(k_tables)); }
    void TearDown() override { kelvra_test::unload_store(); }

    // Without an argument the measured UCL is passed as an empty container, not as null, and
    // counts as not measured. Both containers die on return while later reports still use the
    // assessment, so the levels must have been taken over during the call.
    void define_spl(const Pairs& ucl = {}) {
        const DataContainer thresholds = make(k_spl_thresholds, DataContainer::reSPL);
        const DataContainer measured = make(ucl, DataContainer::reSPL);
        fit.define_assessment(TRANSDUCER_EAR_CANAL_SPL, &thresholds, &measured);
    }

    // The age goes into the foam-tip rule as ln(60) and stays in force until set_age.
    Kelvra fit{60};
};

// The levels reported are ear-canal SPL whatever unit the output container carries:
// report_assessment_data fills in levels and leaves the unit as the caller set it. The units HL
// and nHL are there to make that visible.
TEST_F(AssessmentReports, AssessmentDataInEarCanalSplKeepsUnits) {
    DataContainer threshold(DataContainer::HL), ucl(DataContainer::nHL);
    fit.report_assessment_data(&threshold, &ucl);
    EXPECT_EQ(threshold.size(), 0);

    // The second report goes into the same containers as the first. At 1000 Hz the threshold of
    // 150 comes back limited to 140.
    define_spl();
    fit.report_assessment_data(&threshold, &ucl);
    EXPECT_EQ(pairs_of(threshold), (Pairs{{500, 40.0}, {1000, 140.0}, {2000, 60.0}}));
    EXPECT_EQ(threshold.get_unit(), DataContainer::HL);
    // No UCL measured: the predicted one, at the thresholds' frequencies.
    EXPECT_EQ(pairs_of(ucl), (Pairs{{500, 100.0}, {1000, 100.0}, {2000, 100.0}}));
    EXPECT_EQ(ucl.get_unit(), DataContainer::nHL);

    define_spl(k_measured_ucl);
    // Either output may be null; the other one is still filled.
    fit.report_assessment_data(nullptr, &ucl);
    EXPECT_EQ(pairs_of(ucl), k_measured_ucl);
    DataContainer full(DataContainer::NONE);
    // In contrast to report_assessment_data, report_ucl sets the unit to reSPL and covers every
    // valid frequency, although only 500 and 1000 Hz were measured. The measured 112 at 1000 Hz is
    // kept exactly.
    fit.report_ucl(&full);
    EXPECT_EQ(full.get_unit(), DataContainer::reSPL);
    EXPECT_EQ(full.size(), NUMBER_OF_ALL_VALID_FREQUENCIES);
    EXPECT_EQ(full.level(1000), 112.0);
}

TEST_F(AssessmentReports, ConversionFollowsTheTablesOfAReload) {
    // Insert-earphone thresholds go to ear-canal SPL through the predicted
    // RECD, which is referenced to HA2: the HA1-to-HA2 difference is taken off
    // (SPL = HL + reference + RECD(HA2) - difference). Tables with a difference
    // 2 dB larger give thresholds 2 dB lower, on the object that converted
    // before the reload as on a new one.
    const DataContainer hl = make({{500, 30.0}, {1000, 40.0}}, DataContainer::HL);
    // Reads the thresholds in ear-canal SPL, the values that carry the RECD and so move with the
    // tables.
    auto spl_of = [&](Kelvra& k) {
        DataContainer threshold, ucl;
        k.report_assessment_data(&threshold, &ucl);
        return pairs_of(threshold);
    };
    // The assessment's transform as reported (HA1) moves with it.
    auto transform_at_1000 = [](Kelvra& k) {
        DataContainer transform;
        k.report_assessment_transform(&transform);
        return transform.level(1000);
    };
    fit.define_assessment(TRANSDUCER_INSERT_FOAMTIP, &hl);
    const Pairs before = spl_of(fit);
    ASSERT_EQ(before.size(), 2u);
    const double transform_before = transform_at_1000(fit);

    // Only the HA1_to_HA2 table changes, from 1 to 3 dB. At 1000 Hz the HA1 transform goes from
    // about 19.06 - 1 = 18.06 to 19.06 - 3 = 16.06.
    std::vector<Table> larger = k_tables;
    for (Table& t : larger) {
        if (t.name == "HA1_to_HA2") t.elements = {{500, 3.0}, {1000, 3.0}};
    }
    // Reloads while `fit` still holds its assessment; define_assessment is not called again. A
    // conversion result kept from the old tables would show up below as an unchanged value.
    ASSERT_TRUE(kelvra_test::load_tables(larger));
    EXPECT_NEAR(transform_at_1000(fit), transform_before - 2.0, 1e-9);
    const Pairs after = spl_of(fit);
    ASSERT_EQ(after.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(after[i].first, before[i].first);
        EXPECT_NEAR(after[i].second, before[i].second - 2.0, 1e-9);
    }
    // An object that has never seen the old tables must give exactly the same thresholds, hence
    // EXPECT_EQ instead of a tolerance.
    Kelvra fresh(60);
    fresh.define_assessment(TRANSDUCER_INSERT_FOAMTIP, &hl);
    EXPECT_EQ(spl_of(fresh), after);
}

TEST_F(AssessmentReports, DefineAssessmentChecksInOrderAndKeepsOldOnThrow) {
    // The thresholds are null as well, yet the transducer code is expected: the type is checked
    // before the containers are looked at. 9 and -1 try both sides of the valid range.
    expect_code(Exception::io::INVALID_TRANSDUCER_STYLE,
                [&] { fit.define_assessment(static_cast<Transducer_Type>(9), nullptr); });
    expect_code(Exception::io::INVALID_TRANSDUCER_STYLE,
                [&] { fit.define_assessment(static_cast<Transducer_Type>(-1), nullptr); });

    define_spl(k_measured_ucl);
    const DataContainer thresholds = make(k_spl_thresholds, DataContainer::reSPL);
    // Unit 6 lies just past the last one, eHL = 5. The container must hold an element, because the
    // unit matters only for a container with something to convert.
    const DataContainer bad = make({{1000, 90.0}}, static_cast<DataContainer::Units>(6));
    // Puts the bad container in turn in place of the thresholds, the second and the third
    // container, so each argument is shown to be checked before the old assessment is given up.
    for (int place = 0; place < 3; ++place) {
        SCOPED_TRACE(place);
        expect_code(Exception::io::INVALID_UNIT, [&] {
            fit.define_assessment(TRANSDUCER_EAR_CANAL_SPL, place == 0 ? &bad : &thresholds,
                                  place == 1 ? &bad : nullptr, place == 2 ? &bad : nullptr);
        });
        DataContainer ucl;
        fit.report_assessment_data(nullptr, &ucl);
        EXPECT_EQ(pairs_of(ucl), k_measured_ucl);  // the previous assessment stands
    }

    // Empty containers are never converted, whatever their unit.
    const DataContainer empty_bad(static_cast<DataContainer::Units>(6));
    fit.define_assessment(TRANSDUCER_EAR_CANAL_SPL, &thresholds, &empty_bad, &empty_bad);
    DataContainer ucl;
    fit.report_ucl(&ucl);
    EXPECT_EQ(ucl.level(1000), 100.0);  // predicted: the empty UCL counts as none
    // Empty thresholds end the previous assessment without an exception. The container still holds
    // the UCL of the last report, so size 0 shows that report_ucl clears its output, while the
    // unit is set to reSPL even with nothing to report.
    fit.define_assessment(TRANSDUCER_EAR_CANAL_SPL, &empty_bad);
    fit.report_ucl(&ucl);
    EXPECT_EQ(ucl.size(), 0);
    EXPECT_EQ(ucl.get_unit(), DataContainer::reSPL);

    // Ear-canal thresholds given in HL build no assessment.
    const DataContainer hl = make(k_spl_thresholds, DataContainer::HL);
    fit.define_assessment(TRANSDUCER_EAR_CANAL_SPL, &hl);
    DataContainer threshold;
    fit.report_assessment_data(&threshold, nullptr);
    EXPECT_EQ(threshold.size(), 0);
}

TEST_F(AssessmentReports, DefineTransformValidatesOnlyWithContainer) {
    const DataContainer redd = make({{500, 50.0}, {1000, 50.0}}, DataContainer::NONE);
    // With a null container the call returns quietly although type 9 and procedure 99 are both
    // invalid.
    fit.define_transform(static_cast<Acoustic_Transform_Type>(9), nullptr,
                         static_cast<Acoustic_Transform_Procedures>(99));
    // Type and procedure are both invalid here; the type is reported because it is checked first.
    // The next call has a valid type, so its procedure 8 is what gets rejected.
    expect_code(Exception::io::INVALID_TRANSFORM_TYPE, [&] {
        fit.define_transform(static_cast<Acoustic_Transform_Type>(4), &redd,
                             static_cast<Acoustic_Transform_Procedures>(99));
    });
    expect_code(Exception::io::INVALID_METHOD, [&] {
        fit.define_transform(TRANSFORM_REDD, &redd, static_cast<Acoustic_Transform_Procedures>(8));
    });

    // Defined before the assessment: no effect, and not picked up later.
    fit.define_transform(TRANSFORM_REDD, &redd);
    // The 50 dB REDD was handed over while no assessment existed. The report after
    // define_assessment must show 4 dB from the tables, so a caller has to define the transform
    // again after each new assessment that needs it.
    const DataContainer hl = make({{500, 30.0}, {1000, 40.0}}, DataContainer::HL);
    fit.define_assessment(TRANSDUCER_HEADPHONE, &hl);
    DataContainer transform;
    fit.report_assessment_transform(&transform);
    EXPECT_EQ(transform.level(1000), 4.0);  // the average REDD
    // Defined after it: counts at once.
    fit.define_transform(TRANSFORM_REDD, &redd);
    fit.report_assessment_transform(&transform);
    EXPECT_EQ(transform.level(1000), 50.0);
    // An Input_Signal as the values container gives its levels, not its engine record.
    const element levels[] = {{500, 44.0}, {1000, 45.0}};
    // 45 dB at 1000 Hz differs from both the predicted 4 and the earlier 50, so the last check can
    // pass only if the signal's own level replaced the REDD in force.
    const Input_Signal signal(levels, 2, SPEECH);
    fit.define_transform(TRANSFORM_REDD, &signal);
    fit.report_assessment_transform(&transform);
    EXPECT_EQ(transform.level(1000), 45.0);
}

TEST_F(AssessmentReports, AssessmentTransformSetsUnitAfterLevels) {
    // The Recorder starts in HL. Without an assessment the report gives no levels but still sets
    // reSPL.
    Recorder out;
    fit.report_assessment_transform(&out);
    EXPECT_EQ(out.size(), 0);
    EXPECT_EQ(out.get_unit(), DataContainer::reSPL);

    const DataContainer hl = make({{500, 30.0}, {1000, 40.0}}, DataContainer::HL);
    fit.define_assessment(TRANSDUCER_INSERT_FOAMTIP, &hl);
    // Starts in HL so that the record can tell the order: each level must arrive while the unit is
    // still HL, and reSPL must follow at the end. A caller's override of insert can see this
    // order.
    Recorder after(DataContainer::HL);
    fit.report_assessment_transform(&after);
    // The foam-tip tables have only 500 and 1000 Hz; the report spreads the transform over every
    // valid frequency.
    ASSERT_EQ(after.size(), NUMBER_OF_ALL_VALID_FREQUENCIES);
    for (DataContainer::Units u : after.units_at_insert) EXPECT_EQ(u, DataContainer::HL);
    EXPECT_EQ(after.get_unit(), DataContainer::reSPL);
    EXPECT_NEAR(after.level(1000), 60.0 - 10.0 * k_ln60 - 1.0, 1e-9);  // foam-tip RECD, HA1

    // The ear-canal transducer needs no transform.
    define_spl();
    // `after` still holds the foam-tip transform, so this also shows that old levels are cleared
    // when there is nothing to report.
    fit.report_assessment_transform(&after);
    EXPECT_EQ(after.size(), 0);
    EXPECT_EQ(after.get_unit(), DataContainer::reSPL);
}

TEST_F(AssessmentReports, PredictedTransformByTypeAndProcedure) {
    struct Case {
        Acoustic_Transform_Type type;
        Acoustic_Transform_Procedures procedure;
        double at1000;
    };
    // About 19.06 dB, the HA2 value at age 60. The HA1 rows expect 1 dB less, from HA1_to_HA2;
    // likewise the earmold gives 30 for HA2 and 29 for HA1.
    const double foam60 = 60.0 - 10.0 * k_ln60;
    // A procedure that does not belong to the type falls back to the default instead of throwing:
    // RECD with an azimuth gives the HA1 foam tip, and REUG with an HA2 earmold gives the adult
    // 0-degree table, 2 dB.
    const Case cases[] = {
        {TRANSFORM_RECD, PROCEDURE_DEFAULT, foam60 - 1.0},
        {TRANSFORM_RECD, PROCEDURE_AZIMUTH_45, foam60 - 1.0},  // the procedure's default parts
        {TRANSFORM_AID_RECD, PROCEDURE_HA2_FOAMTIP, foam60},
        {TRANSFORM_RECD, PROCEDURE_HA1_EARMOLD, 29.0},
        {TRANSFORM_AID_RECD, PROCEDURE_HA2_EARMOLD, 30.0},
        {TRANSFORM_REDD, PROCEDURE_AZIMUTH_90, 4.0},
        {TRANSFORM_REUG, PROCEDURE_AZIMUTH_45, 12.0},
        {TRANSFORM_REUG, PROCEDURE_HA2_EARMOLD, 2.0},
    };
    // REUG depends on the age group, and 240 selects the adult tables that the REUG rows expect.
    // The other rows run on `fit`, whose age of 60 is built into foam60.
    Kelvra adult(240);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SCOPED_TRACE(c.procedure);
        // Starts in HL, and each insert must already see NONE: this report sets the unit before
        // the levels, the reverse of report_assessment_transform.
        Recorder out(DataContainer::HL);
        (c.type == TRANSFORM_REUG ? adult : fit)
            .report_predicted_transform(&out, c.type, c.procedure);
        EXPECT_EQ(out.get_unit(), DataContainer::NONE);
        ASSERT_EQ(out.size(), NUMBER_OF_ALL_VALID_FREQUENCIES);
        for (DataContainer::Units u : out.units_at_insert) EXPECT_EQ(u, DataContainer::NONE);
        EXPECT_NEAR(out.level(1000), c.at1000, 1e-9);
    }
}

TEST_F(AssessmentReports, PredictedTransformChecksAfterClearing) {
    // Without an output container nothing is checked, so even an invalid type and procedure do not
    // throw.
    fit.report_predicted_transform(nullptr, static_cast<Acoustic_Transform_Type>(4),
                                   static_cast<Acoustic_Transform_Procedures>(99));
    struct Case {
        int type;
        int procedure;
        Exception::io::Codes code;
    };
    // The second case has both values invalid and expects the type's code, which fixes the order
    // of the checks. -1 guards the lower end of the type range.
    const Case cases[] = {
        {4, 0, Exception::io::INVALID_TRANSFORM_TYPE},
        {4, 99, Exception::io::INVALID_TRANSFORM_TYPE},
        {0, 8, Exception::io::INVALID_METHOD},
        {-1, 0, Exception::io::INVALID_TRANSFORM_TYPE},
    };
    for (const Case& c : cases) {
        // Holds a level and the unit HL, so the checks after the throw can show that the output
        // was cleared and set to NONE before the arguments were rejected. A caller's old levels
        // are lost even when the call fails.
        DataContainer out = make({{1000, 5.0}}, DataContainer::HL);
        expect_code(c.code, [&] {
            fit.report_predicted_transform(&out, static_cast<Acoustic_Transform_Type>(c.type),
                                           static_cast<Acoustic_Transform_Procedures>(c.procedure));
        });
        EXPECT_EQ(out.size(), 0);
        EXPECT_EQ(out.get_unit(), DataContainer::NONE);
    }
}

TEST_F(AssessmentReports, SetAgeChangesPredictionsNotTheAssessment) {
    const DataContainer hl = make({{500, 30.0}, {1000, 40.0}}, DataContainer::HL);
    fit.define_assessment(TRANSDUCER_INSERT_FOAMTIP, &hl);
    // Changes the age after the assessment was built. At 1000 Hz the prediction moves to 60 -
    // 31.78 - 1 = 27.22 dB, while the assessment keeps the 18.06 dB of age 60.
    fit.set_age(24);
    DataContainer predicted, assessed;
    fit.report_predicted_transform(&predicted, TRANSFORM_RECD, PROCEDURE_DEFAULT);
    fit.report_assessment_transform(&assessed);
    EXPECT_NEAR(predicted.level(1000), 60.0 - 10.0 * k_ln24 - 1.0, 1e-9);
    EXPECT_NEAR(assessed.level(1000), 60.0 - 10.0 * k_ln60 - 1.0, 1e-9);
    fit.report_predicted_transform(&predicted, TRANSFORM_REUG, PROCEDURE_DEFAULT);
    EXPECT_EQ(predicted.level(1000), 22.0);  // the 14-month group
    // Only defining the assessment again takes up the new age; the same thresholds now give the
    // 24-month transform.
    fit.define_assessment(TRANSDUCER_INSERT_FOAMTIP, &hl);
    fit.report_assessment_transform(&assessed);
    EXPECT_NEAR(assessed.level(1000), 60.0 - 10.0 * k_ln24 - 1.0, 1e-9);
}

TEST_F(AssessmentReports, MicLocationEffectChecksStyleFirst) {
    // The style is checked even when the output is null, unlike in report_predicted_transform,
    // which returns at once for a null container.
    expect_code(Exception::io::INVALID_HEARING_AID_STYLE, [&] {
        fit.report_mic_location_effect(nullptr, static_cast<Hearing_Aid_Style>(8));
    });
    DataContainer out = make({{500, 1.0}}, DataContainer::HL);
    expect_code(Exception::io::INVALID_HEARING_AID_STYLE,
                [&] { fit.report_mic_location_effect(&out, static_cast<Hearing_Aid_Style>(-1)); });
    EXPECT_EQ(out.size(), 1);  // untouched by a rejected call
    fit.report_mic_location_effect(nullptr, STYLE_ITE);
    // STYLE_BTE_FOAMTIP_DEEP reads the BTE_MLE table. The result has just that table's
    // frequencies, without re-gridding, and the old 500 Hz entry is gone. The unit stays HL, as
    // the caller set it.
    fit.report_mic_location_effect(&out, STYLE_BTE_FOAMTIP_DEEP);
    EXPECT_EQ(pairs_of(out), (Pairs{{1000, 1.5}, {2000, 3.0}}));
    EXPECT_EQ(out.get_unit(), DataContainer::HL);
    // A style whose table is not loaded is no error: the output is emptied and the call returns.
    fit.report_mic_location_effect(&out, STYLE_CIC_DEEP);  // table missing
    EXPECT_EQ(out.size(), 0);
}

TEST_F(AssessmentReports, NormalHearingInSoundField) {
    DataContainer threshold(DataContainer::HL), ucl(DataContainer::NONE);
    // The expected levels are reference minus open-ear value: 10 - 2 = 8, 8 - 3 = 5 and 12 - 4 = 8
    // dB. The UCL follows the same rule, 100 - 3 = 97 dB at 1000 Hz. No assessment is needed and
    // the units are left alone.
    fit.report_normal_hearing(&threshold, &ucl);
    EXPECT_EQ(pairs_of(threshold), (Pairs{{500, 8.0}, {1000, 5.0}, {2000, 8.0}}));
    EXPECT_EQ(threshold.get_unit(), DataContainer::HL);
    EXPECT_EQ(ucl.level(1000), 97.0);
    EXPECT_EQ(ucl.get_unit(), DataContainer::NONE);
    fit.report_normal_hearing(nullptr, nullptr);
}

TEST_F(AssessmentReports, InputSignalOnlyAfterTargetsCall) {
    DataContainer ear = make({{250, 1.0}}, DataContainer::HL);
    DataContainer field = make({{250, 2.0}}, DataContainer::NONE);
    // Before a targets call there is no signal, and the containers stay exactly as they were,
    // level and unit. Most other reports here would have cleared them.
    fit.report_input_signal(&ear, &field);
    EXPECT_EQ(pairs_of(ear), (Pairs{{250, 1.0}}));
    EXPECT_EQ(ear.get_unit(), DataContainer::HL);
    EXPECT_EQ(pairs_of(field), (Pairs{{250, 2.0}}));
    EXPECT_EQ(field.get_unit(), DataContainer::NONE);

    define_spl();
    const element levels[] = {{500, 60.0}, {1000, 62.0}};
    const Input_Signal signal(levels, 2, SPEECH);
    DataContainer targets;
    // The targets themselves are not checked; the call is needed because it makes the signal
    // available to report_input_signal.
    fit.report_Kelvra_targets(&targets, &signal, FORMAT_REAL_EAR_SPL, STYLE_BTE, PROGRAM_STANDARD,
                              CLIENT_ADULT, MONAURAL, CIRCUIT_COMPRESSION);
    fit.report_input_signal(&ear, nullptr);
    // Tarvik5_Matrix_SFt0 adds 2 dB at 500 Hz and 3 dB at 1000 Hz: 60 + 2 = 62 and 62 + 3 = 65.
    // The field version below keeps the levels as given and is marked SF.
    EXPECT_EQ(pairs_of(ear), (Pairs{{500, 62.0}, {1000, 65.0}}));  // raised by the open-ear table
    EXPECT_EQ(ear.get_unit(), DataContainer::reSPL);
    fit.report_input_signal(nullptr, &field);
    EXPECT_EQ(pairs_of(field), (Pairs{{500, 60.0}, {1000, 62.0}}));
    EXPECT_EQ(field.get_unit(), DataContainer::SF);
}

// A caller's container that holds levels but lends no list, as when its
// conversion fails: the assessment must not be built without it.
class LendsNothing : public DataContainer {
  public:
    explicit LendsNothing(const Pairs& pairs) : DataContainer(reSPL) {
        for (const auto& p : pairs) insert(p.first, p.second);
    }
    // Both overloads return null, so the list is withheld from const and non-const callers alike,
    // while size() and the elements still say that there is data.
    void* get_object() override { return nullptr; }
    const void* get_object() const override { return nullptr; }
};

TEST_F(AssessmentReports, LostListGivesNoAssessmentRatherThanAPartialOne) {
    const DataContainer thresholds = make(k_spl_thresholds, DataContainer::reSPL);
    const LendsNothing ucl_given(k_measured_ucl);
    // Starts at 1 because the thresholds stay sound; only the second or the third container
    // withholds its list.
    for (int place = 1; place < 3; ++place) {
        SCOPED_TRACE(place);
        // Puts a complete assessment in place first. It must be gone afterwards: a lost list drops
        // the old assessment without an exception, whereas an invalid unit throws and keeps it.
        define_spl(k_measured_ucl);
        fit.define_assessment(TRANSDUCER_EAR_CANAL_SPL, &thresholds,
                              place == 1 ? &ucl_given : nullptr, place == 2 ? &ucl_given : nullptr);
        DataContainer threshold, ucl;
        fit.report_assessment_data(&threshold, &ucl);
        EXPECT_EQ(threshold.size(), 0);
        EXPECT_EQ(ucl.size(), 0);
    }
}

TEST_F(AssessmentReports, AllocationFailureNeverGivesAPartialAssessment) {
    const DataContainer thresholds = make(k_spl_thresholds, DataContainer::reSPL);
    const DataContainer measured = make(k_measured_ucl, DataContainer::reSPL);
    const DataContainer hl = make({{500, 30.0}, {1000, 40.0}}, DataContainer::HL);
    // Each round moves the point of failure, so that different allocations inside the calls are
    // hit. New objects per round keep one failure from influencing the next.
    for (long n = 0; n < 40; ++n) {
        SCOPED_TRACE(n);
        Kelvra client(60), insert(60);
        // Defined before any failure is armed, so `insert` has a complete assessment and the later
        // transform report is what gets tested.
        insert.define_assessment(TRANSDUCER_INSERT_FOAMTIP, &hl);
        {
            // The inner block ends the failure before the assessment is read back, so an empty
            // report means that none was built, not that the reading failed.
            kelvra_test::FailAfter fail(n);
            client.define_assessment(TRANSDUCER_EAR_CANAL_SPL, &thresholds, &measured);
        }
        DataContainer threshold, ucl;
        client.report_assessment_data(&threshold, &ucl);
        // Either no assessment, or one that kept the measured UCL.
        if (threshold.size() > 0) {
            // Thresholds together with the predicted 100 dB UCL would be the partial case: the
            // measured UCL lost without notice.
            EXPECT_EQ(pairs_of(ucl), k_measured_ucl);
        } else {
            EXPECT_EQ(ucl.size(), 0);
        }
        // Armed again for the rest of the round, now to hit the reports instead of the definition.
        kelvra_test::FailAfter fail(n);
        client.report_ucl(&ucl);
        // Transforms come re-gridded onto every valid frequency, or not at all.
        DataContainer predicted, assessed;
        client.report_predicted_transform(&predicted, TRANSFORM_RECD, PROCEDURE_DEFAULT);
        insert.report_assessment_transform(&assessed);
        for (const DataContainer* c : {&predicted, &assessed}) {
            EXPECT_TRUE(c->size() == 0 || c->size() == NUMBER_OF_ALL_VALID_FREQUENCIES);
        }
        // The result is not compared; the call only has to return under failing allocations.
        client.report_normal_hearing(&threshold, &ucl);
    }
}

}  // namespace
