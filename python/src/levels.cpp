// element, Container and DataContainer, and the exported frequency tables.
#include <tarvik/level_ranges.h>
#include <tarvik/levels.h>

#include <cstdint>
#include <memory>
#include <new>

#include "bindings.h"
#include "elements.h"

namespace kelvra_python {
namespace {

using namespace Tarvik;

// Frequencies as int64: arithmetic on them does not wrap.
py::array_t<std::int64_t> table(const unsigned short* values, int count) {
    // The values are copied into an array of its own, so the Python object does not point into the
    // library's table.
    py::array_t<std::int64_t> out(count);
    auto w = out.mutable_unchecked<1>();
    for (int i = 0; i < count; ++i) w(i) = values[i];
    // The array becomes a module attribute shared by every script in the process. Without this,
    // one assignment to an item would change the table for all of them.
    out.attr("flags").attr("writeable") = false;
    return out;
}

// copy() hands over a raw pointer, which the unique_ptr owns from the first moment. A null result
// becomes bad_alloc, which Python sees as MemoryError, instead of a None that fails later.
template <typename T>
std::unique_ptr<T> checked_copy(const T& self) {
    std::unique_ptr<T> copy(self.copy());
    if (!copy) throw std::bad_alloc();
    return copy;
}

// Methods every container class shows: reading, writing and the NumPy views.
template <typename T, typename Class>
void container_methods(Class& c) {
    // Instantiated for both Container and DataContainer, although the second inherits from the
    // first, so that copy, __copy__ and __deepcopy__ are bound with checked_copy of the class
    // itself.
    c.def("__len__", &T::size)
        .def(
            "__getitem__", [](const T& self, int index) { return self[index]; }, py::arg("index"),
            "The element at an index from 0 (C++ operator[]); Exception.io MISSING_USER_DATA out "
            "of range.")
        .def("__iter__",
             [](const T& self) {
                 // Iterates over a list made at the start, so inserting or erasing inside a Python
                 // loop does not disturb it. The items are copies: changing e.level in the loop
                 // leaves the container as it was.
                 py::list items;
                 for (int i = 0; i < self.size(); ++i) items.append(self[i]);
                 return py::iter(items);
             })
        .def("__contains__", [](const T& self, unsigned short f) { return self.has_level(f); })
        .def(
            "frequencies", [](const T& self) { return container_frequencies(self); },
            "The frequencies in Hz, ascending, as an int64 array.")
        .def(
            "levels", [](const T& self) { return container_levels(self); },
            "The levels in dB, in frequency order, as a float64 array.")
        .def(
            "to_dict",
            [](const T& self) {
                // Keys are Python ints, so d[1000] finds the level at 1000 Hz. Insertion follows
                // the container's order.
                py::dict d;
                for (int i = 0; i < self.size(); ++i)
                    d[py::int_(self[i].frequency)] = self[i].level;
                return d;
            },
            "The levels as a dict {frequency: level}.")
        .def("copy", &checked_copy<T>, "A new copy.")
        .def("__copy__", &checked_copy<T>)
        .def(
            "__deepcopy__", [](const T& self, py::dict) { return checked_copy<T>(self); },
            py::arg("memo"));
}

}  // namespace

// The order of registration matters: element comes before the containers that return it, and
// Container before DataContainer, because pybind11 refuses a class whose base it does not know
// yet.
void bind_levels(py::module_& m) {
    m.attr("CONTAINER_NO_LEVEL") = CONTAINER_NO_LEVEL;
    m.attr("ANY_LEVEL_RANGE") = py::make_tuple(ANY_LEVEL_RANGE.low, ANY_LEVEL_RANGE.high);
    // Goes through table(), which gives a read-only copy; the matching count is exported beside it
    // as a plain int.
    m.attr("ALL_VALID_FREQUENCIES") = table(ALL_VALID_FREQUENCIES, NUMBER_OF_ALL_VALID_FREQUENCIES);
    m.attr("NUMBER_OF_ALL_VALID_FREQUENCIES") = NUMBER_OF_ALL_VALID_FREQUENCIES;
    m.attr("ONE_THIRD_OCTAVE_FREQUENCIES") =
        table(ONE_THIRD_OCTAVE_FREQUENCIES, NUMBER_OF_ONE_THIRD_OCTAVE_FREQUENCIES);
    m.attr("NUMBER_OF_ONE_THIRD_OCTAVE_FREQUENCIES") = NUMBER_OF_ONE_THIRD_OCTAVE_FREQUENCIES;
    m.attr("AUDIOMETRIC_FREQUENCIES") =
        table(AUDIOMETRIC_FREQUENCIES, NUMBER_OF_AUDIOMETRIC_FREQUENCIES);
    m.attr("NUMBER_OF_AUDIOMETRIC_FREQUENCIES") = NUMBER_OF_AUDIOMETRIC_FREQUENCIES;
    m.attr("PURETONE_AVERAGE_FREQUENCIES") =
        table(PURETONE_AVERAGE_FREQUENCIES, NUMBER_OF_PURETONE_AVERAGE_FREQUENCIES);
    m.attr("NUMBER_OF_PURETONE_AVERAGE_FREQUENCIES") = NUMBER_OF_PURETONE_AVERAGE_FREQUENCIES;

    // The constructor takes untyped handles so that the checks of elements.h apply:
    // element(1000.5, 40) raises ValueError. Assigning to the fields afterwards uses pybind11's
    // plain conversion, which lets a NaN level through; insert and elements_from_python therefore
    // check an element's level again.
    py::class_<element>(m, "element", "A (frequency in Hz, level in dB) pair.")
        .def(py::init([](py::handle frequency, py::handle level) {
                 const unsigned short f = frequency_from_python(frequency, "element");
                 return element{f, level_from_python(level, "element", f)};
             }),
             py::arg("frequency") = 0, py::arg("level") = 0.0)
        .def_readwrite("frequency", &element::frequency)
        .def_readwrite("level", &element::level)
        .def("__iter__",
             [](const element& e) { return py::iter(py::make_tuple(e.frequency, e.level)); })
        .def("__eq__",
             [](const element& a, const element& b) {
                 // An exact comparison without tolerance, and an element whose level is NaN does
                 // not equal itself. Defining __eq__ without __hash__ makes pybind11 mark the
                 // class unhashable, so elements cannot be dict keys or set members.
                 return a.frequency == b.frequency && a.level == b.level;
             })
        .def("__repr__", [](const element& e) {
            // Python's repr gives the shortest text that reads back as the same number, 40.0 where
            // std::to_string would write 40.000000.
            return "element(frequency=" + std::to_string(e.frequency) +
                   ", level=" + std::string(py::repr(py::float_(e.level))) + ")";
        });

    py::class_<Container> container(m, "Container",
                                    "An ordered set of (frequency, level) elements.");
    container.def(py::init<>())
        .def(py::init([](py::handle levels) {
                 // The vector must stay alive while the constructor reads through e.data(), so it
                 // is a named local. Order and duplicates are passed on as they came.
                 const auto e = elements_from_python(levels, "Container");
                 return std::make_unique<Container>(e.data(), static_cast<int>(e.size()));
             }),
             py::arg("levels"),
             "From levels: a dict {frequency: level}, (frequency, level) pairs or an (N, 2) array.")
        .def(
            "assign",
            [](Container& self, const Container& other) -> Container& { return self = other; },
            py::arg("other"), py::return_value_policy::reference_internal,
            "Takes the other container's levels (C++ operator=).")
        .def("clear", &Container::clear)
        .def("empty", &Container::empty)
        .def("erase", &Container::erase, py::arg("frequency"))
        .def(
            "get_surrounding_elements",
            [](const Container& self, unsigned short f) {
                // Python has no reference parameters, so two locals receive the results and go
                // back as a tuple.
                element lower{0, 0.0}, upper{0, 0.0};
                self.get_surrounding_elements(f, lower, upper);
                return py::make_tuple(lower, upper);
            },
            py::arg("frequency"),
            "The elements before and after a frequency the container holds, as (lower, upper); "
            "element(0, CONTAINER_NO_LEVEL) where there is none.")
        .def("has_level", &Container::has_level, py::arg("frequency"))
        .def(
            "insert",
            [](Container& self, const element& e) {
                // This overload takes one element, the next a frequency and a level. The level is
                // checked again because it may have been assigned after the element was built.
                self.insert(e.frequency,
                            level_from_python(py::float_(e.level), "insert", e.frequency));
            },
            py::arg("element"))
        .def(
            "insert",
            [](Container& self, unsigned short f, py::handle level) {
                // The level arrives as a handle so that NaN and infinity are refused here; the
                // frequency is converted by pybind11, which raises TypeError for 70000.
                self.insert(f, level_from_python(level, "insert", f));
            },
            py::arg("frequency"), py::arg("level"))
        .def("level", &Container::level, py::arg("frequency"),
             "The level at a frequency; CONTAINER_NO_LEVEL when there is none.")
        .def("overall_level", &Container::overall_level)
        .def("size", &Container::size)
        .def_static("interpolate", &Container::interpolate, py::arg("frequency"), py::arg("a"),
                    py::arg("b"),
                    "The level at a frequency between two elements, on a log-frequency scale.");
    container_methods<Container>(container);

    // Naming Container as the base lets Python pass a DataContainer wherever a Container is
    // expected.
    py::class_<DataContainer, Container> data(
        m, "DataContainer", "A Container with a unit and an optional overall level.");
    // Must precede the constructors below: their default unit reSPL is converted to a Python
    // object while def runs, which fails for an unregistered enumeration. export_values also puts
    // the names on the class, as in DataContainer.HL.
    py::enum_<DataContainer::Units>(data, "Units", "The unit of a container's levels.")
        .value("NONE", DataContainer::NONE)
        .value("HL", DataContainer::HL)
        .value("reSPL", DataContainer::reSPL)
        .value("SF", DataContainer::SF)
        .value("nHL", DataContainer::nHL)
        .value("eHL", DataContainer::eHL)
        .export_values();
    // Lets a plain int stand for a unit. A single int given to the constructor is therefore a
    // unit, while DataContainer(65, DataContainer.HL) has an overall level of 65.
    py::implicitly_convertible<int, DataContainer::Units>();
    data.def(py::init<DataContainer::Units>(), py::arg("unit") = DataContainer::reSPL)
        .def(py::init([](py::handle first, DataContainer::Units unit) {
                 // NumPy arrays pass PyNumber_Check as well, so they are sent on to be read as
                 // levels. Bools are sent on too and raise TypeError there.
                 if (PyNumber_Check(first.ptr()) && !py::isinstance<py::array>(first) &&
                     !py::isinstance<py::bool_>(first))
                     return std::make_unique<DataContainer>(
                         number_from_python(first, "DataContainer: the overall level"), unit);
                 const auto e = elements_from_python(first, "DataContainer");
                 return std::make_unique<DataContainer>(e.data(), static_cast<int>(e.size()), unit);
             }),
             py::arg("levels"), py::arg("unit"),
             "An empty container with an overall level (a number), or one holding levels "
             "(a dict {frequency: level}, (frequency, level) pairs or an (N, 2) array).")
        .def(
            "assign",
            [](DataContainer& self, const DataContainer& other) -> DataContainer& {
                // Registered before the overload for Container. pybind11 tries overloads in order,
                // and a DataContainer matches both, so the reverse order would assign just the
                // base part.
                return self = other;
            },
            py::arg("other"), py::return_value_policy::reference_internal)
        .def(
            "assign",
            [](DataContainer& self, const Container& other) -> DataContainer& {
                // Assigns through the base class: the source is a plain Container and has no unit
                // to give, so the levels are replaced and the unit stays.
                static_cast<Container&>(self) = other;
                return self;
            },
            py::arg("other"), py::return_value_policy::reference_internal)
        .def("get_unit", &DataContainer::get_unit)
        .def("set_unit", &DataContainer::set_unit, py::arg("unit"))
        .def_property("unit", &DataContainer::get_unit, &DataContainer::set_unit)
        .def("__repr__", [](const DataContainer& self) {
            // to_dict is looked up when repr is called, so it does not matter that
            // container_methods adds it later. An overall level does not appear in the text.
            return "DataContainer(" + std::string(py::repr(py::cast(self).attr("to_dict")())) +
                   ", " + std::string(py::repr(py::cast(self.get_unit()))) + ")";
        });
    container_methods<DataContainer>(data);
}

}  // namespace kelvra_python
