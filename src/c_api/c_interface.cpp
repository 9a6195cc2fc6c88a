// The C interface: status texts and the last error, frequency tables, the
// reference data, and the level carriers shared by every call.
#include "c_api/c_interface.h"

#include <bitset>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kelvra_c {
namespace {

// Longer messages are cut: snprintf stores at most 1023 characters and the terminator.
constexpr std::size_t MESSAGE_SIZE = 1024;
// Plain storage (no destructor), safe in a DLL's thread-local data.
thread_local char t_last_error[MESSAGE_SIZE];

// The texts of this interface's own codes.
const char* own_message(kelvra_status status) {
    switch (status) {
        case KELVRA_ERROR_UNSPECIFIED:
            return "Unspecified error";
        case KELVRA_ERROR_OUT_OF_MEMORY:
            return "Out of memory";
        case KELVRA_ERROR_INVALID_ARGUMENT:
            return "Invalid argument";
        case KELVRA_ERROR_BUFFER_TOO_SMALL:
            return "Level array too small";
        case KELVRA_ERROR_NO_DATA:
            return "No reference data loaded";
        case KELVRA_ERROR_NO_RESULT:
            return "No prescription of a speech signal to rate";
    }
    return nullptr;
}

// The texts of codes 1 to 21: those the C++ exception gives for its codes.
struct Io_Messages {
    // Entry 0 is filled too, so a code indexes its own text without an offset;
    // kelvra_status_message reads from entry 1 up. A text over 127 characters is cut.
    char text[Tarvik::Exception::io::CHANNEL_ARRAY_BOUND_LIMITS + 1][128];
    Io_Messages() {
        for (int code = 0; code <= Tarvik::Exception::io::CHANNEL_ARRAY_BOUND_LIMITS; ++code) {
            const Tarvik::Exception::io e(static_cast<Tarvik::Exception::io::Codes>(code), nullptr);
            std::snprintf(text[code], sizeof text[code], "%s", e.what());
        }
    }
};

// Built on first use, once even when threads race for it. Keeping copies lets the C caller hold a
// returned pointer after the exception that supplied the words is gone.
const Io_Messages& io_messages() {
    static const Io_Messages messages;
    return messages;
}

}  // namespace

// For a code of this interface the result reads "call: Level array too small: name", or "call: Out
// of memory" when there is no detail. A null `message` counts as empty.
void set_last_error(const char* call, kelvra_status status, const char* message) {
    const char* detail = message != nullptr ? message : "";
    const char* own = own_message(status);
    if (own != nullptr) {
        // This interface's codes: the code's text, then what it concerns.
        std::snprintf(t_last_error, MESSAGE_SIZE, "%s: %s%s%s", call, own,
                      *detail != '\0' ? ": " : "", detail);
    } else {
        // The library's codes: its message for the code, as the C++ call gives it.
        std::snprintf(t_last_error, MESSAGE_SIZE, "%s: %s", call, detail);
    }
}

void clear_last_error() { t_last_error[0] = '\0'; }

// KELVRA_NO_LEVEL is let through first because it marks an absent level and is not a number to be
// ranged. NaN and infinities fail the finite test and are refused.
void check_level(double level, const char* name) {
    if (level == KELVRA_NO_LEVEL || (std::isfinite(level) && Tarvik::ANY_LEVEL_RANGE.holds(level)))
        return;
    throw Call_Error{KELVRA_ERROR_INVALID_ARGUMENT, name,
                     "(a level that is not finite or beyond -200 to 200 dB)"};
}

namespace {

// A level as given: the fewest digits that read back as the same number, so
// that 120.0000001 is never shown as the limit it exceeds.
void format_db(char (&out)[32], double v) {
    // 120.0000001 prints as "120" with 6 digits, which reads back as another number, so the loop
    // goes on to 10 digits. 17 significant digits are enough to restore any double, so the loop
    // need not go further.
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(out, sizeof out, "%.*g", digits, v);
        if (std::strtod(out, nullptr) == v) break;
    }
}

}  // namespace

