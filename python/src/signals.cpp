// Input_Signal, Venting_Correction and Channel_Array.
#include <tarvik/channel_array.h>
#include <tarvik/input_signal.h>
#include <tarvik/venting_correction.h>

#include <cstdint>
#include <memory>
#include <new>

#include "bindings.h"
#include "elements.h"

namespace kelvra_python {
namespace {

using namespace Tarvik;

// The raw pointer from self.copy() goes straight into a unique_ptr, so ownership passes to Python
// when the result is returned. A null copy becomes std::bad_alloc, which pybind11 raises as
// MemoryError; without the check Python would receive None.
template <typename T>
std::unique_ptr<T> checked_copy(const T& self) {
    std::unique_ptr<T> copy(self.copy());
    if (!copy) throw std::bad_alloc();
    return copy;
}

// Shared by the two DataContainer classes below; T must offer a const copy() that returns a new
// object the caller owns.
template <typename T, typename Class>
void copy_methods(Class& c) {
    // copy, __copy__ and __deepcopy__ share one path. copy.deepcopy passes a memo dict, so the
    // last must accept it, though it is not consulted.
    c.def("copy", &checked_copy<T>, "A new copy.")
        .def("__copy__", &checked_copy<T>)
        .def(
            "__deepcopy__", [](const T& self, py::dict) { return checked_copy<T>(self); },
            py::arg("memo"));
}

void bind_input_signal(py::module_& m) {
    // pybind11 refuses a class whose base it does not know, so DataContainer must be registered
    // before this runs.
    py::class_<Input_Signal, DataContainer> s(m, "Input_Signal",
                                              "The test signal of a prescription: sound-field "
                                              "levels (unit SF) and the engine's description.");
    // The default SPEECH is turned into a Python object here, while the module loads, so the
    // Verification_Signal enum must already be bound. Of the two constructors taking an age, the
    // Signal_Level one has to stay first: pybind11 tries overloads in order of registration, and
    // the py::handle of the next one accepts any object, a Signal_Level included.
    s.def(py::init<Verification_Signal>(), py::arg("type") = SPEECH,
          "An empty signal of the given type.")
        .def(py::init<unsigned short, Signal_Level, Verification_Signal>(), py::arg("age"),
             py::arg("level"), py::arg("type"),
             "Speech at a standard vocal effort (a Signal_Level).")
        .def(py::init([](unsigned short age, py::handle level, Verification_Signal type) {
                 // The level arrives as an untyped handle, so number_from_python does the
                 // conversion and is given the name of the value it is reading.
                 return std::make_unique<Input_Signal>(
                     age, number_from_python(level, "Input_Signal: the overall level"), type);
             }),
             py::arg("age"), py::arg("level"), py::arg("type"),
             "A speech-shaped signal at an overall level in dB for a client's age in months.")
        .def(py::init([](py::handle levels, Verification_Signal type) {
                 const auto e = elements_from_python(levels, "Input_Signal");
                 // The constructor takes a pointer and an int count. The elements belong to e,
                 // which lives until this lambda returns.
                 return std::make_unique<Input_Signal>(e.data(), static_cast<int>(e.size()), type);
             }),
             py::arg("levels"), py::arg("type"),
             "A signal from levels, taken as DataContainer takes them.")
        .def(
            "assign",
            [](Input_Signal& self, const Input_Signal& other) -> Input_Signal& {
                // The three assign overloads run from the most derived type to the base. An
                // Input_Signal also matches DataContainer&, so with that overload first this full
                // assignment would not be reached. Returning self by reference gives Python back
                // the same object instead of a copy.
                return self = other;
            },
            py::arg("other"), py::return_value_policy::reference_internal)
        .def(
            "assign",
            [](Input_Signal& self, const DataContainer& other) -> Input_Signal& {
                // The cast selects the assignment that DataContainer declares, since the source
                // has no signal type of its own to pass on.
                static_cast<DataContainer&>(self) = other;
                return self;
            },
            py::arg("other"), py::return_value_policy::reference_internal)
        .def(
            "assign",
            [](Input_Signal& self, const Container& other) -> Input_Signal& {
                // The same step one level further down, for a source that is known only as a
                // Container.
                static_cast<Container&>(self) = other;
                return self;
            },
            py::arg("other"), py::return_value_policy::reference_internal)
        .def("real_ear_level",
             py::overload_cast<DataContainer*>(&Input_Signal::real_ear_level, py::const_),
             py::arg("out"),
             "Writes the signal's ear-canal levels into a container: the sound-field levels raised "
             "by "
             "the adult open-ear gain where it is known (reSPL).")
        .def("real_ear_level",
             py::overload_cast<unsigned short>(&Input_Signal::real_ear_level, py::const_),
             py::arg("frequency"),
             "The ear-canal level at a frequency (sound field plus the adult open-ear gain).")
        .def("soundfield_level",
             py::overload_cast<DataContainer*>(&Input_Signal::soundfield_level, py::const_),
             py::arg("out"), "Writes the signal's sound-field levels into a container.")
        .def("soundfield_level",
             py::overload_cast<unsigned short>(&Input_Signal::soundfield_level, py::const_),
             py::arg("frequency"), "The sound-field level at a frequency.")
        .def("get_type", &Input_Signal::get_type);
    copy_methods<Input_Signal>(s);
}

void bind_venting_correction(py::module_& m) {
    py::class_<Venting_Correction, DataContainer> v(
        m, "Venting_Correction",
        "A vent and the correction in dB by frequency it brings (unit reSPL).");
    // The enum is bound on v, not on the module, so export_values puts the names on the class, as
    // in Venting_Correction.VENT_1MM. It comes before the constructors so that their signatures
    // show the Python name of the type.
    py::enum_<Venting_Correction::STD_Venting_Size>(
        v, "STD_Venting_Size", "Vent sizes; values outside 1 to 5 mean no vent.")
        .value("VENT_NONE", Venting_Correction::VENT_NONE)
        .value("VENT_1MM", Venting_Correction::VENT_1MM)
        .value("VENT_2MM", Venting_Correction::VENT_2MM)
        .value("VENT_3_5MM", Venting_Correction::VENT_3_5MM)
        .value("VENT_CUSTOM", Venting_Correction::VENT_CUSTOM)
        .value("VENT_OPEN", Venting_Correction::VENT_OPEN)
        .export_values();
    // Lets callers give a plain int where a vent size is expected, such as 2 for a size argument.
    // The enum has to be registered before this line, because pybind11 looks the target type up at
    // once.
    py::implicitly_convertible<int, Venting_Correction::STD_Venting_Size>();
    v.def(py::init<>(), "No vent, no levels.")
        .def(py::init<Venting_Correction::STD_Venting_Size>(), py::arg("size"),
             "A standard vent size with its correction table.")
        .def(py::init([](py::handle levels, Venting_Correction::STD_Venting_Size size) {
                 const auto e = elements_from_python(levels, "Venting_Correction");
                 // The size goes along with the levels because it decides whether they are kept: a
                 // standard size puts its own table in their place.
                 return std::make_unique<Venting_Correction>(e.data(), static_cast<int>(e.size()),
                                                             size);
             }),
             py::arg("levels"), py::arg("size"),
             "Given correction levels, replaced by the size's table for a standard size.")
        .def(
            "assign",
            [](Venting_Correction& self, const Venting_Correction& other) -> Venting_Correction& {
                return self = other;
            },
            py::arg("other"), py::return_value_policy::reference_internal)
        .def(
            "assign",
            [](Venting_Correction& self, const DataContainer& other) -> Venting_Correction& {
                // Taken for a source that is not a Venting_Correction: DataContainer's assignment
                // is used, as such a source carries no vent size.
                static_cast<DataContainer&>(self) = other;
                return self;
            },
            py::arg("other"), py::return_value_policy::reference_internal)
        .def("set_vent_size", &Venting_Correction::set_vent_size, py::arg("size"))
        .def("get_vent_size", &Venting_Correction::get_vent_size);
    copy_methods<Venting_Correction>(v);
}

void bind_channel_array(py::module_& m) {
    // Bound without a base class, so the DataContainer methods do not apply. Copying goes through
    // the C++ copy constructor, not through copy_methods.
    py::class_<Channel_Array>(
        m, "Channel_Array", "Channel layout of a multichannel aid: ascending cut-off frequencies.")
        .def(py::init<int>(), py::arg("channels") = 17,
             "Cut-offs spaced evenly on a log scale from 200 to 8000 Hz.")
        .def(
            "assign",
            [](Channel_Array& self, const Channel_Array& other) -> Channel_Array& {
                return self = other;
            },
            py::arg("other"), py::return_value_policy::reference_internal)
        .def("set_number_of_channels", &Channel_Array::set_number_of_channels, py::arg("channels"))
        .def("add_cutoff_frequency", &Channel_Array::add_cutoff_frequency, py::arg("frequency"))
        .def("add_crossover_frequency", &Channel_Array::add_crossover_frequency,
             py::arg("frequency"))
        .def("remove_cutoff_frequency", &Channel_Array::remove_cutoff_frequency,
             py::arg("frequency"))
        .def("remove_channel", &Channel_Array::remove_channel, py::arg("channel"))
        .def("get_channel", &Channel_Array::get_channel, py::arg("frequency"))
        .def("__getitem__", &Channel_Array::operator[], py::arg("channel"),
             "The cut-off frequency of a channel counted from 1; Exception.io out of range.")
        .def("size", &Channel_Array::size)
        .def("__len__", &Channel_Array::size)
        .def(
            "cutoffs",
            [](const Channel_Array& self) {
                py::array_t<std::int64_t> out(self.size());
                // mutable_unchecked checks the dimension once and then skips bounds checks on each
                // write, so the loop must stay within the size used to allocate out.
                auto w = out.mutable_unchecked<1>();
                // Channels count from 1 but array positions from 0. For a size of 3, w(0) takes
                // self[1] and w(2) takes self[3].
                for (int i = 0; i < self.size(); ++i) w(i) = self[i + 1];
                return out;
            },
            "The cut-off frequencies, ascending, as an int64 array.")
        .def("__copy__", [](const Channel_Array& self) { return Channel_Array(self); })
        .def(
            "__deepcopy__", [](const Channel_Array& self, py::dict) { return Channel_Array(self); },
            py::arg("memo"));
}

}  // namespace

// Call this after DataContainer and the Verification_Signal enum are bound; the classes here need
// both at registration. The three calls do not depend on each other.
void bind_signals(py::module_& m) {
    bind_input_signal(m);
    bind_venting_correction(m);
    bind_channel_array(m);
}

}  // namespace kelvra_python
