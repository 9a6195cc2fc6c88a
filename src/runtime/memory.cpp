#include "runtime/memory.h"

#include <cstdlib>

namespace kelvra {
namespace {
thread_local long t_fail_after = -1;
thread_local long t_count = 0;
thread_local long t_fail_once = -1;
thread_local long t_failures = 0;
}  // namespace

void* mem_alloc(std::size_t size) noexcept {
    ++t_count;
    void* p = nullptr;
    if (t_fail_once >= 0 && t_fail_once-- == 0) {
        p = nullptr;
    } else if (t_fail_after == 0) {
        p = nullptr;
    } else {
        if (t_fail_after > 0) --t_fail_after;
        p = std::calloc(size == 0 ? 1 : size, 1);
    }
    if (p == nullptr) ++t_failures;
    return p;
}

void mem_free(void* p) noexcept { std::free(p); }

void mem_fail_after(long successes) noexcept { t_fail_after = successes < 0 ? -1 : successes; }
void mem_fail_once(long successes) noexcept { t_fail_once = successes < 0 ? -1 : successes; }
void mem_fail_reset() noexcept {
    t_fail_after = -1;
    t_fail_once = -1;
}
long mem_failures() noexcept { return t_failures; }
long mem_count() noexcept { return t_count; }
void mem_count_reset() noexcept { t_count = 0; }

}  // namespace kelvra