// Tests against the narrower range of one argument, and `status` lets the caller choose the code
// reported. A negative `frequency` means there is none to name in the message.
void check_in_range(double level, int frequency, const Tarvik::Level_Range& range, const char* name,
                    kelvra_status status) {
    if (level == KELVRA_NO_LEVEL || range.holds(level)) return;
    char low[32], high[32], got[32], at[24] = "";
    format_db(low, range.low);
    format_db(high, range.high);
    format_db(got, level);
    if (frequency >= 0) std::snprintf(at, sizeof at, " at %d Hz", frequency);
    Call_Error e{status, name};
    // With a low limit of 0 that is itself excluded, the text reads "(a level from above 0 to 120
    // dB; got 130 dB at 1000 Hz)".
    std::snprintf(e.made, sizeof e.made, "(a level from %s%s to %s dB; got %s dB%s)",
                  range.above_low ? "above " : "", low, high, got, at);
    throw e;
}

// Turns the caller's C levels into the library's elements, checking everything before it
// allocates. A zero `count` gives an empty list whatever `levels` is, so a null pointer is refused
// only when levels are promised.
Elements::Elements(const kelvra_level* levels, std::size_t count, const char* name,
                   const Tarvik::Level_Range* range)
    : m_elements(nullptr), m_count(0) {
    if (count == 0) return;
    if (levels == nullptr) throw Call_Error{KELVRA_ERROR_INVALID_ARGUMENT, name};
    // The size is kept as an int, so a larger count could not be represented by the cast at the
    // end.
    if (count > static_cast<std::size_t>(INT_MAX)) {
        throw Call_Error{KELVRA_ERROR_INVALID_ARGUMENT, name};
    }
    // Checked before anything is allocated: a throw here leaks nothing.
    for (std::size_t i = 0; i < count; ++i) check_level(levels[i].level, name);
    // The general check has already passed for the whole list, so a NaN anywhere is reported
    // before a level that is merely out of this range.
    if (range != nullptr) {
        for (std::size_t i = 0; i < count; ++i)
            check_in_range(levels[i].level, levels[i].frequency, *range, name);
    }
    // A frequency given twice reads two ways (the container keeps the later
    // level), so it is refused as the client files refuse it.
    std::bitset<65536> seen;
    // One bit per 16-bit frequency value makes this a single pass, with no comparing of pairs. The
    // set takes 8 KB of stack.
    for (std::size_t i = 0; i < count; ++i) {
        if (seen.test(levels[i].frequency))
            throw Call_Error{KELVRA_ERROR_INVALID_ARGUMENT, name, "(a frequency given twice)"};
        seen.set(levels[i].frequency);
    }
    // Nothing after this allocation throws. That matters because the destructor does not run for a
    // constructor that fails, so a check added below would leak the array.
    m_elements = kelvra::mem_new_array<Tarvik::element>(count);
    if (m_elements == nullptr) throw std::bad_alloc();
    for (std::size_t i = 0; i < count; ++i) {
        m_elements[i].frequency = levels[i].frequency;
        m_elements[i].level = levels[i].level;
    }
    m_count = static_cast<int>(count);
}

Elements::~Elements() { kelvra::mem_free(m_elements); }

// A null `input` leaves the container null, which stands for an argument not given. `elements`
// lives only until the constructor ends.
Input_Container::Input_Container(const kelvra_input* input, const char* name,
                                 const Tarvik::Level_Range* range)
    : m_container(nullptr) {
    if (input == nullptr) return;
    const Elements elements(input->levels, input->count, name, range);
    m_container = create<Tarvik::DataContainer>(
        elements.data(), elements.size(), static_cast<Tarvik::DataContainer::Units>(input->unit));
}

Input_Container::~Input_Container() { destroy(m_container); }

