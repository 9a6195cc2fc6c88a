"""Prescribing for many audiograms at once, on all cores."""

import copy
from typing import Any, Mapping, Optional, Sequence

import numpy as np

from . import _core, _options
from ._data import ensure_data
from ._results import ManyFit


def _matrix(thresholds: Any, axis: np.ndarray) -> np.ndarray:
    try:
        matrix = np.asarray(thresholds, dtype=float)
    except (TypeError, ValueError):
        raise TypeError("thresholds: expected an (n, frequencies) array of numbers") from None
    if matrix.ndim != 2 or matrix.shape[1] != len(axis):
        raise ValueError(f"thresholds: expected an (n, {len(axis)}) array (one row per client, one "
                         f"column per frequency), got shape {matrix.shape}")
    if matrix.shape[0] == 0:
        raise ValueError("thresholds: no audiograms (the array has no rows)")
    bad = np.argwhere(~np.isfinite(matrix))
    if bad.size:
        i, j = bad[0]
        what = "NaN" if np.isnan(matrix[i, j]) else "infinite"
        raise ValueError(f"thresholds: client {i}, {axis[j]} Hz: the level is {what}")
    out = np.argwhere(np.abs(matrix) > 200)
    if out.size:
        i, j = out[0]
        raise ValueError(f"thresholds: client {i}, {axis[j]} Hz: the level is {matrix[i, j]:g}; "
                         "expected a level in dB from -200 to 200")
    return matrix


def fit_many(frequencies: Sequence[int], thresholds: Any, *,
             per_client: Optional[Sequence[Mapping[str, Any]]] = None,
             threads: Optional[int] = None, **options: Any) -> ManyFit:
    """Every report for each row of an (n, len(frequencies)) array of thresholds.

    ``options`` are Client keyword arguments shared by every client;
    ``per_client`` is an optional sequence of n dicts of Client keyword
    arguments for each client (they win over the shared ones; an ``id`` there
    names the client, the row number otherwise). Test signals are shared.
    The fitting runs in C++ on ``threads`` workers (None: one per core) with
    the GIL released; the result equals a loop of ``Client(...).fit()``.
    """
    for name in ("thresholds", "frequencies"):
        if per_client is not None and any(name in o for o in per_client):
            raise TypeError(f"per_client: {name!r} comes from fit_many's own arguments")
    _options.check_names(options, "fit_many()")
    if "id" in options:
        raise TypeError("fit_many: clients are named by per_client ids (or their row numbers), not a shared id")
    axis = _options.frequency_axis(frequencies)
    matrix = _matrix(thresholds, axis)
    n = matrix.shape[0]
    if threads is None:
        workers = 0
    else:
        workers = _options.integer(threads, "threads", 1, 4096)
    if per_client is not None:
        if isinstance(per_client, Mapping) or len(per_client) != n:
            raise ValueError(f"per_client: expected a sequence of {n} dicts, one per client")
        if any("signals" in o for o in per_client):
            raise TypeError("per_client: 'signals' are shared; give them as a fit_many argument")

    def rows(i: int) -> np.ndarray:
        return np.column_stack([axis, matrix[i]])

    records = []
    if per_client is None:
        # The shared options are checked once; each client gets its own thresholds.
        base = _options.record({"id": "", **options, "thresholds": rows(0)}, "fit_many()")
        for i in range(n):
            r = copy.copy(base)
            r.id = str(i)
            r.thresholds = rows(i)
            records.append(r)
    else:
        for i, own in enumerate(per_client):
            if not isinstance(own, Mapping):
                raise TypeError(f"per_client[{i}]: expected a dict of Client keyword arguments")
            _options.check_names(own, f"per_client[{i}]")
            merged = {"id": str(i), **options, **own, "thresholds": rows(i)}
            try:
                records.append(_options.record(merged, "fit_many()"))
            except (TypeError, ValueError) as e:
                raise type(e)(f"client {i}: {e}") from None
    ensure_data()
    return ManyFit(_core.fit_many(records, workers))
