"""Kelvra: hearing-aid prescription from Python.

Two layers:

* ``kelvra`` itself, the Python layer: ``load_data()``, ``Client``
  (keyword arguments and words, as in kelvra-fit's client files),
  ``Client.fit()`` returning every report as NumPy arrays (``Fit.to_frame()`` for pandas, ``Fit.plot()`` for
  matplotlib), ``Session`` for both ears of one client (``Client(left=...,
  right=...)`` too), ``fit_many()`` / ``fit_iter()`` for an array of
  audiograms, and ``fit_frame()`` for a DataFrame with the columns of a
  batch file. The library's errors raise ``KelvraError`` (a ValueError).
  Thresholds are in dB HL unless a ``unit`` says otherwise, levels in dB
  and frequencies in Hz; ``doc_path("client-format.md")`` finds the
  documentation of the options, shipped with the package.
* ``kelvra.cpp``: the library's public classes under their C++ names
  (``Kelvra``, ``DataContainer``, ``Input_Signal``, ``Venting_Correction``,
  ``Channel_Array``, the enumerations and their enumerators, ``Exception``).

Example::

    import kelvra
    client = kelvra.Client(age_months=720, frequencies=[500, 1000, 2000, 4000],
                           thresholds=[30, 40, 50, 60], channels=4, vent="2mm")
    targets = client.fit().signal("average speech").targets
    print(targets.frequencies, targets.levels, targets.unit)
"""

import warnings
from typing import Any

from . import _core, cpp
from ._client import Client
from ._core import SII_BAND_FREQUENCIES, speech_intelligibility_index
from ._data import default_data_folder, load_data
from ._docs import doc_path
from ._fhir import FhirAudiogram, read_fhir
from ._frame import fit_frame, tidy_meta
from ._many import DEFAULT_REPORTS, fit_iter, fit_many
from ._options import words
from ._results import (CATALOGUE, CatalogueEntry, Fit, ManyFit, ManyReport, ManyValue, Report, RowIds, SignalFit,
                       Value)
from ._session import Session, SessionFit

KelvraError = _core.Exception.io
"""The library's error for what the caller passed in (a ValueError), with
``code`` (a ``KelvraError.Codes`` value) and ``message``."""

# The package version of the library the module was built with (tarvik/version.h).
__version__: str = _core.__version__

__all__ = [
    "Client", "Session", "SessionFit", "FhirAudiogram", "read_fhir", "Fit", "SignalFit", "Report", "Value",
    "ManyFit", "ManyReport", "ManyValue", "RowIds", "CATALOGUE", "CatalogueEntry", "DEFAULT_REPORTS",
    "KelvraError", "fit_many", "fit_iter", "fit_frame", "tidy_meta", "load_data", "default_data_folder",
    "words", "speech_intelligibility_index", "SII_BAND_FREQUENCIES", "doc_path", "cpp",
]


def __getattr__(name: str) -> Any:
    """The C++ names once at the top level (``kelvra.Kelvra``, ``kelvra.Soft``,
    ``kelvra.Exception``) still resolve, from kelvra.cpp, with a warning."""
    if name in cpp.__all__:
        better = {"Exception": "kelvra.KelvraError for kelvra.Exception.io, or kelvra.cpp.Exception",
                  "IoError": "kelvra.KelvraError"}.get(name, f"kelvra.cpp.{name}")
        warnings.warn(f"kelvra.{name} is deprecated: use {better}", DeprecationWarning, stacklevel=2)
        return getattr(cpp, name)
    raise AttributeError(f"module 'kelvra' has no attribute {name!r}")


def __dir__() -> list:
    return sorted([*__all__, "__version__"])
