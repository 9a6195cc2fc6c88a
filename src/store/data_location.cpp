#include "store/data_location.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "runtime/memory.h"
#include "store/data_digest.h"
#include "store/data_key.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace kelvra {
namespace {

#if defined(_WIN32)
constexpr char PATH_SEPARATOR = '\\';
#else
constexpr char PATH_SEPARATOR = '/';
#endif

// The one process-wide store; replaced by a successful load, released with
// the stores it retired on unload. Loads take the lock; lookups only read.
std::atomic<Reference_Store*> g_current{nullptr};
std::mutex g_loading;
// Moves on with every change of g_current.
std::atomic<std::uint64_t> g_generation{1};
// Stores an unload left because records held them, chained by `retired`;
// under g_loading.
Reference_Store* g_unloaded = nullptr;

// Lookups in flight, counted in slots shared by few threads (each thread
// takes the next slot at its first lookup), so a lookup touches a counter
// other threads rarely write.
constexpr unsigned kReaderSlots = 64;
struct alignas(64) Reader_Slot {
    std::atomic<unsigned> inside{0};
};
Reader_Slot g_readers[kReaderSlots];
std::atomic<unsigned> g_next_slot{0};
thread_local unsigned t_reader_slot = kReaderSlots;  // none taken yet

unsigned reader_slot() {
    unsigned slot = t_reader_slot;
    if (slot == kReaderSlots) {
        slot = g_next_slot.fetch_add(1, std::memory_order_relaxed) % kReaderSlots;
        t_reader_slot = slot;
    }
    return slot;
}

// Under g_loading, with no lookup reading them: releases the stores of the
// chain from *link on that no record holds, keeping the held ones chained.
void release_unheld(Reference_Store** link) {
    while (*link != nullptr) {
        Reference_Store* store = *link;
        if (store->holds.load(std::memory_order_acquire) == 0) {
            *link = store->retired;
            store_close(store);
        } else {
            link = &store->retired;
        }
    }
}

// Under g_loading, just after `store` became current: releases the stores it
// retired once every reader slot has been seen empty. A lookup counts itself
// in before it reads the current store, so one that began before the
// replacement keeps its slot busy until it ends, and one that began after it
// reads `store`. A slot that stays busy keeps the retired stores for a later
// load. A hold is taken inside a lookup, so once the slots were empty a
// store no record holds gets no new hold (a held one may get more).
void release_retired(Reference_Store* store) {
    for (const Reader_Slot& slot : g_readers) {
        int tries = 0;
        while (slot.inside.load(std::memory_order_seq_cst) != 0) {
            if (++tries == 100) return;
            std::this_thread::yield();
        }
    }
    release_unheld(&store->retired);
    release_unheld(&g_unloaded);
}

using Store_Ptr = Owned<Reference_Store, store_close>;

// Decodes a table's 16-byte elements into the list record `list` as setting
// them one by one stores them (ascending, the later of two at one frequency,
// reserved bytes zero); false when memory runs out.
bool decode_table(const std::uint8_t* value, std::uint32_t length, Level_List* list) {
    if (level_list_init(list) != STATUS_OK) return false;
    for (std::uint32_t at = 0; length - at >= sizeof(Element); at += sizeof(Element)) {
        Element e;
        std::memcpy(&e, value + at, sizeof e);
        if (level_list_set(list, e.frequency, e.level) != STATUS_OK) return false;
    }
    return true;
}

void close_file(std::FILE* f) { std::fclose(f); }
struct File_Closer {
    void operator()(std::FILE* f) const noexcept { close_file(f); }
};
using File_Ptr = std::unique_ptr<std::FILE, File_Closer>;

// A new store made from the file bytes, or null when memory runs out, the
// bytes yield no record at all (wrong key, damaged or empty record set), or
// they hold a digest record that does not match the other records.
Reference_Store* store_from_bytes(const std::uint8_t* bytes, std::size_t size) {
    Store_Ptr store(mem_new<Reference_Store>());
    if (!store) return nullptr;
    store->table =
        record_table_create(reinterpret_cast<const std::uint8_t*>(DATA_KEY), DATA_KEY_LENGTH);
    if (store->table == nullptr) return nullptr;
    if (record_table_parse(store->table, bytes, size) != STATUS_OK) return nullptr;
    if (store->table->count == 0) return nullptr;
    Digest_Check digest{};
    if (record_table_check_digest(store->table, &digest) != STATUS_OK) return nullptr;
    if (digest.state == Digest_State::BROKEN) return nullptr;
    for (std::size_t i = 0; i < TABLE_COUNT; ++i) {
        const char* name = table_name(table_at(i));
        Byte_Blob key{static_cast<std::uint32_t>(std::strlen(name)),
                      reinterpret_cast<std::uint8_t*>(const_cast<char*>(name))};
        std::uint32_t number = 0;
        if (!record_table_lookup(store->table, &key, &number)) continue;
        if (!decode_table(record_table_value_bytes(store->table, number),
                          store->table->entries[number].value_length, &store->decoded[i])) {
            return nullptr;
        }
        store->library_table[i] = &store->decoded[i];
    }
    return store.release();
}

}  // namespace

void store_free_bytes(std::uint8_t* bytes) { mem_free(bytes); }

