// kelvra._datafile: reads a data file with the library's own record parser and
// build key, without loading it, so that load_data() can refuse a damaged
// file that the library would take. Linked statically and privately: nothing
// of the library is exported from this module.
#include "data_file_check.h"

#include <pybind11/pybind11.h>

#include <string>

namespace py = pybind11;

PYBIND11_MODULE(_datafile, m) {
    m.doc() = "Checking a kelvra.dat file before loading it.";
    m.def(
        "check",
        [](const std::string& path) {
            py::gil_scoped_release release;
            return kelvra_client::data_file_problem(path);
        },
        py::arg("path"),
        "An empty string when the file holds every table the library reads, else the reason "
        "(naming the first table missing).");
}
