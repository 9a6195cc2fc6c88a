// The C interface's handles and the helpers every C call shares: running a
// call with its failures turned into status codes, and carrying levels
// between the caller's arrays and the public containers.
#ifndef KELVRA_C_API_C_INTERFACE_H
#define KELVRA_C_API_C_INTERFACE_H

#include <tarvik/kelvra_c.h>
#include <tarvik/tarvik.h>

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <utility>

#include "runtime/memory.h"

// The handles are the public objects themselves.
struct kelvra_fitting {
    Tarvik::Kelvra object;
    explicit kelvra_fitting(unsigned short age) : object(age) {}
};
struct kelvra_signal {
    Tarvik::Input_Signal object;
    template <class... Args>
    explicit kelvra_signal(Args&&... args) : object(std::forward<Args>(args)...) {}
};
struct kelvra_channels {
    Tarvik::Channel_Array object;
    explicit kelvra_channels(int count) : object(count) {}
};
struct kelvra_vent {
    Tarvik::Venting_Correction object;
    template <class... Args>
    explicit kelvra_vent(Args&&... args) : object(std::forward<Args>(args)...) {}
};

namespace kelvra_c {

// A failure of this interface's own checks, carried to the call's guard.
struct Call_Error {
    kelvra_status status;
    const char* detail;         // static text naming the argument
    const char* why = nullptr;  // static text of what is wrong with it, if more than its name
    char made[160] = {};        // what is wrong, written for this failure (when `why` is null)
};

// Records the outcome of a call for kelvra_last_error on this thread.
void set_last_error(const char* call, kelvra_status status, const char* message);
void clear_last_error();

// Runs `body` (which returns a status) for the C call named `call`: every
// exception becomes its status code and message, so none crosses the boundary.
template <class Body>
kelvra_status guard(const char* call, Body&& body) noexcept {
    try {
        const kelvra_status status = body();
        if (status == KELVRA_OK) clear_last_error();
        return status;
    } catch (const Tarvik::Exception::io& e) {
        const kelvra_status status = e.code() == Tarvik::Exception::io::UNSPECIFIED
                                         ? KELVRA_ERROR_UNSPECIFIED
                                         : static_cast<kelvra_status>(e.code());
        set_last_error(call, status, e.what());
        return status;
    } catch (const Call_Error& e) {
        char text[256];
        const char* why = e.why != nullptr ? e.why : e.made[0] != '\0' ? e.made : nullptr;
        std::snprintf(text, sizeof text, "%s%s%s", e.detail, why != nullptr ? " " : "",
                      why != nullptr ? why : "");
        set_last_error(call, e.status, text);
        return e.status;
    } catch (const std::bad_alloc&) {
        set_last_error(call, KELVRA_ERROR_OUT_OF_MEMORY, nullptr);
        return KELVRA_ERROR_OUT_OF_MEMORY;
    } catch (...) {
        set_last_error(call, KELVRA_ERROR_UNSPECIFIED, nullptr);
        return KELVRA_ERROR_UNSPECIFIED;
    }
}

// Throws Call_Error(KELVRA_ERROR_INVALID_ARGUMENT, detail) when `p` is null.
template <class T>
T* required(T* p, const char* detail) {
    if (p == nullptr) throw Call_Error{KELVRA_ERROR_INVALID_ARGUMENT, detail};
    return p;
}

// A new handle in engine storage; throws std::bad_alloc when memory runs out
// and passes on what the object's constructor throws.
template <class T, class... Args>
T* create(Args&&... args) {
    void* p = kelvra::mem_alloc(sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    try {
        return new (p) T(std::forward<Args>(args)...);
    } catch (...) {
        kelvra::mem_free(p);
        throw;
    }
}
template <class T>
void destroy(T* p) noexcept {
    kelvra::mem_delete(p);
}

// A level the caller gives: finite and within Tarvik::ANY_LEVEL_RANGE, or the
// containers' "no level"; throws Call_Error(KELVRA_ERROR_INVALID_ARGUMENT,
// name) otherwise.
void check_level(double level, const char* name);

// A level of a field with a range of its own (tarvik/level_ranges.h), at a
// frequency in Hz (-1 for an overall level); throws Call_Error(status, name) with
// the range and the level when the range does not hold it. "No level" is
// left to the call, as check_level leaves it.
void check_in_range(double level, int frequency, const Tarvik::Level_Range& range, const char* name,
                    kelvra_status status = KELVRA_ERROR_INVALID_ARGUMENT);

// The caller's (frequency, level) pairs as public elements; throws
// Call_Error for a null array with a non-zero count, more than INT_MAX pairs,
// a level check_level refuses or `range` (when given) does not hold, or a
// frequency given twice.
class Elements {
  public:
    Elements(const kelvra_level* levels, std::size_t count, const char* name,
             const Tarvik::Level_Range* range = nullptr);
    ~Elements();
    Elements(const Elements&) = delete;
    Elements& operator=(const Elements&) = delete;
    const Tarvik::element* data() const { return m_elements; }
    int size() const { return m_count; }

  private:
    Tarvik::element* m_elements;
    int m_count;
};

// The container a kelvra_input stands for (null for a null input), its
// levels held to `range` when one is given.
class Input_Container {
  public:
    Input_Container(const kelvra_input* input, const char* name,
                    const Tarvik::Level_Range* range = nullptr);
    ~Input_Container();
    Input_Container(const Input_Container&) = delete;
    Input_Container& operator=(const Input_Container&) = delete;
    const Tarvik::DataContainer* get() const { return m_container; }

  private:
    Tarvik::DataContainer* m_container;
};

// The containers of a report: each caller's kelvra_levels is loaded into a
// DataContainer before the report and written back after it; the same
// kelvra_levels given twice is one container, as in the C++ call.
class Outputs {
  public:
    static constexpr int MAX = 9;
    // Validates and loads the outputs (null ones stay null).
    Outputs(std::initializer_list<kelvra_levels*> outputs, const char* const* names);
    ~Outputs();
    Outputs(const Outputs&) = delete;
    Outputs& operator=(const Outputs&) = delete;
    // The container for output i, or null.
    Tarvik::DataContainer* operator[](int i) const { return m_containers[m_slot[i]]; }
    // Writes every container back: KELVRA_OK, or KELVRA_ERROR_BUFFER_TOO_SMALL
    // (recorded for kelvra_last_error) when a report did not fit its array.
    kelvra_status finish(const char* call);

  private:
    void load(std::initializer_list<kelvra_levels*> outputs, const char* const* names);

    int m_count = 0;
    kelvra_levels* m_levels[MAX] = {};
    const char* m_names[MAX] = {};
    int m_slot[MAX] = {};
    Tarvik::DataContainer* m_containers[MAX + 1] = {};  // the last one stays null
};

// Writes a container's levels and unit into the caller's kelvra_levels.
// Returns false when they did not all fit (count then tells how many).
bool write_levels(const Tarvik::DataContainer& container, kelvra_levels* out);

}  // namespace kelvra_c

#endif
