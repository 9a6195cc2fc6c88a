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
            "[ sweep    ] %ld operations, %ld allocation sites (%ld failed runs left a "
            "partial result; largest operation: %s, %ld allocations)\n",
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
        Sweep_Totals local;
        run_sweep(cases, Failure_Mode::persistent, &local);
        if (HasFailure()) return;
        run_sweep(cases, Failure_Mode::transient, &local);
        std::printf("[ sweep    ] %s: %ld operations, %ld sites\n",
                    ::testing::UnitTest::GetInstance()->current_test_info()->name(), local.cases,
                    local.sites);
        Sweep_Totals& t = totals();
        t.cases += local.cases;
        t.sites += local.sites;
        t.partial += local.partial;
        if (local.max_total > t.max_total) {
            t.max_total = local.max_total;
            t.max_case = local.max_case;
        }
    }
};

}  // namespace kelvra_reliability

#endif
