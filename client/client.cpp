/*
 * Supplies the values a client gets when its input leaves them out, and the tests on transducer
 * and vent that the checks share. The functions keep no state, so they can be called in any order.
 * check_can_yield_targets adds no rule of its own: it only puts the caller's names into what
 * check_client reports.
 */
#include "client.h"

#include <tarvik/kelvra.h>
#include <tarvik/venting_correction.h>

#include "client_checks.h"

namespace kelvra_client {

std::vector<Signal> default_signals() {
    return {{Signal::SPEECH_EFFORT, 52, 52, "soft speech"},
            {Signal::SPEECH_EFFORT, 60, 60, "average speech"},
            {Signal::SPEECH_EFFORT, 74, 74, "loud speech"}};
}

bool is_abr(int transducer) {
    return transducer == Tarvik::TRANSDUCER_ABR_FOAMTIP ||
           transducer == Tarvik::TRANSDUCER_ABR_EARMOLD;
}

bool vent_takes_levels(int vent) {
    return vent == Tarvik::Venting_Correction::VENT_CUSTOM ||
           vent == Tarvik::Venting_Correction::VENT_OPEN;
}

int default_unit(int transducer) {
    using Tarvik::DataContainer;
    return is_abr(transducer)                               ? DataContainer::nHL
           : transducer == Tarvik::TRANSDUCER_EAR_CANAL_SPL ? DataContainer::reSPL
                                                            : DataContainer::HL;
}

// 216 months is 18 times 12, so 215 still gives a child.
int default_client_type(unsigned age_months) {
    return age_months >= 216 ? Tarvik::CLIENT_ADULT : Tarvik::CLIENT_CHILD;
}

void check_can_yield_targets(const Client& c, const std::string& age_where,
                             const std::string& thresholds_where, const std::string& ucl_where) {
    const FieldNames json = json_field_names();
    // The three replaced names ignore the index; json uses it for list entries.
    check_client(c, [&](Field f, std::size_t i) {
        return f == Field::AGE          ? age_where
               : f == Field::THRESHOLDS ? thresholds_where
               : f == Field::UCL        ? ucl_where
                                        : json(f, i);
    });
}

}  // namespace kelvra_client
