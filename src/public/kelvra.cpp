// The fitting object's lifecycle and its process-wide static members.
#include <tarvik/input_signal.h>
#include <tarvik/kelvra.h>
#include <tarvik/version.h>

#include "assessment/assessment_record.h"
#include "fitting/fitting_result.h"
#include "store/data_check.h"
#include "store/data_location.h"

namespace Tarvik {

Kelvra::Kelvra(unsigned short age)
    : m_age(age), m_inputSignal(nullptr), m_assessment(nullptr), m_result(nullptr) {}

// The object owns all three pointers; the signal is its own copy, so the caller's signal is not
// touched here.
Kelvra::~Kelvra() {
    kelvra::assessment_free(m_assessment);
    kelvra::fitting_result_free(m_result);
    delete m_inputSignal;  // the copy made by Input_Signal::copy, through its virtual destructor
}

void Kelvra::set_age(unsigned short age) { m_age = age; }

bool Kelvra::set_tarvik_path(const char* path) { return kelvra::load_reference_data(path) == 0; }

Data_File_Check Kelvra::check_tarvik_path(const char* path, const char** missing, int capacity,
                                          int* count) {
    // The return at the end casts the engine state by its number, so the two enumerations must
    // keep the same values.
    static_assert(
        static_cast<int>(kelvra::Data_File_State::DIGEST_BROKEN) == DATA_FILE_DIGEST_BROKEN,
        "the public values are the engine's");
    // Set before the check runs, so the out-of-memory return leaves a count of 0.
    if (count != nullptr) *count = 0;
    kelvra::Data_File_Check check;
    if (kelvra::store_check_folder(path, &check) != kelvra::STATUS_OK)
        return DATA_FILE_OUT_OF_MEMORY;
    // Writes at most `capacity` names, while the count below is the full number: with 5 missing
    // and a capacity of 2, two names are written and the count is 5.
    for (std::uint32_t i = 0;
         missing != nullptr && i < check.missing_count && static_cast<int>(i) < capacity; ++i) {
        missing[i] = kelvra::table_name(check.missing[i]);
    }
    if (count != nullptr) *count = static_cast<int>(check.missing_count);
    return static_cast<Data_File_Check>(check.state);
}

int Kelvra::get_tarvik_version() { return TARVIK_API_LEVEL; }

}  // namespace Tarvik
