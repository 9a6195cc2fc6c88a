// Thresholds from a health record's FHIR document, by the client layer's
// reader (the one kelvra-fit and the page use).
#include "bindings.h"
#include "elements.h"
#include "fhir_audiogram.h"

namespace kelvra_python {

void bind_fhir(py::module_& m) {
    m.def(
        "fhir_audiogram",
        [](const std::string& text) {
            const kelvra_client::Fhir_Audiogram a = kelvra_client::fhir_audiogram_from_text(text);
            py::dict out;
            out["left"] = elements_to_array(a.left);
            out["right"] = elements_to_array(a.right);
            return out;
        },
        py::arg("text"),
        "Air-conduction thresholds in dB HL per ear of a FHIR Observation or Bundle: "
        "{'left': (N, 2) array, 'right': (M, 2) array} of (frequency, level) rows; "
        "ValueError naming the entry for what cannot be read.");
}

}  // namespace kelvra_python
