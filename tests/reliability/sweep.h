// The allocation-failure sweep: an operation is run on a fresh state once
// cleanly (the reference, which counts its N engine allocations), then once
// for each k < N with the allocation point failing from the (k+1)-th
// allocation on (or, in the transient mode, at that one allocation only).
// Each failed run may throw only what the reference threw; what it leaves
// must be made of the state before and the reference result (nothing
// invented), and the next call without failure must give the reference
// result again.
#ifndef KELVRA_TESTS_RELIABILITY_SWEEP_H
#define KELVRA_TESTS_RELIABILITY_SWEEP_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "snapshot.h"

namespace kelvra_reliability {

struct Sweep_Case {
    std::string name;
    std::function<std::shared_ptr<void>()> make;
    std::function<void(void*)> op;
    // The next call; null means the operation again. A constructor's case
    // names a use of the constructed object instead.
    std::function<void(void*)> follow;
    std::function<Snapshot(void*)> observe;
    // Whether what a failed run leaves must be made of the state before and
    // the reference result.
    bool partial_within_reference = true;
    // Labels left out of that check: reports whose stated fallback for a
    // missing part of the result differs from the result itself.
    std::vector<std::string> fallback_labels;
};

template <class State, class Make, class Op, class Observe>
Sweep_Case sweep_case(std::string name, Make make, Op op, Observe observe) {
    Sweep_Case c;
    c.name = std::move(name);
    c.make = [make]() -> std::shared_ptr<void> { return std::shared_ptr<State>(make()); };
    c.op = [op](void* s) { op(*static_cast<State*>(s)); };
    c.observe = [observe](void* s) { return observe(*static_cast<State*>(s)); };
    return c;
}

template <class State, class Follow>
Sweep_Case with_follow(Sweep_Case c, Follow follow) {
    c.follow = [follow](void* s) { follow(*static_cast<State*>(s)); };
    return c;
}

enum class Failure_Mode { persistent, transient };

struct Sweep_Totals {
    long cases = 0;
    long sites = 0;      // (case, k) points exercised
    long partial = 0;    // failed runs whose result differs from the reference
    long max_total = 0;  // largest allocation count of one operation
    std::string max_case;
};

// Runs every case (gtest expectations on any fault) and adds to `totals`.
void run_sweep(const std::vector<Sweep_Case>& cases, Failure_Mode mode, Sweep_Totals* totals);

// "ok", "io <code>" or "other: <what>".
std::string call_outcome(const std::function<void()>& fn);

}  // namespace kelvra_reliability

#endif
