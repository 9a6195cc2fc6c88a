#include "client.h"

#include "client_checks.h"

namespace kelvra_client {

std::vector<Signal> default_signals() {
    return {{Signal::SPEECH_EFFORT, 52, 52, "soft speech"},
            {Signal::SPEECH_EFFORT, 60, 60, "average speech"},
            {Signal::SPEECH_EFFORT, 74, 74, "loud speech"}};
}

bool is_abr(int transducer) { return transducer == 2 || transducer == 3; }

int default_unit(int transducer) { return is_abr(transducer) ? 4 : transducer == 8 ? 2 : 1; }

int default_client_type(unsigned age_months) { return age_months >= 216 ? 1 : 0; }

void check_can_yield_targets(const Client& c, const std::string& age_where,
                             const std::string& thresholds_where, const std::string& ucl_where) {
    const FieldNames json = json_field_names();
    check_client(c, [&](Field f, std::size_t i) {
        return f == Field::AGE          ? age_where
               : f == Field::THRESHOLDS ? thresholds_where
               : f == Field::UCL        ? ucl_where
                                        : json(f, i);
    });
}

}  // namespace kelvra_client