File_Read store_read_file(const char* path, Buffer_Ptr* bytes, std::size_t* size) {
    bytes->reset();
    File_Ptr file(std::fopen(path, "rb"));
    if (!file) return File_Read::UNREADABLE;
    // A first byte must be readable: an empty file or a directory loads nothing.
    if (std::fgetc(file.get()) == EOF) return File_Read::UNREADABLE;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return File_Read::UNREADABLE;
    long length = std::ftell(file.get());
    if (length <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return File_Read::UNREADABLE;
    const std::size_t n = static_cast<std::size_t>(length);
    Buffer_Ptr buffer(mem_new_array<std::uint8_t>(n));
    if (!buffer) return File_Read::NO_MEMORY;
    if (std::fread(buffer.get(), 1, n, file.get()) != n) return File_Read::UNREADABLE;
    *size = n;
    *bytes = std::move(buffer);
    return File_Read::READ;
}

void store_join_path(const char* folder, char* path) {
    const std::size_t limit = STORE_PATH_SIZE - 1;
    const std::size_t folder_length = folder == nullptr ? 0 : std::strlen(folder);
    std::size_t used = folder_length < limit ? folder_length : limit;
    if (used > 0) std::memcpy(path, folder, used);
    const bool has_separator = folder_length > 0 && folder[folder_length - 1] == PATH_SEPARATOR;
    if (!has_separator && used < limit) path[used++] = PATH_SEPARATOR;
    const std::size_t name_length = std::strlen(STORE_FILE_NAME);
    const std::size_t room = limit - used;
    const std::size_t taken = name_length < room ? name_length : room;
    std::memcpy(path + used, STORE_FILE_NAME, taken);
    path[used + taken] = '\0';
}

int load_reference_data(const char* folder) {
    if (folder == nullptr) return current_store() != nullptr ? 0 : 1;
    char path[STORE_PATH_SIZE];
    store_join_path(folder, path);
    return store_open_file(path) != nullptr ? 0 : 1;
}

Reference_Store* store_open_file(const char* path) {
    if (path == nullptr) return current_store();
    std::size_t size = 0;
    Buffer_Ptr bytes;
    if (store_read_file(path, &bytes, &size) != File_Read::READ) return current_store();
    Reference_Store* loaded = store_from_bytes(bytes.get(), size);
    const std::lock_guard<std::mutex> lock(g_loading);
    if (loaded != nullptr) {
        loaded->retired = g_current.load(std::memory_order_relaxed);
        g_current.store(loaded, std::memory_order_seq_cst);
        g_generation.fetch_add(1, std::memory_order_acq_rel);
        release_retired(loaded);
    }
    return g_current.load(std::memory_order_relaxed);
}

Reference_Store* current_store() { return g_current.load(std::memory_order_acquire); }

Store_Read::Store_Read() noexcept : slot_(reader_slot()), store_(nullptr) {
    g_readers[slot_].inside.fetch_add(1, std::memory_order_seq_cst);
    store_ = g_current.load(std::memory_order_seq_cst);
}

Store_Read::~Store_Read() { g_readers[slot_].inside.fetch_sub(1, std::memory_order_release); }

const Reference_Store* store_hold(const Store_Read& read) noexcept {
    const Reference_Store* store = read.store();
    if (store != nullptr) store->holds.fetch_add(1, std::memory_order_seq_cst);
    return store;
}

void store_hold_again(const Reference_Store* store) noexcept {
    if (store != nullptr) store->holds.fetch_add(1, std::memory_order_relaxed);
}

void store_let_go(const Reference_Store* store) noexcept {
    if (store != nullptr) store->holds.fetch_sub(1, std::memory_order_release);
}

std::size_t store_retired_count() {
    const std::lock_guard<std::mutex> lock(g_loading);
    std::size_t count = 0;
    for (const Reference_Store* s = g_current.load(std::memory_order_relaxed); s != nullptr;
         s = s->retired) {
        ++count;
    }
    if (count > 0) --count;  // the current store
    for (const Reference_Store* s = g_unloaded; s != nullptr; s = s->retired) ++count;
    return count;
}

std::uint64_t store_generation() { return g_generation.load(std::memory_order_acquire); }

void store_close(Reference_Store* store) {
    if (store == nullptr) return;
    for (Level_List& table : store->decoded) level_list_release(&table);
    record_table_free(store->table);
    mem_delete(store);
}

void store_release_current() {
    const std::lock_guard<std::mutex> lock(g_loading);
    Reference_Store* store = g_current.exchange(nullptr, std::memory_order_acq_rel);
    g_generation.fetch_add(1, std::memory_order_acq_rel);
    release_unheld(&g_unloaded);
    release_unheld(&store);
    // The held ones wait in front of those left before.
    Reference_Store** end = &store;
    while (*end != nullptr) end = &(*end)->retired;
    *end = g_unloaded;
    g_unloaded = store;
}

}  // namespace kelvra

// Unload hook: the store is released when the library leaves the process.
#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_THREAD_DETACH) kelvra::mem_thread_end();
    if (reason == DLL_PROCESS_DETACH) {
        kelvra::store_release_current();
        kelvra::mem_unload();
    }
    return TRUE;
}
#else
__attribute__((destructor)) static void kelvra_store_unload() {
    kelvra::store_release_current();
    kelvra::mem_unload();
}
#endif
