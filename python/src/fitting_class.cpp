// The fitting class Kelvra: one client's assessment, prescription and reports.
// Reports write into the DataContainer passed in (None is skipped).
#include <tarvik/channel_array.h>
#include <tarvik/input_signal.h>
#include <tarvik/kelvra.h>
#include <tarvik/venting_correction.h>

#include <string>

#include "bindings.h"
#include "store_lock.h"

namespace kelvra_python {
using namespace Tarvik;

// Registers the Python class, mostly as direct pointers to the C++ methods. pybind11 converts the
// default arguments while def runs, so the type of PROCEDURE_DEFAULT must be known to it by the
// time this function is called. The nullptr defaults appear in Python as None, and None given for
// a pointer parameter reaches C++ as a null pointer, which is how a report is skipped. The
// definitions carry no call guard, so pybind11 enters the methods with the GIL still held. Results
// go into container objects the caller owns, so a script creates the containers first and reads
// them after the call.
void bind_fitting_class(py::module_& m) {
    // With no holder type named, pybind11 keeps the client in a unique_ptr, so the Python object
    // owns it and destroys it when it is collected. The state of an assessment and its last
    // prescription lives in that one object; two ears or two clients need two objects. Dynamic
    // attributes are not enabled, so assigning a misspelled attribute raises AttributeError
    // instead of being stored unnoticed. No copy method is defined either, so a second client is
    // built with the constructor and its own define_assessment.
    py::class_<Kelvra> k(
        m, "Kelvra",
        "One client: assessment, prescription and reports. Reports skip None, clear the "
        "container they are given and fill it in ascending frequency; invalid enumeration "
        "values and indices raise Exception.io.");
    // The calls depend on order: define_assessment, then report_Kelvra_targets, then the reports
    // that need a prescription. For example, after set_age(12) on a client assessed at 6 months,
    // report_predicted_transform answers for 12 while the targets stay at 6 until
    // define_assessment runs again. An age outside 0 to 65535 does not fit unsigned short and
    // raises TypeError before any C++ code runs. The py::arg names are part of the Python
    // interface: renaming one breaks scripts that pass it by keyword, and their order must follow
    // the C++ parameters. set_tarvik_path is static because the data it loads serves the whole
    // process, not one client.
    k.def(py::init<unsigned short>(), py::arg("age") = 0, "A client of the given age in months.")
        .def("set_age", &Kelvra::set_age, py::arg("age"),
             "The age in months for the next define_assessment and, at once, for "
             "report_predicted_transform. The assessment keeps the age it was defined with: its "
             "thresholds in ear-canal SPL, and so the targets, change only at the next "
             "define_assessment; after changing the age, define the assessment again.")
        .def_static(
            "set_tarvik_path", [](const std::string& path) { return load_store(path.c_str()); },
            py::arg("path"),
            "Loads \"kelvra.dat\" from the folder; True when reference data is current.")
        .def_static("get_tarvik_version", &Kelvra::get_tarvik_version)
        .def("define_assessment", &Kelvra::define_assessment, py::arg("transducer"),
             py::arg("threshold"), py::arg("second") = nullptr, py::arg("third") = nullptr,
             "Thresholds, then the UCL (or the ABR nHL-to-eHL correction) and bone conduction.")
        .def("define_transform", &Kelvra::define_transform, py::arg("type"), py::arg("values"),
             py::arg("procedure") = PROCEDURE_DEFAULT, "A measured RECD, REDD or REUG.")
        .def("report_Kelvra_targets", &Kelvra::report_Kelvra_targets, py::arg("targets"),
             py::arg("signal"), py::arg("format"), py::arg("style"), py::arg("program"),
             py::arg("client"), py::arg("binaural"), py::arg("circuit"),
             py::arg("channels") = nullptr, py::arg("venting") = nullptr,
             py::arg("compression_override") = nullptr, py::arg("expansion_override") = nullptr,
             "The prescription: targets for the signal in the format; keeps the result for the "
             "result reports.")
        .def("report_2cc_threshold", &Kelvra::report_2cc_threshold, py::arg("out"),
             "Thresholds in 2-cc coupler levels (unit NONE), after a prescription.")
        .def("report_2cc_ucl", &Kelvra::report_2cc_ucl, py::arg("out"),
             "UCL in 2-cc coupler levels (unit NONE), after a prescription.")
        .def("report_adult_equivalent_hl", &Kelvra::report_adult_equivalent_hl, py::arg("out"),
             "Thresholds as adult-equivalent hearing level (unit HL), after a prescription.")
        .def("report_assessment_data", &Kelvra::report_assessment_data, py::arg("threshold"),
             py::arg("ucl"),
             "The assessment's thresholds and UCL, in the units of the containers given.")
        .def("report_assessment_transform", &Kelvra::report_assessment_transform, py::arg("out"),
             "The transform the assessment's transducer uses, measured or predicted (reSPL).")
        .def("report_bolt", &Kelvra::report_bolt, py::arg("out"),
             "The output limit (BOLT) in ear-canal SPL, after a prescription.")
        .def("report_compression_ratio", &Kelvra::report_compression_ratio, py::arg("out"),
             "Compression ratios (unit NONE), after a prescription.")
        .def("report_compression_threshold", &Kelvra::report_compression_threshold, py::arg("out"),
             py::arg("per_channel") = false,
             "Compression thresholds (reSPL), by frequency or per channel.")
        .def("report_compression_threshold_output", &Kelvra::report_compression_threshold_output,
             py::arg("out"), "Output levels at the compression thresholds (reSPL).")
        .def("report_expansion_threshold", &Kelvra::report_expansion_threshold, py::arg("out"),
             py::arg("per_channel") = false,
             "Expansion thresholds (reSPL), by frequency or per channel.")
        .def("report_expansion_threshold_output", &Kelvra::report_expansion_threshold_output,
             py::arg("out"), "Output levels at the expansion thresholds (reSPL).")
        .def("report_hearing_aid_data", &Kelvra::report_hearing_aid_data, py::arg("recd"),
             py::arg("tereo_second"), py::arg("tereo_first"), py::arg("compression_ratio"),
             py::arg("compression_threshold"), py::arg("expansion_threshold"), py::arg("bolt"),
             py::arg("real_ear_signal"), py::arg("sound_field_signal"),
             "Nine result reports in one call; None skips any of them.")
        .def("report_input_bolt", &Kelvra::report_input_bolt, py::arg("out"),
             py::arg("per_channel") = false,
             "Input levels at which the output reaches the BOLT (reSPL), by frequency or per "
             "channel.")
        .def("report_input_signal", &Kelvra::report_input_signal, py::arg("real_ear"),
             py::arg("sound_field"),
             "The last prescription's test signal in the ear canal (reSPL: the sound-field level "
             "raised by the adult open-ear gain) and in the sound field (SF).")
        .def("report_mic_location_effect", &Kelvra::report_mic_location_effect, py::arg("out"),
             py::arg("style"), "The microphone location effect of a hearing-aid style.")
        .def("report_normal_hearing", &Kelvra::report_normal_hearing, py::arg("threshold"),
             py::arg("ucl"),
             "Normal-hearing threshold and UCL, in the units of the containers given.")
        .def("report_predicted_transform", &Kelvra::report_predicted_transform, py::arg("out"),
             py::arg("type"), py::arg("procedure"),
             "The RECD, REDD or REUG predicted for the client's age (unit NONE).")
        .def("report_raw_compression_ratio", &Kelvra::report_raw_compression_ratio, py::arg("out"),
             "Compression ratios as the formula gives them for the channels (unit NONE).")
        .def("report_recd", &Kelvra::report_recd, py::arg("out"),
             "The RECD for the hearing aid's coupler (reSPL), after a prescription.")
        .def("report_tereo", &Kelvra::report_tereo, py::arg("first"), py::arg("second"),
             "The hearing-aid correction between ear and coupler, and that correction minus the "
             "REUG.")
        .def("report_ucl", &Kelvra::report_ucl, py::arg("out"),
             "The UCL, measured or predicted, in ear-canal SPL.");
}

}  // namespace kelvra_python
