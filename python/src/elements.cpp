/*
 * Turns Python values into lists of Tarvik elements and turns elements and containers back into
 * NumPy arrays. elements_from_python chooses a reader by the type of the value, and the readers
 * check the frequency before the level, so that an error about a level can name its frequency.
 * Pairs are appended in input order; nothing here sorts them or merges duplicates. A bad value
 * ends the reading with an exception, so the caller gets a full list or none. The functions keep
 * no state, but they handle Python objects and so need the GIL held.
 */
#include "elements.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace kelvra_python {
namespace {

std::string type_name(py::handle value) {
    return py::str(py::type::handle_of(value).attr("__name__"));
}

std::string frequency_text(unsigned short frequency) { return std::to_string(frequency) + " Hz"; }

// A level given as NaN: not measured, where the caller reads NaN so.
bool not_measured(py::handle level, bool nan_not_measured) {
    // Bools, strings and other non-numbers answer false here, so the caller goes on to
    // level_from_python, which raises the error that names the frequency.
    if (!nan_not_measured || py::isinstance<py::bool_>(level) || py::isinstance<py::str>(level) ||
        !PyNumber_Check(level.ptr()))
        return false;
    // -1.0 is both a valid level and the failure value of PyFloat_AsDouble; PyErr_Occurred tells
    // them apart. The pending error is cleared because the caller converts the same value again
    // and reports it in its own words.
    const double v = PyFloat_AsDouble(level.ptr());
    if (v == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        return false;
    }
    return std::isnan(v);
}

// Appends the pair to `out` unless its level is not measured.
void pair_from_python(py::handle item, const char* what, std::size_t index, bool nan_not_measured,
                      std::vector<Tarvik::element>& out) {
    // An element already holds an unsigned short, so its frequency needs no check. Its level can
    // be assigned from Python, NaN included, so it goes through level_from_python.
    if (py::isinstance<Tarvik::element>(item)) {
        const auto e = item.cast<Tarvik::element>();
        if (nan_not_measured && std::isnan(e.level)) return;
        out.push_back({e.frequency, level_from_python(py::float_(e.level), what, e.frequency)});
        return;
    }
    if (py::isinstance<py::dict>(item)) {
        const py::dict d = py::reinterpret_borrow<py::dict>(item);
        // Two keys that include both names leave no room for a third: {"frequency": 1000, "level":
        // 40, "unit": "HL"} has size 3 and is refused.
        if (d.size() != 2 || !d.contains("frequency") || !d.contains("level"))
            throw py::value_error(std::string(what) + ": item " + std::to_string(index) +
                                  " must be a dict with exactly \"frequency\" and \"level\"");
        // Read before the NaN test, so a bad frequency raises even when its level would be left
        // out.
        const unsigned short f = frequency_from_python(d["frequency"], what);
        if (!not_measured(d["level"], nan_not_measured))
            out.push_back({f, level_from_python(d["level"], what, f)});
        return;
    }
    // A string is a sequence too; without this test "ab" would pass as a pair of two values.
    if (py::isinstance<py::str>(item) || !py::isinstance<py::sequence>(item))
        throw py::type_error(std::string(what) + ": item " + std::to_string(index) +
                             " must be a (frequency, level) pair, got " + type_name(item));
    const py::sequence pair = py::reinterpret_borrow<py::sequence>(item);
    if (pair.size() != 2)
        throw py::value_error(std::string(what) + ": item " + std::to_string(index) +
                              " must be a (frequency, level) pair, got " +
                              std::to_string(pair.size()) + " values");
    const unsigned short f = frequency_from_python(pair[0], what);
    if (!not_measured(pair[1], nan_not_measured))
        out.push_back({f, level_from_python(pair[1], what, f)});
}

std::vector<Tarvik::element> from_array(py::handle value, const char* what, bool nan_not_measured) {
    // Converts other numeric types to a C-ordered double array. On failure ensure clears the
    // Python error and gives an empty object, hence the test that follows.
    const auto rows = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(value);
    if (!rows) throw py::type_error(std::string(what) + ": the array must hold numbers");
    // The dimension count is tested first because shape(1) throws for a one-dimensional array.
    if (rows.ndim() != 2 || rows.shape(1) != 2) {
        // Writes the shape as Python does: "(3,)" for one dimension, "(4, 3)" for two.
        std::string shape = "(";
        for (py::ssize_t i = 0; i < rows.ndim(); ++i)
            shape += (i ? ", " : "") + std::to_string(rows.shape(i));
        shape += rows.ndim() == 1 ? ",)" : ")";
        throw py::value_error(std::string(what) +
                              ": expected an (N, 2) array of (frequency, level) rows, got shape " +
                              shape);
    }
    std::vector<Tarvik::element> out;
    out.reserve(static_cast<std::size_t>(rows.shape(0)));
    // unchecked skips the bounds test at each access; the shape test above and the loop limit keep
    // the indices in range.
    const auto r = rows.unchecked<2>();
    for (py::ssize_t i = 0; i < rows.shape(0); ++i) {
        const unsigned short f = frequency_from_python(py::float_(r(i, 0)), what);
        if (nan_not_measured && std::isnan(r(i, 1))) continue;
        out.push_back({f, level_from_python(py::float_(r(i, 1)), what, f)});
    }
    return out;
}

}  // namespace

