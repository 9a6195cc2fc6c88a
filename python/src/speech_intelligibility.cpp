// The Speech Intelligibility Index of band levels, for spectra of the
// caller's own (the fitting's own SII is on its signals).
#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <tarvik/speech_intelligibility.h>

#include <array>
#include <cmath>
#include <string>

#include "bindings.h"

namespace kelvra_python {
namespace {

using Bands = std::array<double, Tarvik::SII_BAND_COUNT>;

// 18 finite levels, one per band, or ValueError naming the argument.
Bands bands_of(py::handle value, const char* what) {
    // ensure returns an empty handle instead of throwing when the value cannot be converted. Lists
    // and integer arrays are accepted and become contiguous doubles.
    const auto array =
        py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(value);
    // The empty handle must be tested first, since ndim and size need a real array. A 2-D array of
    // shape 18 by 1 fails on ndim although its size is right.
    if (!array || array.ndim() != 1 || array.size() != Tarvik::SII_BAND_COUNT)
        throw py::value_error(std::string(what) + ": expected " +
                              std::to_string(Tarvik::SII_BAND_COUNT) +
                              " levels, one per band from 160 to 8000 Hz");
    Bands out{};
    for (int i = 0; i < Tarvik::SII_BAND_COUNT; ++i) {
        out[i] = array.at(i);
        // Rejects infinities as well as NaN, and names the band by its frequency.
        if (!std::isfinite(out[i]))
            throw py::value_error(std::string(what) + ": the level of the band at " +
                                  std::to_string(Tarvik::SII_BAND_FREQUENCIES[i]) +
                                  " Hz is not a number");
    }
    return out;
}

}  // namespace

void bind_speech_intelligibility(py::module_& m) {
    // A tuple, so Python code cannot change the band list in place.
    py::tuple frequencies(Tarvik::SII_BAND_COUNT);
    for (int i = 0; i < Tarvik::SII_BAND_COUNT; ++i)
        frequencies[i] = Tarvik::SII_BAND_FREQUENCIES[i];
    m.attr("SII_BAND_FREQUENCIES") = frequencies;
    m.def(
        "speech_intelligibility_index",
        [](py::handle speech, py::handle threshold, py::handle noise) {
            // Speech is checked before threshold, so it is the one reported when both are bad.
            const Bands e = bands_of(speech, "speech"), t = bands_of(threshold, "threshold");
            Bands n{};
            if (!noise.is_none()) n = bands_of(noise, "noise");
            // The library takes noise before threshold, unlike the Python signature. All three are
            // plain double pointers, so a swap would still compile. Quiet is passed as a null
            // pointer, which keeps it distinct from a noise of 0 dB in each band.
            return Tarvik::speech_intelligibility_index(
                e.data(), noise.is_none() ? nullptr : n.data(), t.data());
        },
        py::arg("speech"), py::arg("threshold"), py::arg("noise") = py::none(),
        "The Speech Intelligibility Index of one listening condition (ANSI S3.5-1997,\n"
        "one-third-octave bands, average-speech band importance).\n\n"
        "Parameters\n"
        "----------\n"
        "speech : array_like of 18 floats\n"
        "    The equivalent speech spectrum level of each band of SII_BAND_FREQUENCIES\n"
        "    (160 to 8000 Hz), in dB per Hz.\n"
        "threshold : array_like of 18 floats\n"
        "    The equivalent hearing threshold of each band, in dB HL (1.7 dB lower for\n"
        "    binaural listening).\n"
        "noise : array_like of 18 floats, optional\n"
        "    The equivalent noise spectrum level of each band, in dB per Hz; None for quiet.\n\n"
        "Returns\n"
        "-------\n"
        "float\n"
        "    The index, from 0 to 1.\n");
}

}  // namespace kelvra_python
