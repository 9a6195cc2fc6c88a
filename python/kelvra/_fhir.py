"""Thresholds from health records: FHIR R4 Observations coded with LOINC."""

import os
from typing import Any, Dict, NamedTuple, Optional, Union

from . import _core
from ._client import Client
from ._session import Session

_EARS = ("right", "left")


class FhirAudiogram(NamedTuple):
    """Air-conduction thresholds in dB HL per ear, as {frequency in Hz: level}
    in ascending frequency; an ear the record does not hold is empty."""

    left: Dict[int, float]
    right: Dict[int, float]

    def client(self, ear: Optional[str] = None, **keywords: Any) -> Client:
        """A one-ear ``Client`` with the thresholds (dB HL) of one ear.

        Parameters
        ----------
        ear : {"left", "right"}, optional
            The ear; may be left out when the record holds one ear.
        **keywords
            The other Client options (``age_months`` is required; the
            transducer is ``insert-foamtip`` unless given).

        Returns
        -------
        Client
            The client of that ear.

        Raises
        ------
        ValueError
            For an ear the record does not hold, or for both ears and no ``ear``.
        """
        if "thresholds" in keywords or "frequencies" in keywords:
            raise ValueError("FhirAudiogram.client(): the thresholds come from the record; "
                             "give them once")
        if ear is None:
            held = [e for e in _EARS if getattr(self, e)]
            if len(held) != 1:
                raise ValueError("FhirAudiogram.client(): the record holds both ears: "
                                 "choose one with ear='left' or ear='right'")
            ear = held[0]
        if ear not in _EARS:
            raise ValueError(f"FhirAudiogram.client(): ear must be 'left' or 'right', got {ear!r}")
        thresholds = getattr(self, ear)
        if not thresholds:
            raise ValueError(f"FhirAudiogram.client(): the record holds no threshold of the {ear} ear")
        # The record's levels are hearing levels: a transducer whose levels are
        # in another unit (ABR, ear-canal SPL) is refused, not read in it.
        if keywords.get("unit", "HL") != "HL":
            raise ValueError(f"FhirAudiogram.client(): the record's thresholds are in dB HL, "
                             f"not {keywords['unit']}")
        return Client(thresholds=dict(thresholds), **{**keywords, "unit": "HL"})


    def session(self, *, right: Optional[Dict[str, Any]] = None, left: Optional[Dict[str, Any]] = None,
                id: Optional[str] = None, binaural: Optional[bool] = None, **keywords: Any) -> Session:
        """A ``Session`` of the ears the record holds.

        Parameters
        ----------
        right, left : dict, optional
            That ear's own Client options (``right={"style": "ite"}``).
        id : str, optional
            The session's name, as ``Session`` takes it.
        binaural : bool, optional
            The session's binaural decision, as ``Session`` takes it.
        **keywords
            Client options shared by both ears (``age_months`` is required).

        Returns
        -------
        Session
            Each ear's ``Client`` made from its thresholds (dB HL), the shared
            keywords and its own options.
        """
        ears = {}
        for ear, own in (("right", right), ("left", left)):
            if not getattr(self, ear):
                if own:
                    raise ValueError(f"FhirAudiogram.session(): the record holds no threshold of the {ear} ear")
                continue
            ears[ear] = self.client(ear, **{**keywords, **(own or {})})
        return Session(**ears, id=id, binaural=binaural)


def read_fhir(source: Union[str, os.PathLike]) -> FhirAudiogram:
    """Reads the pure-tone thresholds of a FHIR document.

    Parameters
    ----------
    source : str or path-like
        A file holding a panel Observation (LOINC 89015-2), a single
        threshold Observation, or a Bundle of them (docs/fhir.md, shipped in
        the package: ``kelvra.doc_path("fhir.md")``).

    Returns
    -------
    FhirAudiogram
        ``left`` and ``right``: {frequency in Hz: threshold in dB HL}.

    Raises
    ------
    ValueError
        Naming the entry (``/entry/3/resource/status: ...``) for a result
        that is not final, a unit other than dB, a code that is not a
        threshold code, an ear and frequency given twice, a value outside
        the threshold range, or a document without thresholds.
    """
    path = os.fspath(source)
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    try:
        ears = _core.fhir_audiogram(text)
    except ValueError as e:
        raise ValueError(f"{path}: {e}") from None
    return FhirAudiogram(**{ear: {int(f): float(level) for f, level in ears[ear]} for ear in _EARS})
