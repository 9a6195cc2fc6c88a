// The sweep's test fixture: the shipped data is current for every case, and
// each test runs its cases in both failure modes and reports the sites.
#ifndef KELVRA_TESTS_RELIABILITY_SWEEP_FIXTURE_H
#define KELVRA_TESTS_RELIABILITY_SWEEP_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/data_file.h"
#include "sweep.h"

namespace kelvra_reliability {

class Sweep : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(kelvra_test::load_shipped_data()); }
    static void TearDownTestSuite() {
        std::printf(
            "[ sweep    ] %ld operations, %ld allocation sites, each failed from there on and "
            "alone; the failed runs left none %ld, complete %ld, other %ld (largest "
            "operation: %s, %ld allocations)\n",
            totals().cases, totals().sites, totals().none, totals().complete, totals().other,
            totals().max_case.c_str(), totals().max_total);
        kelvra_test::unload_store();
    }

    static Sweep_Totals& totals() {
        static Sweep_Totals t;
        return t;
    }

    // Both modes; each (operation, k) point counts once per mode.
    // KELVRA_SWEEP_SURVEY=1 lists the faults of every case instead of
    // stopping at the first (a developer's survey; the test then passes).
    void sweep(const std::vector<Sweep_Case>& cases) {
        const bool survey = std::getenv("KELVRA_SWEEP_SURVEY") != nullptr;
        const On_Fault on_fault = survey ? On_Fault::count : On_Fault::fail;
        Sweep_Totals persistent, transient;
        run_sweep(cases, Failure_Mode::persistent, &persistent, on_fault);
        if (HasFailure()) return;
        run_sweep(cases, Failure_Mode::transient, &transient, on_fault);
        std::printf(
            "[ sweep    ] %s: %ld operations, %ld allocation sites per failure mode; none %ld, "
            "complete %ld, other %ld\n",
            ::testing::UnitTest::GetInstance()->current_test_info()->name(), persistent.cases,
            persistent.sites, persistent.none + transient.none,
            persistent.complete + transient.complete, persistent.other + transient.other);
        if (survey) {
            for (const auto* t : {&persistent, &transient}) {
                for (const std::string& f : t->faults) std::printf("%s\n", f.c_str());
            }
        }
        // Sites count once per mode; the run counts of both modes add up.
        Sweep_Totals both = persistent;
        both.complete += transient.complete;
        both.none += transient.none;
        both.other += transient.other;
        totals().add(both);
    }
};

}  // namespace kelvra_reliability

#endif
