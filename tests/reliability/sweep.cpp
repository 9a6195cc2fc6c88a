/*
 * Checks how operations behave when memory runs short. run_sweep runs each case once undisturbed
 * to count its allocations and record the result, then repeats it on a new object for each of
 * those allocations with that one failing. What is left is sorted into complete, none or other by
 * all_or_nothing and, for cases marked whole, by mixture. A further call with memory available
 * must then behave normally. Counting and failing go through the shared state behind the
 * kelvra::mem_ functions, so resetting, arming and disarming have to keep their order.
 */
#include "sweep.h"

#include <gtest/gtest.h>
#include <tarvik/exceptions.h>

#include <cstring>
#include <exception>

#include "runtime/memory.h"

namespace kelvra_reliability {

// Turns every way of ending into text so that two runs can be compared with ==. The prefix "other"
// matters: run_sweep uses it to reject a reference run that ended in an unexpected exception.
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
    // k counts from zero: it is the number of allocations that still succeed, so k = 0 hits the
    // first one.
    Armed(Failure_Mode mode, long k) {
        if (mode == Failure_Mode::persistent) {
            kelvra::mem_fail_after(k);
        } else {
            kelvra::mem_fail_once(k);
        }
    }
    ~Armed() { kelvra::mem_fail_reset(); }
    // A copy would disarm the failure when destroyed, while the first object still counts on it.
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
};

}  // namespace

void Sweep_Totals::add(const Sweep_Totals& t) {
    cases += t.cases;
    sites += t.sites;
    complete += t.complete;
    none += t.none;
    other += t.other;
    // On a tie the case recorded earlier keeps its name.
    if (t.max_total > max_total) {
        max_total = t.max_total;
        max_case = t.max_case;
    }
    for (const std::string& f : t.faults) {
        // At most 20 texts are kept, while the counter other goes on counting.
        if (faults.size() < 20) faults.push_back(f);
    }
}

namespace {

bool same_snap(const Snap& a, const Snap& b) { return same({a}, {b}); }

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A container left without levels, its unit and overall level being one of
// the states it could have had (the overall level of an object that has
// only that, like a signal whose spectrum could not be loaded, stays).
bool is_none(const Snap& got, const Snap& reference, const Snap* before) {
    if (got.value || !got.elements.empty()) return false;
    const bool unit = got.unit == reference.unit || (before && got.unit == before->unit) ||
                      got.unit == Tarvik::DataContainer::NONE;
    const bool overall = same_bits(got.overall, reference.overall) ||
                         (before && same_bits(got.overall, before->overall)) ||
                         same_bits(got.overall, Tarvik::CONTAINER_NO_LEVEL);
    return unit && overall;
}

}  // namespace

namespace {

// For a case whose changed outputs must agree: empty when they are all the
// result, all as before or all none (or fallback), else what mixes.
std::string mixture(const Snapshot& left, const Snapshot& once, const Snapshot& before,
                    const Snapshot& fallback) {
    bool all_result = true, all_before = true, all_none = true;
    std::string changed;
    // Indexes once by the position in left, so the caller must already have found sizes and labels
    // equal.
    for (std::size_t i = 0; i < left.size(); ++i) {
        const Snap* earlier = find_snap(before, left[i].label);
        if (earlier != nullptr && same_snap(*earlier, once[i])) continue;  // not changed by the op
        const bool result = same_snap(left[i], once[i]);
        const bool kept = earlier != nullptr && same_snap(left[i], *earlier);
        const Snap* stated = find_snap(fallback, left[i].label);
        // An output whose proper result is empty counts as result and as none. If its neighbour
        // was emptied by the failure, the pair still agrees on none and is not reported as a
        // mixture.
        const bool none = (stated != nullptr && same_snap(left[i], *stated)) ||
                          (!result && is_none(left[i], once[i], earlier)) ||
                          (result && left[i].elements.empty());
        all_result = all_result && result;
        all_before = all_before && kept;
        all_none = all_none && none;
        changed += "  " +
                   std::string(result ? "result "
                               : kept ? "before "
                                      : "none   ") +
                   to_text({left[i]});
    }
    if (all_result || all_before || all_none) return std::string();
    return "  the outputs mix the result, the state before and none:\n" + changed;
}

}  // namespace

