// The option enumerations of the fitting class and the input signal. Any int
// converts to them, as the C++ types take any int: the library itself rejects
// values out of range (Exception.io) where the C++ call does.
#include <tarvik/input_signal.h>
#include <tarvik/kelvra.h>

#include "bindings.h"

namespace kelvra_python {
namespace {

using namespace Tarvik;

// Registers the C++ enumeration E as a Python class in the module and returns the builder, so that
// callers can chain value() and export_values(). The returned object is a handle to the class
// already created, so members added through it land on that class. Call it once for each E:
// pybind11 refuses to register the same C++ type a second time.
template <typename E>
py::enum_<E> enumeration(py::module_& m, const char* name, const char* doc) {
    py::enum_<E> e(m, name, doc);
    // When a bound function expects E and gets an int, pybind11 builds E from that int. The
    // enumeration's constructor does not look the number up among the members, so a number without
    // a name still reaches the C++ call. A float is not converted.
    py::implicitly_convertible<int, E>();
    return e;
}

}  // namespace

// Must run before bind_fitting_class, which uses PROCEDURE_DEFAULT as a default argument: pybind11
// turns defaults into Python objects while binding, and that fails for a type not yet registered.
void bind_enumerations(py::module_& m) {
    // export_values() also puts the members in the module itself, so TRANSDUCER_HEADPHONE can be
    // reached with or without its class, as with an unscoped C++ enumeration. The exported names
    // of all the enumerations below share that one scope, so a new member must not reuse a name:
    // the later export would replace the earlier one.
    enumeration<Transducer_Type>(m, "Transducer_Type",
                                 "The transducer an assessment was measured with.")
        .value("TRANSDUCER_INSERT_FOAMTIP", TRANSDUCER_INSERT_FOAMTIP)
        .value("TRANSDUCER_INSERT_EARMOLD", TRANSDUCER_INSERT_EARMOLD)
        .value("TRANSDUCER_ABR_FOAMTIP", TRANSDUCER_ABR_FOAMTIP)
        .value("TRANSDUCER_ABR_EARMOLD", TRANSDUCER_ABR_EARMOLD)
        .value("TRANSDUCER_HEADPHONE", TRANSDUCER_HEADPHONE)
        .value("TRANSDUCER_SOUNDFIELD_0", TRANSDUCER_SOUNDFIELD_0)
        .value("TRANSDUCER_SOUNDFIELD_45", TRANSDUCER_SOUNDFIELD_45)
        .value("TRANSDUCER_SOUNDFIELD_90", TRANSDUCER_SOUNDFIELD_90)
        .value("TRANSDUCER_EAR_CANAL_SPL", TRANSDUCER_EAR_CANAL_SPL)
        .export_values();
    enumeration<Acoustic_Transform_Type>(m, "Acoustic_Transform_Type",
                                         "Kind of a measured or predicted transform.")
        .value("TRANSFORM_RECD", TRANSFORM_RECD)
        .value("TRANSFORM_REDD", TRANSFORM_REDD)
        .value("TRANSFORM_REUG", TRANSFORM_REUG)
        .value("TRANSFORM_AID_RECD", TRANSFORM_AID_RECD)
        .export_values();
    // PROCEDURE_DEFAULT is what define_transform passes when Python gives no procedure.
    enumeration<Acoustic_Transform_Procedures>(
        m, "Acoustic_Transform_Procedures",
        "How a transform was measured: coupling and coupler of a RECD, azimuth of a REUG.")
        .value("PROCEDURE_DEFAULT", PROCEDURE_DEFAULT)
        .value("PROCEDURE_HA1_FOAMTIP", PROCEDURE_HA1_FOAMTIP)
        .value("PROCEDURE_HA2_FOAMTIP", PROCEDURE_HA2_FOAMTIP)
        .value("PROCEDURE_HA1_EARMOLD", PROCEDURE_HA1_EARMOLD)
        .value("PROCEDURE_HA2_EARMOLD", PROCEDURE_HA2_EARMOLD)
        .value("PROCEDURE_AZIMUTH_0", PROCEDURE_AZIMUTH_0)
        .value("PROCEDURE_AZIMUTH_45", PROCEDURE_AZIMUTH_45)
        .value("PROCEDURE_AZIMUTH_90", PROCEDURE_AZIMUTH_90)
        .export_values();
    enumeration<Client_Type>(m, "Client_Type", "Child or adult targets.")
        .value("CLIENT_CHILD", CLIENT_CHILD)
        .value("CLIENT_ADULT", CLIENT_ADULT)
        .export_values();
    enumeration<Program_Type>(m, "Program_Type", "Hearing-aid program.")
        .value("PROGRAM_STANDARD", PROGRAM_STANDARD)
        .value("PROGRAM_SPEECH_WEIGHTED", PROGRAM_SPEECH_WEIGHTED)
        .export_values();
    enumeration<Binaural_Type>(m, "Binaural_Type", "Monaural or binaural fitting.")
        .value("MONAURAL", MONAURAL)
        .value("BINAURAL", BINAURAL)
        .export_values();
    enumeration<Circuit_Type>(m, "Circuit_Type", "Linear or compression circuit.")
        .value("CIRCUIT_LINEAR", CIRCUIT_LINEAR)
        .value("CIRCUIT_COMPRESSION", CIRCUIT_COMPRESSION)
        .export_values();
    enumeration<Verification_Format>(m, "Verification_Format",
                                     "The format targets are reported in.")
        .value("FORMAT_REAL_EAR_SPL", FORMAT_REAL_EAR_SPL)
        .value("FORMAT_REAL_EAR_AIDED_GAIN", FORMAT_REAL_EAR_AIDED_GAIN)
        .value("FORMAT_REAL_EAR_INSERTION_GAIN", FORMAT_REAL_EAR_INSERTION_GAIN)
        .value("FORMAT_COUPLER_GAIN", FORMAT_COUPLER_GAIN)
        .value("FORMAT_COUPLER_SPL", FORMAT_COUPLER_SPL)
        .export_values();
    enumeration<Hearing_Aid_Style>(m, "Hearing_Aid_Style", "Hearing-aid style.")
        .value("STYLE_BTE", STYLE_BTE)
        .value("STYLE_ITC", STYLE_ITC)
        .value("STYLE_ITE", STYLE_ITE)
        .value("STYLE_BODY", STYLE_BODY)
        .value("STYLE_CIC_DEEP", STYLE_CIC_DEEP)
        .value("STYLE_CIC_SHALLOW", STYLE_CIC_SHALLOW)
        .value("STYLE_BTE_FOAMTIP_DEEP", STYLE_BTE_FOAMTIP_DEEP)
        .value("STYLE_BTE_FOAMTIP", STYLE_BTE_FOAMTIP)
        .export_values();
    // The int conversion set up in enumeration() is what lets values other than these three arrive
    // from Python.
    enumeration<Verification_Signal>(
        m, "Verification_Signal",
        "Kind of test signal; other values are kept by the signal and treated as speech.")
        .value("SPEECH", SPEECH)
        .value("PURETONE", PURETONE)
        .value("COMPOSITE", COMPOSITE)
        .export_values();
    // int() of a member gives its level in dB. The py::arithmetic tag is not passed, so members
    // can be compared for equality but not ordered with < or >.
    enumeration<Signal_Level>(
        m, "Signal_Level", "Standard vocal efforts; each value is the overall speech level in dB.")
        .value("Soft", Soft)
        .value("Conversation", Conversation)
        .value("Raised", Raised)
        .value("Own_Voice", Own_Voice)
        .value("Loud", Loud)
        .value("Shout", Shout)
        .export_values();
}

}  // namespace kelvra_python
