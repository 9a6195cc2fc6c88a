// An evoked-response assessment defined while memory runs out, with no
// measured correction so that the nHL-to-eHL table is looked up as the
// assessment is built: losing that lookup must leave no assessment at all
// (every report as on an object never assessed), not one without a
// correction whose reports are empty with nothing to say why.
#include <gtest/gtest.h>
#include <tarvik/tarvik.h>

#include <string>

#include "clients.h"
#include "snapshot.h"
#include "support/alloc_failure.h"
#include "support/data_file.h"

namespace kelvra_reliability {
namespace {

using Tarvik::Kelvra;

class AbrShortage : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(kelvra_test::load_shipped_data()); }
    static void TearDownTestSuite() { kelvra_test::unload_store(); }
};

// Each allocation of define_assessment failing alone, for both ABR
// transducers: the reports after it are those of a fresh object or those of
// the clean assessment, and a clean define_assessment on the same object then
// gives the clean assessment's reports.
TEST_F(AbrShortage, LostTableCorrectionLeavesNoAssessment) {
    for (const Tarvik::Transducer_Type t :
         {Tarvik::TRANSDUCER_ABR_FOAMTIP, Tarvik::TRANSDUCER_ABR_EARMOLD}) {
        SCOPED_TRACE("transducer " + std::to_string(t));
        const Client client(t);  // nHL thresholds; its correction is not given
        auto define = [&](Kelvra& k) { k.define_assessment(t, &client.thresholds); };

        Kelvra fresh(600);
        const Snapshot none = fitting_reports(fresh);
        Kelvra clean(600);
        const long total = kelvra_test::count_allocations([&] { define(clean); });
        const Snapshot whole = fitting_reports(clean);
        // The table correction converts the nHL thresholds: the clean
        // assessment reports thresholds, so it differs from no assessment.
        const Snap* thresholds = find_snap(whole, "assessment_data/1");
        ASSERT_NE(nullptr, thresholds);
        ASSERT_FALSE(thresholds->elements.empty());
        ASSERT_FALSE(same(none, whole));

        int left_none = 0;
        for (long n = 0; n < total; ++n) {
            const std::string at = "only allocation " + std::to_string(n + 1) + " of " +
                                   std::to_string(total) + " failing";
            Kelvra k(600);
            kelvra::mem_fail_once(n);
            define(k);
            kelvra::mem_fail_reset();
            const Snapshot left = fitting_reports(k);
            if (same(left, none)) {
                ++left_none;
            } else {
                EXPECT_TRUE(same(left, whole))
                    << at << ": neither no assessment nor the whole one:\n"
                    << differences(left, none);
            }
            define(k);
            EXPECT_TRUE(same(fitting_reports(k), whole)) << at << ", then a clean definition";
        }
        EXPECT_EQ(total, left_none) << "every allocation of the definition feeds the assessment";
    }
}

}  // namespace
}  // namespace kelvra_reliability
