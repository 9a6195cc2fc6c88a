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
    """One client's fitting request: who the client is, the hearing aid and
    the test signals, with kelvra-fit's words for every option.

    Levels (``thresholds``, ``ucl``, ``bone_conduction``, ``abr_correction``,
    a custom vent, a transform's values, a measured response) are given as a
    dict ``{frequency in Hz: level in dB}``, ``(frequency, level)`` pairs, an
    ``(N, 2)`` array, a pandas Series (its index the frequencies), or a 1-D
    sequence of levels at ``frequencies``. Frequencies are integers from 1 to
    65535 Hz, each once; levels lie within -200 to 200 dB. A NaN level (a
    masked one, pandas' NA) is a frequency not measured and is left out, in
    every list of levels, as in ``fit_many`` and ``fit_frame``; a single
    level (a signal's, an override's number) is never NaN. Bool and complex
    arrays are refused, not cast. Bad options raise TypeError or ValueError
    naming the option.

    Parameters
    ----------
    age_months : int
        The client's age in months, 1 to 65535.
    thresholds : levels
        Air-conduction (or ABR) thresholds, in dB HL by default (see ``unit``).
    frequencies : sequence of int, optional
        The frequencies in Hz of 1-D ``thresholds`` and other 1-D levels.
    id : str, optional
        The client's name in every output. Without one the client is named
        ``client-`` and 8 hex digits of a digest of who the client is (age,
        transducer, unit and measured levels): the same name in every fit.
    transducer : str, default "insert-foamtip"
        How the thresholds were measured: ``words("transducer")``.
    unit : str, optional
        The unit of ``thresholds``, ``ucl`` and ``bone_conduction``: "HL"
        (dB HL, the default), "nHL" (the default for ABR transducers), "eHL",
        "SPL" (ear-canal dB SPL, the default of "ear-canal-spl"), "SF"
        (sound field) or "none".
    ucl : levels, optional
        Measured uncomfortable levels, in ``unit`` (predicted when left out).
    bone_conduction : levels, optional
        Bone-conduction thresholds, in ``unit``.
    abr_correction : levels, optional
        Measured nHL-to-eHL correction in dB, ABR transducers only.
    transforms : sequence of dict, optional
        Measured acoustic transforms, each ``{"type": "recd", "procedure":
        "default", "values": levels in dB}`` (``words("transform_type")``,
        ``words("procedure")``).
    client_type : str, optional
        "adult" or "child" (default: adult from 216 months).
    binaural : bool, default False
        A binaural fitting.
    style : str, default "bte"
        The hearing aid's style: ``words("style")``.
    circuit : str, default "compression"
        "compression" or "linear".
    channels : int or sequence of int, optional
        A channel count from 1 to 17, or ascending cut-off frequencies in Hz.
    vent : str or dict, default "none"
        "none", "1mm", "2mm", "3.5mm", or ``{"type": "custom" or "open",
        "levels": levels}`` with the vent's correction in dB.
    program : str, default "standard"
        "standard" or "speech-weighted".
    format : str, default "real-ear-spl"
        The verification format of targets and measured responses:
        ``words("format")`` (real-ear dB SPL, real-ear aided or insertion
        gain in dB, coupler gain in dB or coupler dB SPL).
    signals : str, float, dict or sequence of them, optional
        Test signals: a vocal effort word ("soft"), a speech level in dB
        SPL, or a dict as in client files; default soft, average and loud
        speech.
    compression_threshold, expansion_threshold : float or levels, optional
        Overrides: one overall level in dB SPL, or levels by frequency.
    measured : dict, optional
        Measured responses ``{signal label: levels}`` in ``format``'s unit
        (dB SPL or dB); the fit then reports their deviation from the
        targets and the SII they give.

    See Also
    --------
    Session : both ears of one client; ``Client(left=..., right=...)``
        makes one.

    Notes
    -----
    The options are those of kelvra-fit's client files, described in
    docs/client-format.md (shipped in the package: ``kelvra.doc_path(
    "client-format.md")``).

    Examples
    --------
    >>> c = Client(age_months=720, frequencies=[500, 1000, 2000, 4000],
    ...            thresholds=[30, 40, 50, 60], style="ite", channels=4)
    >>> targets = c.fit().signal("average speech").targets   # a Report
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
        """dict: the keyword arguments this client was made with."""
        return dict(self._options)

    @property
    def record(self) -> "_core.ClientRecord":
        """A copy of the checked request as the library's values (a ClientRecord)."""
        return _core.ClientRecord(self._record)

    def replace(self, **changes: Any) -> "Client":
        """A new client with some options changed.

        Parameters
        ----------
        **changes
            Client keyword arguments (as ``Client`` takes them) that replace
            this client's.

        Returns
        -------
        Client
            The new client; this one is unchanged.
        """
        _options.check_names(changes, "Client.replace()")
        return Client(**{**self._options, **changes})

    def fit(self, **changes: Any) -> Fit:
        """Every report for every test signal, as NumPy arrays.

        Loads the shipped data first when no reference data is loaded.

        Parameters
        ----------
        **changes
            Options to change for this fit only (e.g. ``format="coupler-gain"``):
            a copy with them is fitted.

        Returns
        -------
        Fit
            Every report with its unit: ``fit.assessment`` (thresholds and UCL
            in ear-canal dB SPL, RECD in dB, ...) and ``fit.signals``, one
            SignalFit per test signal (targets in the ``format``'s unit: dB SPL
            or dB of gain; frequencies in Hz). It equals ``kelvra-fit --format
            json`` of the same client.

        Raises
        ------
        ValueError
            For a client the library prescribes no targets for (age 0, fewer
            than two usable thresholds, a UCL below threshold everywhere, ...),
            with kelvra-fit's reason.

        Warns
        -----
        UserWarning
            For unusual input that still fits (a threshold above the 140 dB
            SPL the library fits, a UCL below the threshold somewhere, targets
            missing at some frequencies, bone conduction beside a measured
            UCL), one per finding, as kelvra-fit reports it on standard error.
        """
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
