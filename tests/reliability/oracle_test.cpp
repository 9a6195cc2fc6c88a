// The sweep's oracle can fail: with the seeded incomplete combine linked in
// (seeded_combine.cpp), the reports built on it leave partial lists under a
// shortage, and the sweep counts them as neither the result nor none. The
// same partial lists hold only values of the result, so an oracle that
// accepted any subset of the result would have passed them.
#include <gtest/gtest.h>
#include <tarvik/tarvik.h>

#include <cstdio>
#include <memory>

#include "clients.h"
#include "runtime/memory.h"
#include "support/data_file.h"
#include "sweep.h"

namespace kelvra_reliability {
namespace {

using Tarvik::DataContainer;
using Tarvik::Kelvra;

struct Reported {
    std::unique_ptr<Kelvra> k;
    Tarvik::Input_Signal speech{600, Tarvik::Conversation, Tarvik::SPEECH};
    DataContainer out[3];
};

Reported* prescribed() {
    auto r = std::make_unique<Reported>();
    r->k = std::make_unique<Kelvra>(600);
    Client(0).define(*r->k);
    Targets_Call call;
    call.signal = &r->speech;
    DataContainer targets;
    call.run(*r->k, &targets);
    return r.release();
}

Snapshot observe(Reported& r) {
    return {snap("normal threshold", r.out[0]), snap("normal ucl", r.out[1]),
            snap("adult equivalent", r.out[2])};
}

// True when every element of `part` is in `whole` with the same level.
bool subset(const Snapshot& part, const Snapshot& whole) {
    for (std::size_t i = 0; i < part.size(); ++i) {
        for (const auto& e : part[i].elements) {
            bool found = false;
            for (const auto& w : whole[i].elements) found = found || w == e;
            if (!found) return false;
        }
    }
    return true;
}

TEST(Oracle, CatchesASeededIncompleteCombine) {
    ASSERT_TRUE(kelvra_test::load_shipped_data());
    std::vector<Sweep_Case> cases;
    cases.push_back(sweep_case<Reported>(
        "combine-based reports", prescribed,
        [](Reported& r) {
            r.k->report_normal_hearing(&r.out[0], &r.out[1]);
            r.k->report_adult_equivalent_hl(&r.out[2]);
        },
        observe));
    Sweep_Totals totals;
    run_sweep(cases, Failure_Mode::transient, &totals, On_Fault::count);
    std::printf("[ oracle   ] seeded combine: none %ld, complete %ld, other %ld\n", totals.none,
                totals.complete, totals.other);
    ASSERT_GT(totals.other, 0) << "the oracle did not see the seeded fault";
    // What it caught are partial lists of result values, not invented ones:
    // an oracle that accepted any subset of the result would have passed.
    std::unique_ptr<Reported> clean(prescribed());
    kelvra::mem_count_reset();
    cases.front().op(clean.get());
    const long total = kelvra::mem_count();
    const Snapshot whole = observe(*clean);
    long partial_subsets = 0;
    for (long k = 0; k < total; ++k) {
        std::unique_ptr<Reported> r(prescribed());
        kelvra::mem_fail_once(k);
        cases.front().op(r.get());
        kelvra::mem_fail_reset();
        const Snapshot left = observe(*r);
        bool partial = false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            partial = partial || (!left[i].elements.empty() &&
                                  left[i].elements.size() < whole[i].elements.size());
        }
        if (partial && subset(left, whole)) ++partial_subsets;
    }
    EXPECT_GT(partial_subsets, 0);
    kelvra_test::unload_store();
}

}  // namespace
}  // namespace kelvra_reliability
