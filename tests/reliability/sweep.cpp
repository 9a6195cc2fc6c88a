#include "sweep.h"

#include <gtest/gtest.h>
#include <tarvik/exceptions.h>

#include <exception>

#include "runtime/memory.h"

namespace kelvra_reliability {

std::string call_outcome(const std::function<void()>& fn) {
    try {
        fn();
        return "ok";
    } catch (const Tarvik::Exception::io& e) {
        return "io " + std::to_string(static_cast<int>(e.code()));
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    } catch (...) {
        return "other";
    }
}

namespace {

// Arms the allocation point for one failed run and disarms it on exit.
class Armed {
  public:
    Armed(Failure_Mode mode, long k) {
        if (mode == Failure_Mode::persistent) {
            kelvra::mem_fail_after(k);
        } else {
            kelvra::mem_fail_once(k);
        }
    }
    ~Armed() { kelvra::mem_fail_reset(); }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
};

}  // namespace

void run_sweep(const std::vector<Sweep_Case>& cases, Failure_Mode mode, Sweep_Totals* totals) {
    for (const Sweep_Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto follow = [&c](void* s) { c.follow ? c.follow(s) : c.op(s); };

        std::shared_ptr<void> ref = c.make();
        const Snapshot before = c.observe(ref.get());
        kelvra::mem_count_reset();
        const std::string ref_outcome = call_outcome([&] { c.op(ref.get()); });
        const long total = kelvra::mem_count();
        const Snapshot once = c.observe(ref.get());
        call_outcome([&] { follow(ref.get()); });
        const Snapshot twice = c.observe(ref.get());
        ASSERT_EQ(ref_outcome.rfind("other", 0), std::string::npos) << ref_outcome;

        for (long k = 0; k < total; ++k) {
            std::shared_ptr<void> s = c.make();
            std::string outcome;
            const long failures = kelvra::mem_failures();
            {
                Armed armed(mode, k);
                outcome = call_outcome([&] { c.op(s.get()); });
            }
            // The run met the failure it was armed with (the operation is
            // deterministic, so it allocates as often as the reference).
            ASSERT_GT(kelvra::mem_failures(), failures) << c.name << " at " << k + 1;
            const std::string at =
                c.name +
                (mode == Failure_Mode::persistent ? ", every allocation failing from number "
                                                  : ", only allocation number ") +
                std::to_string(k + 1) + " failing";
            EXPECT_EQ(outcome, ref_outcome) << at;
            Snapshot partial = c.observe(s.get());
            if (!same(partial, once)) ++totals->partial;
            for (Snap& x : partial) {
                for (const std::string& label : c.fallback_labels) {
                    if (x.label == label) x.elements.clear();
                }
            }
            if (c.partial_within_reference) {
                EXPECT_TRUE(within(partial, once, before))
                    << at << ", left values that neither the state before nor the result has:\n"
                    << differences(partial, once);
            }
            call_outcome([&] { follow(s.get()); });
            const Snapshot after = c.observe(s.get());
            const bool normal = same(after, twice) || (!c.follow && same(after, once));
            EXPECT_TRUE(normal) << at << "; the next call gave:\n" << differences(after, twice);
            if (::testing::Test::HasFailure()) return;  // one report per fault
        }
        ++totals->cases;
        totals->sites += total;
        if (total > totals->max_total) {
            totals->max_total = total;
            totals->max_case = c.name;
        }
    }
}

}  // namespace kelvra_reliability
