// The sweep's test fixture: the shipped data is current for every case, and
// each test runs its cases in both failure modes and reports the sites.
#ifndef KELVRA_TESTS_RELIABILITY_SWEEP_FIXTURE_H
#define KELVRA_TESTS_RELIABILITY_SWEEP_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>

#include "support/data_file.h"
#include "sweep.h"

namespace kelvra_reliability {

class Sweep : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(kelvra_test::load_shipped_data()); }
    static void TearDownTestSuite() {
        std::printf(
            "[ sweep    ] %ld operations, %ld allocation sites, each failed from there on and "
            "alone (%ld failed runs left a partial result; largest operation: %s, %ld "
            "allocations)\n",
            totals().cases, totals().sites, totals().partial, totals().max_case.c_str(),
            totals().max_total);
        kelvra_test::unload_store();
    }

    static Sweep_Totals& totals() {
        static Sweep_Totals t;
        return t;
    }

    // Both modes; each (operation, k) point counts once per mode.
    void sweep(const std::vector<Sweep_Case>& cases) {
        Sweep_Totals persistent, transient;
        run_sweep(cases, Failure_Mode::persistent, &persistent);
        if (HasFailure()) return;
        run_sweep(cases, Failure_Mode::transient, &transient);
        std::printf("[ sweep    ] %s: %ld operations, %ld allocation sites per failure mode\n",
                    ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                    persistent.cases, persistent.sites);
        Sweep_Totals& t = totals();
        t.cases += persistent.cases;
        t.sites += persistent.sites;
        t.partial += persistent.partial + transient.partial;
        if (persistent.max_total > t.max_total) {
            t.max_total = persistent.max_total;
            t.max_case = persistent.max_case;
        }
    }
};

}  // namespace kelvra_reliability

#endif
