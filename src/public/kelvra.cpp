// The fitting object's lifecycle and its process-wide static members.
#include <tarvik/input_signal.h>
#include <tarvik/kelvra.h>
#include <tarvik/version.h>

#include "assessment/assessment_record.h"
#include "fitting/fitting_result.h"
#include "store/data_location.h"

namespace Tarvik {

Kelvra::Kelvra(unsigned short age)
    : m_age(age), m_inputSignal(nullptr), m_assessment(nullptr), m_result(nullptr) {}

Kelvra::~Kelvra() {
    kelvra::assessment_free(m_assessment);
    kelvra::fitting_result_free(m_result);
    delete m_inputSignal;  // the copy made by Input_Signal::copy, through its virtual destructor
}

void Kelvra::set_age(unsigned short age) { m_age = age; }

bool Kelvra::set_tarvik_path(const char* path) { return kelvra::load_reference_data(path) == 0; }

int Kelvra::get_tarvik_version() { return TARVIK_API_LEVEL; }

}  // namespace Tarvik
