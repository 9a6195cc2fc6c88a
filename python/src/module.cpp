// kelvra._core: the library's public classes as Python classes.
#include <tarvik/version.h>

#include "bindings.h"

PYBIND11_MODULE(_core, m) {
    m.doc() = "The Kelvra hearing-aid prescription library's public classes (namespace Tarvik).";
    m.attr("__version__") = KELVRA_VERSION_STRING;
    // pybind11 converts default arguments while binding, so a class used as one must be registered
    // before the function that takes it.
    kelvra_python::bind_errors(m);
    kelvra_python::bind_enumerations(m);
    kelvra_python::bind_levels(m);
    kelvra_python::bind_signals(m);
    kelvra_python::bind_fitting_class(m);
    kelvra_python::bind_fitting_tool(m);
    // Adds plain functions only; Client needs its binding by the time they are called.
    kelvra_python::bind_population(m);
    kelvra_python::bind_speech_intelligibility(m);
    kelvra_python::bind_fhir(m);
}
