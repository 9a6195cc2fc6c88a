// The allocation-failure sweep: an operation is run on a fresh state once
// cleanly (the reference, which counts its N engine allocations), then once
// for each k < N with the allocation point failing from the (k+1)-th
// allocation on (or, in the transient mode, at that one allocation only).
// Each failed run may throw only what the reference threw. Every output it
// leaves (each report container, each object, each answer) must be all or
// nothing: exactly the reference result, exactly the state before the call,
// the stated fallback of a failed step, or none (a container without
// levels); anything else (a partial list, a stale value, a mixture) is a
// fault. The next call without failure must give the reference result again.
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
    // What a failed step is stated to leave where it is neither the result
    // nor none (for example a vent that keeps the caller's levels when its
    // correction cannot be derived); null when there is no such state.
    std::function<Snapshot()> fallback;
    // Whether the outputs the operation changes must also agree with each
    // other: all the result, all as before, or all none (an object that
    // builds one record from several parts, like an assessment).
    bool whole = false;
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

// How each failed run ended, by what it left.
struct Sweep_Totals {
    long cases = 0;
    long sites = 0;      // (case, k) points exercised
    long complete = 0;   // failed runs that left exactly the reference result
    long none = 0;       // ... that left every output as before, none or its fallback
    long other = 0;      // ... that left some third value (a fault)
    long max_total = 0;  // largest allocation count of one operation
    std::string max_case;
    std::vector<std::string> faults;  // the first few "other" runs, described

    void add(const Sweep_Totals& t);
};

// What a sweep does with a fault: report it as a test failure (and stop at
// the first), or only count it (to show that the oracle sees a seeded one).
enum class On_Fault { fail, count };

// Runs every case and adds to `totals`.
void run_sweep(const std::vector<Sweep_Case>& cases, Failure_Mode mode, Sweep_Totals* totals,
               On_Fault on_fault = On_Fault::fail);

// The all-or-nothing verdict on one output: true when `got` is the
// reference, the state before, the fallback or none. Labels are matched by
// name; `before` and `fallback` may lack the label.
bool all_or_nothing(const Snap& got, const Snap& reference, const Snapshot& before,
                    const Snapshot& fallback);

// "ok", "io <code>" or "other: <what>".
std::string call_outcome(const std::function<void()>& fn);

}  // namespace kelvra_reliability

#endif
