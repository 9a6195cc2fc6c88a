// Helpers for driving the engine's allocation point to failure in tests.
#ifndef KELVRA_TESTS_ALLOC_FAILURE_H
#define KELVRA_TESTS_ALLOC_FAILURE_H

#include "runtime/memory.h"

namespace kelvra_test {

// Fails every allocation after `successes` successful ones, until destroyed.
class FailAfter {
  public:
    explicit FailAfter(long successes) { kelvra::mem_fail_after(successes); }
    ~FailAfter() { kelvra::mem_fail_reset(); }
    FailAfter(const FailAfter&) = delete;
    FailAfter& operator=(const FailAfter&) = delete;
};

// Number of engine allocations `fn` makes when nothing fails.
template <class Fn>
long count_allocations(Fn&& fn) {
    kelvra::mem_count_reset();
    fn();
    return kelvra::mem_count();
}

}  // namespace kelvra_test

#endif
