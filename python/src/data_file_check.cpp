// kelvra._datafile: reads a data file with the library's own record parser and
// build key, without loading it, so that load_data() can tell a file the
// library would refuse from one it takes. Linked statically and privately:
// nothing of the library is exported from this module.
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "data_file_reader.h"
#include "data_file_writer.h"

namespace py = pybind11;

PYBIND11_MODULE(_datafile, m) {
    m.doc() = "Checking a kelvra.dat file before loading it.";
    m.def(
        "check",
        [](const std::string& path) {
            std::vector<kelvra_pack::Record> records;
            std::string error;
            py::gil_scoped_release release;
            if (!kelvra_pack::read_data_file(path, kelvra_pack::build_key(), &records, &error))
                return error;
            return std::string();
        },
        py::arg("path"),
        "An empty string when the file yields records with this build's key, else the reason.");
}
