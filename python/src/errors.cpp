// Exception::io and Exception::Internal as Python exception classes carrying
// the code and the message; the library's C++ exceptions become them.
#include <pybind11/eval.h>
#include <tarvik/exceptions.h>

#include "bindings.h"
#include "input_error.h"

namespace kelvra_python {
namespace {

using Tarvik::Exception::Internal;
using Tarvik::Exception::io;

// Defined in Python so that instances carry `code` and `message` and can be
// raised, caught and pickled like any exception.
const char* const exception_classes = R"(
class io(ValueError):
    """An error in what the caller passed in (Tarvik::Exception::io).

    ``code`` is an ``io.Codes`` value, ``message`` the library's text:
    the code's message, followed by ": " and the detail text when one is given.
    """

    def __init__(self, code=0, text=None):
        text_only = isinstance(code, str) and text is None
        if text_only:
            code, text = 0, code
        self.code = io.Codes(code)
        self.message = _io_message(int(code), text, text_only)
        super().__init__(self.message)

    def __str__(self):
        return self.message

    def __reduce__(self):
        return (_rebuild, (type(self), int(self.code), self.message))


class Internal(RuntimeError):
    """An error of the library's own set-up (Tarvik::Exception::Internal); never raised by the library."""

    def __init__(self, code=0, text=None):
        text_only = isinstance(code, str) and text is None
        if text_only:
            code, text = 0, code
        self.code = Internal.internalCodes(code)
        self.message = _internal_message(int(code), text, text_only)
        super().__init__(self.message)

    def __str__(self):
        return self.message

    def __reduce__(self):
        return (_rebuild, (type(self), int(self.code), self.message))


def _rebuild(cls, code, message):
    e = cls.__new__(cls)
    e.code = (cls.Codes if cls is io or issubclass(cls, io) else cls.internalCodes)(code)
    e.message = message
    e.args = (message,)
    return e
)";

// Kept for the life of the process (never released: the translator may run
// until the interpreter ends).
py::handle g_io;
// Both handles are null until bind_errors fills them, and raise() compares its type with g_io to
// choose the code enumeration. They are globals because the translator below is a plain function
// pointer and can capture nothing.
py::handle g_internal;

// The C++ constructors' messages: io(text), or io(code, text) with text optional.
template <typename E, typename Code>
std::string message(int code, py::object text, bool text_only) {
    // None and "" both give an empty string here, but the two-argument call below still tells them
    // apart by passing a null pointer for None.
    const std::string t = text.is_none() ? std::string() : py::str(text).cast<std::string>();
    if (text_only) return E(t.c_str()).what();
    return E(static_cast<Code>(code), text.is_none() ? nullptr : t.c_str()).what();
}

// An instance made from the C++ exception's own code and message.
void raise(py::handle type, int code, const char* message) {
    // __new__ is called without __init__ because the message is already complete. __init__ would
    // send it through the C++ constructor again and put the code's text in front a second time.
    // _rebuild avoids __init__ for the same reason when unpickling.
    py::object e = type.attr("__new__")(type);
    e.attr("code") = type.attr(type.is(g_io) ? "Codes" : "internalCodes")(code);
    e.attr("message") = py::str(message);
    // With __init__ left out, args would stay an empty tuple, and repr() would show no message.
    e.attr("args") = py::make_tuple(py::str(message));
    PyErr_SetObject(type.ptr(), e.ptr());
}

}  // namespace

