// Levels coming in from Python and going back out as NumPy arrays.
#ifndef KELVRA_PYTHON_ELEMENTS_H
#define KELVRA_PYTHON_ELEMENTS_H

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <tarvik/levels.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kelvra_python {

namespace py = pybind11;

// Reads levels given as a dict {frequency: level}, a sequence of elements,
// (frequency, level) pairs or {"frequency": F, "level": L} dicts, or an
// (N, 2) array. Frequencies must be integers from 0 to 65535 and levels
// finite numbers; anything else raises ValueError/TypeError naming `what`.
// With `nan_not_measured` a NaN level is a frequency not measured: it is left out.
std::vector<Tarvik::element> elements_from_python(py::handle value, const char* what,
                                                  bool nan_not_measured = false);

// One frequency or one level, checked as above.
unsigned short frequency_from_python(py::handle value, const char* what);
double level_from_python(py::handle value, const char* what, unsigned short frequency);
// A finite number; `what` names it in the error.
double number_from_python(py::handle value, const std::string& what);

// An (N, 2) float64 array of (frequency, level) rows.
py::array_t<double> elements_to_array(const std::vector<Tarvik::element>& elements);

// The frequencies (int64, so that arithmetic on them does not wrap) and the
// levels (float64) of a container.
py::array_t<std::int64_t> container_frequencies(const Tarvik::Container& c);
py::array_t<double> container_levels(const Tarvik::Container& c);

}  // namespace kelvra_python

#endif