// Loading is a separate function so that a throw at the third output, say, still passes through
// the handler that frees the first two containers.
Outputs::Outputs(std::initializer_list<kelvra_levels*> outputs, const char* const* names) {
    try {
        load(outputs, names);
    } catch (...) {
        // The destructor does not run for a constructor that throws.
        for (Tarvik::DataContainer*& c : m_containers) destroy(c);
        throw;
    }
}

// Gives each distinct output struct one container, filled with the levels it holds on entry.
// m_slot[i] is the index of the container serving output i, or MAX for a null output. Outputs a,
// b, a get slots 0, 1, 0, so the first and third share container 0.
void Outputs::load(std::initializer_list<kelvra_levels*> outputs, const char* const* names) {
    for (kelvra_levels* out : outputs) {
        const int i = m_count++;
        m_levels[i] = out;
        m_names[i] = names[i];
        m_slot[i] = MAX;
        if (out == nullptr) continue;
        for (int j = 0; j < i; ++j) {
            if (m_levels[j] == out) m_slot[i] = m_slot[j];
        }
        if (m_slot[i] != MAX) continue;
        // Null `items` is accepted with a capacity of 0, which lets a caller ask for the size
        // alone. A struct that came back too small has count above capacity, so it is refused here
        // until the caller resets the count or provides more room.
        if (out->count > out->capacity || (out->items == nullptr && out->capacity != 0)) {
            throw Call_Error{KELVRA_ERROR_INVALID_ARGUMENT, names[i]};
        }
        const kelvra_level* items = out->items;
        const Elements elements(items, out->count, names[i]);
        m_containers[i] = create<Tarvik::DataContainer>(
            elements.data(), elements.size(), static_cast<Tarvik::DataContainer::Units>(out->unit));
        m_slot[i] = i;
    }
}

Outputs::~Outputs() {
    for (Tarvik::DataContainer*& c : m_containers) destroy(c);
}

// Copies the results back to the caller's structs once the work is done. An output that falls
// short does not stop the others from being written, and the error names the first one that did.
kelvra_status Outputs::finish(const char* call) {
    const char* short_of = nullptr;
    for (int i = 0; i < m_count; ++i) {
        // Skips null outputs and repeats, so a struct passed twice is written once, from the
        // container it owns.
        if (m_slot[i] != i) continue;
        // write_levels must stay the left operand: with the test of `short_of` first, outputs
        // after the first short one would not be written.
        if (!write_levels(*m_containers[i], m_levels[i]) && short_of == nullptr) {
            short_of = m_names[i];
        }
    }
    if (short_of == nullptr) return KELVRA_OK;
    set_last_error(call, KELVRA_ERROR_BUFFER_TOO_SMALL, short_of);
    return KELVRA_ERROR_BUFFER_TOO_SMALL;
}

// With 12 levels and a capacity of 10, the first 10 are stored, count becomes 12 and the result is
// false. The count is the full number so that the caller can size its array for another call.
bool write_levels(const Tarvik::DataContainer& container, kelvra_levels* out) {
    const std::size_t count = static_cast<std::size_t>(container.size());
    const std::size_t written = count < out->capacity ? count : out->capacity;
    for (std::size_t i = 0; i < written; ++i) {
        const Tarvik::element& e = container[static_cast<int>(i)];
        out->items[i].frequency = e.frequency;
        out->items[i].level = e.level;
    }
    out->count = count;
    out->unit = container.get_unit();
    return written == count;
}

}  // namespace kelvra_c

using kelvra_c::guard;
using kelvra_c::required;

