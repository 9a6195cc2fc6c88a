"""Kelvra: hearing-aid prescription from Python.

Two layers:

* The library's public classes as in C++ (``Kelvra``, ``DataContainer``,
  ``Input_Signal``, ``Venting_Correction``, ``Channel_Array``, the
  enumerations, ``Exception.io``), from the compiled module ``kelvra._core``.
* A Pythonic layer: ``load_data()``, ``Client`` (keyword arguments and
  words, as in kelvra-fit's client files), ``Client.fit()`` returning every
  report as NumPy arrays (``Fit.to_frame()`` for pandas, ``Fit.plot()`` for
  matplotlib), ``Session`` for both ears of one client (``Client(left=...,
  right=...)`` too), ``fit_many()`` / ``fit_iter()`` for an array of audiograms, and
  ``fit_frame()`` for a DataFrame with the columns of a batch file.

Example::

    import kelvra
    client = kelvra.Client(age_months=720, frequencies=[500, 1000, 2000, 4000],
                           thresholds=[30, 40, 50, 60], channels=4, vent="2mm")
    targets = client.fit().signal("average speech").targets
    print(targets.frequencies, targets.levels, targets.unit)
"""

from . import _core
from ._core import (  # noqa: F401  (the C++ classes, names as in C++)
    ALL_VALID_FREQUENCIES, AUDIOMETRIC_FREQUENCIES, CONTAINER_NO_LEVEL,
    NUMBER_OF_ALL_VALID_FREQUENCIES, NUMBER_OF_AUDIOMETRIC_FREQUENCIES,
    NUMBER_OF_ONE_THIRD_OCTAVE_FREQUENCIES, NUMBER_OF_PURETONE_AVERAGE_FREQUENCIES,
    ONE_THIRD_OCTAVE_FREQUENCIES, PURETONE_AVERAGE_FREQUENCIES,
    Acoustic_Transform_Procedures, Acoustic_Transform_Type, Binaural_Type, Channel_Array,
    Circuit_Type, Client_Type, Container, DataContainer, Exception, Hearing_Aid_Style,
    Input_Signal, IoError, Kelvra, Program_Type, SII_BAND_FREQUENCIES, Signal_Level,
    Transducer_Type, Venting_Correction, Verification_Format, Verification_Signal, element,
    speech_intelligibility_index,
)
from ._client import Client
from ._data import default_data_folder, load_data
from ._fhir import FhirAudiogram, read_fhir
from ._frame import fit_frame, tidy_meta
from ._many import DEFAULT_REPORTS, fit_iter, fit_many
from ._options import words
from ._results import CATALOGUE, Fit, ManyFit, ManyReport, ManyValue, Report, RowIds, SignalFit, Value
from ._session import Session, SessionFit

# The enumerators at module level, as they are at namespace scope in C++.
for _enum in (Transducer_Type, Acoustic_Transform_Type, Acoustic_Transform_Procedures, Client_Type,
              Program_Type, Binaural_Type, Circuit_Type, Verification_Format, Hearing_Aid_Style,
              Verification_Signal, Signal_Level):
    globals().update(_enum.__members__)
del _enum

# The package version of the library the module was built with (tarvik/version.h).
__version__: str = _core.__version__

__all__ = [
    "Client", "Session", "SessionFit", "FhirAudiogram", "read_fhir", "Fit", "ManyFit", "ManyReport",
    "ManyValue", "Report", "RowIds", "SignalFit", "Value",
    "CATALOGUE",
    "DEFAULT_REPORTS", "default_data_folder", "fit_frame", "fit_iter", "fit_many", "load_data",
    "tidy_meta", "words", "speech_intelligibility_index", "SII_BAND_FREQUENCIES",
    "Kelvra", "Container", "DataContainer", "Input_Signal", "Venting_Correction", "Channel_Array",
    "element", "Exception", "IoError", "CONTAINER_NO_LEVEL",
    "Transducer_Type", "Acoustic_Transform_Type", "Acoustic_Transform_Procedures", "Client_Type",
    "Program_Type", "Binaural_Type", "Circuit_Type", "Verification_Format", "Hearing_Aid_Style",
    "Verification_Signal", "Signal_Level",
    "ALL_VALID_FREQUENCIES", "ONE_THIRD_OCTAVE_FREQUENCIES", "AUDIOMETRIC_FREQUENCIES",
    "PURETONE_AVERAGE_FREQUENCIES", "NUMBER_OF_ALL_VALID_FREQUENCIES",
    "NUMBER_OF_ONE_THIRD_OCTAVE_FREQUENCIES", "NUMBER_OF_AUDIOMETRIC_FREQUENCIES",
    "NUMBER_OF_PURETONE_AVERAGE_FREQUENCIES",
]
