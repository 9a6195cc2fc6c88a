"""A client described with keyword arguments and words, and its fitting."""

import hashlib
import struct
import warnings
from typing import Any, Dict, Optional, Sequence

import numpy as np

from . import _core, _options
from ._data import ensure_data
from ._results import Fit


def _default_id(*records: "_core.ClientRecord") -> str:
    """The name of a client given without an id: "client-" and 8 hex digits
    of a digest of who the client is (age, transducer, unit and measured
    levels), so the same client gets the same name in every fit and table,
    whatever hearing aid or format it is fitted for, and two clients differ.
    A session's two ears are digested together, right ear first."""
    digest = hashlib.blake2b(digest_size=4)
    for record in records:
        digest.update(struct.pack("<3q", record.age_months, record.transducer, record.unit))
        for levels in (record.thresholds, record.ucl, record.bone_conduction, record.abr_correction):
            data = np.ascontiguousarray(levels, dtype="<f8")
            digest.update(struct.pack("<q", data.size) + data.tobytes())
    return "client-" + digest.hexdigest()


class Client:
    """One client's fitting request.

    Options are words, as in kelvra-fit's client files (docs/client-format.md);
    levels are a dict {frequency: level}, (frequency, level) pairs, an (N, 2)
    array, a pandas Series (its index the frequencies), or a 1-D sequence of
    levels at ``frequencies``. A NaN level (a masked one, pandas' NA) is a
    frequency not measured and is left out, in every list of levels, as in
    ``fit_many`` and ``fit_frame``; a single level (a signal's, an override's
    number) is never NaN. Bool and complex arrays are refused, not cast. Bad
    options raise TypeError or ValueError naming the option.

    ``measured`` maps signal labels ("average speech") to measured responses
    in the client's ``format``; the fit then reports their deviation from the
    targets and the SII they give.

    Example::

        c = Client(age_months=720, frequencies=[500, 1000, 2000, 4000],
                   thresholds=[30, 40, 50, 60], style="ite", channels=4)
        targets = c.fit().signal("average speech").targets   # a Report

    With ``left=`` and/or ``right=`` (each a Client) it makes a
    ``kelvra.Session`` of both ears instead.
    """

    def __new__(cls, *args: Any, **kwargs: Any) -> Any:
        # Client(left=..., right=...): the Session of those ears.
        if "left" in kwargs or "right" in kwargs:
            from ._session import Session
            extra = sorted(set(kwargs) - {"left", "right", "id", "binaural"})
            if extra:
                raise TypeError(f"Client(left=..., right=...) makes a Session, which takes id and binaural besides "
                                f"the ears; give {', '.join(extra)} to each ear's Client")
            return Session(*args, **kwargs)
        return super().__new__(cls)

    def __init__(self, *, age_months: int, thresholds: Any, frequencies: Optional[Sequence[int]] = None,
                 id: str = "", transducer: str = "insert-foamtip", unit: Optional[str] = None,
                 ucl: Any = None, bone_conduction: Any = None, abr_correction: Any = None,
                 transforms: Optional[Sequence[Dict[str, Any]]] = None, client_type: Optional[str] = None,
                 binaural: bool = False, style: str = "bte", circuit: str = "compression",
                 channels: Any = None, vent: Any = "none", program: str = "standard",
                 format: str = "real-ear-spl", signals: Any = None, compression_threshold: Any = None,
                 expansion_threshold: Any = None, measured: Any = None) -> None:
        options = dict(locals())
        del options["self"]
        self._record = _options.record(options)
        self._options = options
        if not id:
            self._record.id = _default_id(self._record)

    @property
    def options(self) -> Dict[str, Any]:
        """The keyword arguments this client was made with."""
        return dict(self._options)

    @property
    def record(self) -> "_core.ClientRecord":
        """A copy of the checked request as the library's values."""
        return _core.ClientRecord(self._record)

    def replace(self, **changes: Any) -> "Client":
        """A new client with some options changed."""
        _options.check_names(changes, "Client.replace()")
        return Client(**{**self._options, **changes})

    def fit(self, **changes: Any) -> Fit:
        """Every report for every test signal, as NumPy arrays; ``changes``
        fit a copy with those options changed (e.g. ``format="coupler-gain"``).
        Loads the shipped data first when no reference data is loaded. A
        client the library prescribes no targets for (age 0, fewer than two
        usable thresholds, a UCL below threshold everywhere, ...) raises
        ValueError with kelvra-fit's reason instead of giving an empty fit.
        Unusual input that still fits (a threshold above the 140 dB SPL the
        library fits, a UCL below the threshold somewhere, targets missing at
        some frequencies, bone conduction beside a measured UCL) is reported
        with ``warnings.warn`` (UserWarning), one per finding, as kelvra-fit
        reports it on standard error."""
        client = self.replace(**changes) if changes else self
        ensure_data()
        result = _core.fit(client._record)
        # Legal but unusual input (a level the library clamps, targets missing
        # at some frequencies, a list that plays no part): said, not hidden.
        for text in result["warnings"]:
            warnings.warn(f"{result['id'] or 'client'}: {text}", UserWarning, stacklevel=2)
        return Fit._from_core(result, client)

    def __repr__(self) -> str:
        shown = {k: v for k, v in self._options.items()
                 if k in ("id", "age_months", "transducer", "style", "format")}
        return "Client(" + ", ".join(f"{k}={v!r}" for k, v in shown.items()) + ", ...)"
