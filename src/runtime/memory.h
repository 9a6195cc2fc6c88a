// The single allocation point of the engine. Every engine record and array is
// allocated here, so tests can make the n-th allocation fail and check that
// each path gives its stated result (none, or STATUS_OUT_OF_MEMORY) without
// leaking.
#ifndef KELVRA_RUNTIME_MEMORY_H
#define KELVRA_RUNTIME_MEMORY_H

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace kelvra {

// Zero-filled storage of `size` bytes, or null when memory runs out (or the
// test hook says so). Never throws.
void* mem_alloc(std::size_t size) noexcept;
// Releases storage from mem_alloc; null is ignored.
void mem_free(void* p) noexcept;

// The calling thread is ending: its kept free blocks go back to the system.
void mem_thread_end() noexcept;
// The library is being unloaded: the calling thread's kept blocks go back, and
// no other thread's end calls into the library any more (blocks other threads
// still keep, a few KiB each at most, stay with the process).
void mem_unload() noexcept;

// Test hook, per thread: after `successes` further successful allocations,
// every allocation fails until mem_fail_reset(). A negative value disables.
void mem_fail_after(long successes) noexcept;
// Test hook, per thread: only the allocation after `successes` further
// successful ones fails; the ones after it succeed again (a passing
// shortage). mem_fail_reset() disarms it too.
void mem_fail_once(long successes) noexcept;
void mem_fail_reset() noexcept;
// Allocations that failed on this thread so far (never reset): a caller
// compares two readings to learn whether memory ran out in between.
long mem_failures() noexcept;
// Allocations attempted on this thread since the last mem_count_reset().
long mem_count() noexcept;
void mem_count_reset() noexcept;

// Tells whether an allocation on this thread failed since the watch was
// made: a step whose optional part came out none can tell "not available"
// from "memory ran out" and give none itself instead of a partial result.
class Shortage_Watch {
  public:
    Shortage_Watch() noexcept : failures_(mem_failures()) {}
    bool seen() const noexcept { return mem_failures() != failures_; }

  private:
    long failures_;
};

// Constructs a T in engine storage; null when memory runs out or T's
// constructor throws.
template <class T, class... Args>
T* mem_new(Args&&... args) noexcept {
    void* p = mem_alloc(sizeof(T));
    if (p == nullptr) return nullptr;
    try {
        return new (p) T(std::forward<Args>(args)...);
    } catch (...) {
        mem_free(p);
        return nullptr;
    }
}

template <class T>
void mem_delete(T* p) noexcept {
    if (p == nullptr) return;
    p->~T();
    mem_free(p);
}

// Array of n zeroed T (T must be trivially constructible); null on failure.
template <class T>
T* mem_new_array(std::size_t n) noexcept {
    if (n != 0 && n > static_cast<std::size_t>(-1) / sizeof(T)) return nullptr;
    return static_cast<T*>(mem_alloc(n * sizeof(T)));
}

// RAII owner for an engine record released by a free function.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const noexcept { Free(p); }
};
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Freer<T, Free>>;

}  // namespace kelvra

#endif
