// The parts of the compiled module kelvra._core, each bound in its own file.
#ifndef KELVRA_PYTHON_BINDINGS_H
#define KELVRA_PYTHON_BINDINGS_H

#include <pybind11/pybind11.h>

namespace kelvra_python {

namespace py = pybind11;

void bind_errors(py::module_& m);         // Exception.io, Exception.Internal
void bind_enumerations(py::module_& m);   // the option enumerations of the fitting class
void bind_levels(py::module_& m);         // element, Container, DataContainer, frequency tables
void bind_signals(py::module_& m);        // Input_Signal, Venting_Correction, Channel_Array
void bind_fitting_class(py::module_& m);  // Kelvra
void bind_fitting_tool(py::module_& m);   // the words, client records and fit
void bind_population(py::module_& m);     // many clients into preallocated arrays
void bind_speech_intelligibility(py::module_& m);  // the SII of band levels
void bind_fhir(py::module_& m);                    // thresholds from health records

}  // namespace kelvra_python

#endif
