#include "runtime/memory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if !defined(_WIN32)
#include <pthread.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KELVRA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KELVRA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KELVRA_POISON(p, n) ((void)(p), (void)(n))
#define KELVRA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace kelvra {
namespace {

// Each block starts with a header naming its size class. A fitting makes and
// frees hundreds of small records of a few sizes (mostly level lists), so
// each thread keeps freed small blocks, by class, for its next allocations
// instead of handing them back to the system allocator at once.
struct Header {
    std::size_t size_class;  // 0: not kept when freed
    Header* next;            // while kept
};
constexpr std::size_t kHeaderBytes = 16;  // keeps the payload's alignment
static_assert(sizeof(Header) <= kHeaderBytes, "block header");
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 32;              // payloads up to 512 bytes are kept
constexpr std::size_t kKeptBytesMax = 64 * 1024;  // per thread

struct Thread_State {
    long fail_after;
    long fail_once;
    long count;
    long failures;
    Header* kept[kClasses];
    std::size_t kept_bytes;
    bool closing_registered;
    bool closed;  // the thread is ending: blocks go straight back
};
thread_local Thread_State t_state = {-1, -1, 0, 0, {}, 0, false, false};

// A library's thread-locals are reached through a call into the dynamic
// linker at each use, twice per allocation and free. The thread's state is
// found that way once; after that a pointer in the static TLS block, read in
// one instruction, gives it. The pointer is only 8 bytes, so a library loaded
// with dlopen still finds room for it there.
#if defined(__ELF__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#define KELVRA_STATIC_TLS __attribute__((tls_model("initial-exec")))
#else
#define KELVRA_STATIC_TLS
#endif
thread_local Thread_State* t_current KELVRA_STATIC_TLS = nullptr;

constexpr std::size_t class_of(std::size_t size) {
    const std::size_t k = size == 0 ? 1 : (size + kGranule - 1) / kGranule;
    return k <= kClasses ? k : 0;
}

constexpr std::size_t block_bytes(std::size_t size_class) {
    return kHeaderBytes + size_class * kGranule;
}

void* payload(Header* h) { return reinterpret_cast<unsigned char*>(h) + kHeaderBytes; }

Header* header_of(void* p) {
    return reinterpret_cast<Header*>(static_cast<unsigned char*>(p) - kHeaderBytes);
}

// Returns the calling thread's kept blocks to the system allocator; blocks it
// frees after that go straight back (the thread is ending, or the library).
void close_kept_blocks() noexcept {
    Thread_State& s = t_state;
    s.closed = true;
    for (Header*& head : s.kept) {
        while (head != nullptr) {
            Header* h = head;
            head = h->next;
            KELVRA_UNPOISON(payload(h), h->size_class * kGranule);
            std::free(h);
        }
    }
    s.kept_bytes = 0;
}

// A thread keeps blocks only once its end is sure to give them back. That is
// not a thread_local destructor: the C++ runtime then holds the library in
// the process until the thread ends, so unloading it would not release the
// store. On Windows the library's entry point hears of each thread's end;
// elsewhere a thread-specific key's destructor does, and the key is deleted
// when the library is unloaded.
#if defined(_WIN32)
void register_closing(Thread_State& s) { s.closing_registered = true; }
#else
pthread_key_t g_thread_key;
pthread_once_t g_thread_key_once = PTHREAD_ONCE_INIT;
std::atomic<bool> g_thread_key_made{false};

void make_thread_key() {
    g_thread_key_made = pthread_key_create(&g_thread_key, [](void*) { close_kept_blocks(); }) == 0;
}

void register_closing(Thread_State& s) {
    pthread_once(&g_thread_key_once, make_thread_key);
    if (!g_thread_key_made || pthread_setspecific(g_thread_key, &s) != 0) return;  // keeps none
    s.closing_registered = true;
}
#endif

void* allocate(Thread_State& s, std::size_t size) {
    const std::size_t k = class_of(size);
    if (k != 0) {
        if (Header* h = s.kept[k - 1]) {
            s.kept[k - 1] = h->next;
            s.kept_bytes -= block_bytes(k);
            h->next = nullptr;
            void* p = payload(h);
            KELVRA_UNPOISON(p, k * kGranule);
            std::memset(p, 0, size);
            return p;
        }
        void* raw = std::calloc(block_bytes(k), 1);
        if (raw == nullptr) return nullptr;
        if (!s.closing_registered) register_closing(s);
        static_cast<Header*>(raw)->size_class = k;
        return payload(static_cast<Header*>(raw));
    }
    if (size > static_cast<std::size_t>(-1) - kHeaderBytes) return nullptr;
    void* raw = std::calloc(kHeaderBytes + size, 1);
    if (raw == nullptr) return nullptr;
    return payload(static_cast<Header*>(raw));  // size class 0 from calloc
}

}  // namespace

namespace {

// The thread's state, looked up once per call: compilers otherwise look a
// thread-local up again after each branch and call.
Thread_State& thread_state() {
    Thread_State* s = t_current;
    if (s == nullptr) {
        s = &t_state;
        t_current = s;
    }
#if defined(__GNUC__)
    __asm__("" : "+r"(s));  // the address as an opaque value, kept in a register
#endif
    return *s;
}

void* alloc_for(Thread_State& s, std::size_t size) noexcept {
    ++s.count;
    void* p = nullptr;
    if ((s.fail_once >= 0 && s.fail_once-- == 0) || s.fail_after == 0) {
        p = nullptr;
    } else {
        if (s.fail_after > 0) --s.fail_after;
        p = allocate(s, size);
    }
    if (p == nullptr) ++s.failures;
    return p;
}

void free_for(Thread_State& s, void* p) noexcept {
    Header* h = header_of(p);
    const std::size_t k = h->size_class;
    // A thread that made no small block of its own keeps none.
    if (k != 0 && s.closing_registered && !s.closed &&
        s.kept_bytes + block_bytes(k) <= kKeptBytesMax) {
        h->next = s.kept[k - 1];
        s.kept[k - 1] = h;
        s.kept_bytes += block_bytes(k);
        KELVRA_POISON(p, k * kGranule);
        return;
    }
    std::free(h);
}

}  // namespace

void* mem_alloc(std::size_t size) noexcept { return alloc_for(thread_state(), size); }

void mem_free(void* p) noexcept {
    if (p != nullptr) free_for(thread_state(), p);
}

void mem_thread_end() noexcept { close_kept_blocks(); }

void mem_unload() noexcept {
    close_kept_blocks();
#if !defined(_WIN32)
    // No thread's end may call into the library once it is gone.
    if (g_thread_key_made.exchange(false)) pthread_key_delete(g_thread_key);
#endif
}

void mem_fail_after(long successes) noexcept {
    thread_state().fail_after = successes < 0 ? -1 : successes;
}
void mem_fail_once(long successes) noexcept {
    thread_state().fail_once = successes < 0 ? -1 : successes;
}
void mem_fail_reset() noexcept {
    Thread_State& s = thread_state();
    s.fail_after = -1;
    s.fail_once = -1;
}
long mem_failures() noexcept { return thread_state().failures; }
long mem_count() noexcept { return thread_state().count; }
void mem_count_reset() noexcept { thread_state().count = 0; }

}  // namespace kelvra