// Integers and floats take separate routes: an integer is tested exactly as a long long, a float
// must hold a whole number. 1000 and 1000.0 both give 1000; 1000.5 raises ValueError.
unsigned short frequency_from_python(py::handle value, const char* what) {
    const std::string bad =
        std::string(what) + ": a frequency must be an integer from 0 to 65535 Hz, got ";
    // bool is a subclass of int in Python, so True would otherwise be read as 1 Hz.
    if (py::isinstance<py::bool_>(value)) throw py::type_error(bad + "a bool");
    double f = 0;
    if (PyIndex_Check(value.ptr())) {
        // PyNumber_Index returns a new reference, which reinterpret_steal takes over without
        // counting it twice.
        const py::int_ n = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
        if (!n) throw py::error_already_set();
        const long long v = PyLong_AsLongLong(n.ptr());
        // An integer too large for long long, such as 10**30, ends here and is shown by its repr,
        // since v does not hold it.
        if (v == -1 && PyErr_Occurred()) {
            PyErr_Clear();
            throw py::value_error(bad + std::string(py::repr(value)));
        }
        // The range is tested before narrowing; 65536 cast to unsigned short would become 0.
        if (v < 0 || v > 65535) throw py::value_error(bad + std::to_string(v));
        return static_cast<unsigned short>(v);
    }
    if (!PyFloat_Check(value.ptr()) && !PyNumber_Check(value.ptr()))
        throw py::type_error(bad + type_name(value));
    f = PyFloat_AsDouble(value.ptr());
    if (f == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        throw py::type_error(bad + type_name(value));
    }
    // isfinite is needed beside the floor test because infinity equals its own floor.
    if (!std::isfinite(f) || f != std::floor(f) || f < 0 || f > 65535)
        throw py::value_error(bad + std::string(py::repr(value)));
    return static_cast<unsigned short>(f);
}

double level_from_python(py::handle value, const char* what, unsigned short frequency) {
    return number_from_python(value,
                              std::string(what) + ": the level at " + frequency_text(frequency));
}

double number_from_python(py::handle value, const std::string& at) {
    if (py::isinstance<py::bool_>(value) || py::isinstance<py::str>(value) ||
        !PyNumber_Check(value.ptr()))
        throw py::type_error(at + " must be a number, got " + type_name(value));
    const double level = PyFloat_AsDouble(value.ptr());
    if (level == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        throw py::type_error(at + " must be a number, got " + type_name(value));
    }
    // Tested before isfinite, which is false for NaN as well and would call it infinite.
    if (std::isnan(level)) throw py::value_error(at + " is NaN");
    if (!std::isfinite(level)) throw py::value_error(at + " is infinite");
    return level;
}

std::vector<Tarvik::element> elements_from_python(py::handle value, const char* what,
                                                  bool nan_not_measured) {
    if (value.is_none()) return {};
    // Arrays are taken before the sequence test, which they would also pass, so that the shape is
    // checked as a whole.
    if (py::isinstance<py::array>(value)) return from_array(value, what, nan_not_measured);
    std::vector<Tarvik::element> out;
    if (py::isinstance<py::dict>(value)) {
        for (const auto item : py::reinterpret_borrow<py::dict>(value)) {
            const unsigned short f = frequency_from_python(item.first, what);
            if (!not_measured(item.second, nan_not_measured))
                out.push_back({f, level_from_python(item.second, what, f)});
        }
        return out;
    }
    if (py::isinstance<py::str>(value) || !py::isinstance<py::sequence>(value))
        throw py::type_error(
            std::string(what) +
            ": expected levels as a dict {frequency: level}, (frequency, level) pairs or "
            "an (N, 2) array, got " +
            type_name(value));
    const py::sequence items = py::reinterpret_borrow<py::sequence>(value);
    out.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        pair_from_python(items[i], what, i, nan_not_measured, out);
    return out;
}

py::array_t<double> elements_to_array(const std::vector<Tarvik::element>& elements) {
    // An empty list gives shape (0, 2), so callers can still index the columns.
    py::array_t<double> out({static_cast<py::ssize_t>(elements.size()), py::ssize_t{2}});
    auto w = out.mutable_unchecked<2>();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        w(static_cast<py::ssize_t>(i), 0) = elements[i].frequency;
        w(static_cast<py::ssize_t>(i), 1) = elements[i].level;
    }
    return out;
}

py::array_t<std::int64_t> container_frequencies(const Tarvik::Container& c) {
    py::array_t<std::int64_t> out(c.size());
    auto w = out.mutable_unchecked<1>();
    for (int i = 0; i < c.size(); ++i) w(i) = c[i].frequency;
    return out;
}

py::array_t<double> container_levels(const Tarvik::Container& c) {
    py::array_t<double> out(c.size());
    auto w = out.mutable_unchecked<1>();
    for (int i = 0; i < c.size(); ++i) w(i) = c[i].level;
    return out;
}

}  // namespace kelvra_python