void bind_errors(py::module_& m) {
    py::module_ ns =
        m.def_submodule("Exception", "The library's exception classes (Tarvik::Exception).");
    // This dict becomes the globals of the Python code, and its functions keep it alive. They look
    // up io, Internal and the two message helpers in it at call time, so the helpers must stay
    // under these names.
    py::dict scope;
    scope["__builtins__"] = py::module_::import("builtins");
    // Gives the classes and _rebuild their __module__, the name under which pickle looks them up
    // again.
    scope["__name__"] = py::str(ns.attr("__name__"));
    scope["_io_message"] = py::cpp_function(&message<io, io::Codes>);
    scope["_internal_message"] = py::cpp_function(&message<Internal, Internal::internalCodes>);
    py::exec(exception_classes, scope);
    // release() hands the reference to the global handle without lowering the count.
    g_io = py::object(scope["io"]).release();
    g_internal = py::object(scope["Internal"]).release();

    // Enumerations defined in the submodule, then moved into their classes.
    py::enum_<io::Codes>(ns, "Codes", "Error codes of Exception.io.")
        .value("UNSPECIFIED", io::UNSPECIFIED)
        .value("BELOW_IO_REGION", io::BELOW_IO_REGION)
        .value("ABOVE_IO_REGION", io::ABOVE_IO_REGION)
        .value("INVALID_UNIT", io::INVALID_UNIT)
        .value("INVALID_HEARING_AID_STYLE", io::INVALID_HEARING_AID_STYLE)
        .value("INVALID_VENTING_SIZE", io::INVALID_VENTING_SIZE)
        .value("INVALID_INPUT_SIGNAL", io::INVALID_INPUT_SIGNAL)
        .value("INVALID_TRANSDUCER_STYLE", io::INVALID_TRANSDUCER_STYLE)
        .value("INVALID_TRANSFORM_TYPE", io::INVALID_TRANSFORM_TYPE)
        .value("INVALID_OUTPUT_FORMAT", io::INVALID_OUTPUT_FORMAT)
        .value("INVALID_METHOD", io::INVALID_METHOD)
        .value("INVALID_FREQUENCY", io::INVALID_FREQUENCY)
        .value("INVALID_PROGRAM_SELECTION", io::INVALID_PROGRAM_SELECTION)
        .value("UNSUPPORTED_CLIENT", io::UNSUPPORTED_CLIENT)
        .value("INVALID_CIRCUIT", io::INVALID_CIRCUIT)
        .value("OCL", io::OCL)
        .value("MISSING_TRANSFORM", io::MISSING_TRANSFORM)
        .value("MISSING_TRANSDUCER", io::MISSING_TRANSDUCER)
        .value("MISSING_INPUT_SIGNAL", io::MISSING_INPUT_SIGNAL)
        .value("MISSING_DATACONTAINER", io::MISSING_DATACONTAINER)
        .value("MISSING_USER_DATA", io::MISSING_USER_DATA)
        .value("CHANNEL_ARRAY_BOUND_LIMITS", io::CHANNEL_ARRAY_BOUND_LIMITS);
    py::enum_<Internal::internalCodes>(ns, "internalCodes", "Error codes of Exception.Internal.")
        .value("UNSPECIFIED", Internal::UNSPECIFIED)
        .value("ENVIRONMENT_VARIABLE_NOT_SET", Internal::ENVIRONMENT_VARIABLE_NOT_SET)
        .value("MISSING_DATA_IN_ARRAY", Internal::MISSING_DATA_IN_ARRAY);
    // The codes also as class attributes, as io::MISSING_USER_DATA is in C++.
    g_io.attr("Codes") = ns.attr("Codes");
    g_internal.attr("internalCodes") = ns.attr("internalCodes");
    // Copies each member onto its class, so io.OCL is the same object as io.Codes.OCL. The two
    // enumerations are handled apart because both have an UNSPECIFIED member.
    for (const char* name : {"Codes", "internalCodes"}) {
        py::handle owner = std::string(name) == "Codes" ? g_io : g_internal;
        for (const auto item : ns.attr(name).attr("__members__").attr("items")()) {
            const py::tuple pair = py::reinterpret_borrow<py::tuple>(item);
            owner.attr(pair[0]) = pair[1];
        }
    }
    // Only after the loop, which still reads the enumerations from the submodule. The classes hold
    // their own references, so the enumerations live on.
    for (const char* name : {"Codes", "internalCodes"}) py::delattr(ns, name);
    // pickle stores _rebuild by module and name, so it must be an attribute of the submodule for
    // dumping and loading to work.
    ns.attr("_rebuild") = scope["_rebuild"];
    ns.attr("io") = g_io;
    ns.attr("Internal") = g_internal;
    m.attr("IoError") = g_io;

    // Applies to functions bound in this module only. An exception that matches none of the
    // handlers leaves the lambda, and pybind11 then tries its next translator, so standard C++
    // exceptions keep their usual Python types.
    py::register_local_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const io& e) {
            raise(g_io, e.code(), e.what());
        } catch (const Internal& e) {
            raise(g_internal, e.code(), e.what());
        } catch (const kelvra_client::InputError& e) {
            // Carries no code, so it becomes a plain ValueError. As io derives from ValueError
            // too, one except ValueError clause catches both.
            PyErr_SetString(PyExc_ValueError, e.what());
        }
    });
}

}  // namespace kelvra_python