// Accepts the full result, the state before, the stated fallback or an emptied container. With a
// reference of four levels, a list holding three of them matches none of these and is refused,
// even if each level is right.
bool all_or_nothing(const Snap& got, const Snap& reference, const Snapshot& before,
                    const Snapshot& fallback) {
    if (got.label != reference.label) return false;
    if (same_snap(got, reference)) return true;
    const Snap* earlier = find_snap(before, got.label);
    if (earlier != nullptr && same_snap(got, *earlier)) return true;
    const Snap* stated = find_snap(fallback, got.label);
    if (stated != nullptr && same_snap(got, *stated)) return true;
    // A single answer has no "none" of its own except the no-level answer.
    if (got.value) return same_bits(got.overall, Tarvik::CONTAINER_NO_LEVEL);
    return is_none(got, reference, earlier);
}

void run_sweep(const std::vector<Sweep_Case>& cases, Failure_Mode mode, Sweep_Totals* totals,
               On_Fault on_fault) {
    const bool enforce = on_fault == On_Fault::fail;
    for (const Sweep_Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a follow-up of its own, a case simply repeats its operation.
        auto follow = [&c](void* s) { c.follow ? c.follow(s) : c.op(s); };

        std::shared_ptr<void> ref = c.make();
        const Snapshot before = c.observe(ref.get());
        // Reset after make and observe, and read right after the operation, so that total covers
        // the operation's allocations alone.
        kelvra::mem_count_reset();
        const std::string ref_outcome = call_outcome([&] { c.op(ref.get()); });
        const long total = kelvra::mem_count();
        const Snapshot once = c.observe(ref.get());
        // The second call on the undisturbed object gives the state that a call after a failure is
        // measured against.
        call_outcome([&] { follow(ref.get()); });
        const Snapshot twice = c.observe(ref.get());
        ASSERT_EQ(ref_outcome.rfind("other", 0), std::string::npos) << ref_outcome;
        const Snapshot fallback = c.fallback ? c.fallback() : Snapshot{};

        for (long k = 0; k < total; ++k) {
            std::shared_ptr<void> s = c.make();
            std::string outcome;
            const long failures = kelvra::mem_failures();
            {
                // The scope ends before observe and the follow-up call, which need their
                // allocations to succeed.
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
            if (enforce) {
                EXPECT_EQ(outcome, ref_outcome) << at;
            }
            const Snapshot left = c.observe(s.get());
            std::string third;  // the outputs that are neither all nor nothing
            // Differing sizes stop the loop before it starts, so once is never indexed past its
            // end.
            bool labels_match = left.size() == once.size();
            for (std::size_t i = 0; labels_match && i < left.size(); ++i) {
                if (left[i].label != once[i].label) {
                    labels_match = false;
                } else if (!all_or_nothing(left[i], once[i], before, fallback)) {
                    third += "  got  " + to_text({left[i]}) + "  want " + to_text({once[i]});
                }
            }
            if (!labels_match) third = "  the outputs differ in kind:\n" + to_text(left);
            if (third.empty() && c.whole) third = mixture(left, once, before, fallback);
            // Each run raises exactly one of the three counters. An operation that changes nothing
            // counts as complete.
            if (same(left, once)) {
                ++totals->complete;
            } else if (third.empty()) {
                ++totals->none;
            } else {
                ++totals->other;
                if (totals->faults.size() < 20) totals->faults.push_back(at + ":\n" + third);
            }
            if (enforce) {
                EXPECT_TRUE(third.empty())
                    << at << ", left a value that is neither the result nor none:\n"
                    << third;
            }
            call_outcome([&] { follow(s.get()); });
            const Snapshot after = c.observe(s.get());
            // When the operation itself is repeated, the state after one undisturbed call is
            // accepted too, since the failed call may have left no trace. With a separate
            // follow-up only the state after both calls will do.
            const bool normal = same(after, twice) || (!c.follow && same(after, once));
            if (enforce) {
                EXPECT_TRUE(normal) << at << "; the next call gave:\n" << differences(after, twice);
                if (::testing::Test::HasFailure()) return;  // one report per fault
            }
        }
        // A case with no allocations still counts here, adding zero sites.
        ++totals->cases;
        totals->sites += total;
        if (total > totals->max_total) {
            totals->max_total = total;
            totals->max_case = c.name;
        }
    }
}

}  // namespace kelvra_reliability