extern "C" {

// Codes from 1 up to the library's last come from the stored exception texts, the rest from this
// interface's own. A code that neither knows gives null, so callers must test the result before
// printing it.
const char* kelvra_status_message(kelvra_status status) {
    if (status == KELVRA_OK) return "";
    if (status > 0 && status <= Tarvik::Exception::io::CHANNEL_ARRAY_BOUND_LIMITS) {
        return kelvra_c::io_messages().text[status];
    }
    return kelvra_c::own_message(status);
}

// Points into the calling thread's own buffer, so an error on another thread does not show here. A
// later call on this thread may overwrite the text; copy it to keep it.
const char* kelvra_last_error(void) { return kelvra_c::t_last_error; }

// Lends the library's own array, which the caller must not free. An unknown `table` matches no
// case and gives null with a count of 0; `count` itself may be null.
const unsigned short* kelvra_frequency_table(int table, size_t* count) {
    const unsigned short* first = nullptr;
    int length = 0;
    switch (table) {
        case KELVRA_ALL_VALID_FREQUENCIES:
            first = Tarvik::ALL_VALID_FREQUENCIES;
            length = Tarvik::NUMBER_OF_ALL_VALID_FREQUENCIES;
            break;
        case KELVRA_ONE_THIRD_OCTAVE_FREQUENCIES:
            first = Tarvik::ONE_THIRD_OCTAVE_FREQUENCIES;
            length = Tarvik::NUMBER_OF_ONE_THIRD_OCTAVE_FREQUENCIES;
            break;
        case KELVRA_AUDIOMETRIC_FREQUENCIES:
            first = Tarvik::AUDIOMETRIC_FREQUENCIES;
            length = Tarvik::NUMBER_OF_AUDIOMETRIC_FREQUENCIES;
            break;
        case KELVRA_PURETONE_AVERAGE_FREQUENCIES:
            first = Tarvik::PURETONE_AVERAGE_FREQUENCIES;
            length = Tarvik::NUMBER_OF_PURETONE_AVERAGE_FREQUENCIES;
            break;
    }
    if (count != nullptr) *count = first != nullptr && length > 0 ? static_cast<size_t>(length) : 0;
    return first;
}

// A false result from the library is turned into a Call_Error, so that this failure leaves through
// guard like the others.
kelvra_status kelvra_load_data(const char* folder) {
    return guard(__func__, [&] {
        if (Tarvik::Kelvra::set_tarvik_path(required(folder, "folder"))) return KELVRA_OK;
        throw kelvra_c::Call_Error{KELVRA_ERROR_NO_DATA,
                                   "no readable kelvra.dat with tables in the folder"};
    });
}

// The arguments are checked before the folder is examined, and `state` and `count` are written
// only after the check has succeeded, so a failed call leaves both as they were. `missing` may be
// null only with a capacity of 0.
kelvra_status kelvra_check_data(const char* folder, int* state, const char** missing,
                                size_t capacity, size_t* count) {
    static_assert(static_cast<int>(KELVRA_DATA_FILE_DIGEST_BROKEN) ==
                      static_cast<int>(Tarvik::DATA_FILE_DIGEST_BROKEN),
                  "the C values are the C++ ones");
    return guard(__func__, [&] {
        required(folder, "folder");
        required(state, "state");
        required(count, "count");
        if (missing == nullptr && capacity > 0)
            throw kelvra_c::Call_Error{KELVRA_ERROR_INVALID_ARGUMENT, "missing"};
        // Limits the room offered to 1000 names, which also keeps the conversion to int in range:
        // a capacity of 5000 is passed on as 1000.
        const int room = capacity > 1000 ? 1000 : static_cast<int>(capacity);
        int n = 0;
        const Tarvik::Data_File_Check found =
            Tarvik::Kelvra::check_tarvik_path(folder, missing, room, &n);
        // A shortage is no finding about the file, so it is raised as an allocation failure
        // instead of being stored in `state`.
        if (found == Tarvik::DATA_FILE_OUT_OF_MEMORY) throw std::bad_alloc();
        *state = found;
        *count = static_cast<size_t>(n);
        return KELVRA_OK;
    });
}

int kelvra_version(void) { return Tarvik::Kelvra::get_tarvik_version(); }

}  // extern "C"
