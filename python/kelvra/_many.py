"""Prescribing for many audiograms at once, on all cores."""

import numbers
import sys
from typing import Any, Iterator, List, Mapping, Optional, Sequence

import numpy as np

from . import _core, _options
from ._data import ensure_data
from ._results import CATALOGUE, ManyFit, RowIds, warn_of_clients


def _frame_matrix(frame: Any, axis: np.ndarray) -> Any:
    """A DataFrame's cells as numbers, NaN for a missing one (NaN, None,
    pandas' NA); columns labelled by frequencies in Hz are taken by label."""
    for label, dtype in frame.dtypes.items():
        if dtype.kind not in "iuf":  # pandas' nullable Int64 and Float64 included
            raise TypeError(f"thresholds: column {label!r}: expected real numbers, got {dtype} values")
    labels = list(frame.columns)
    if all(isinstance(c, numbers.Integral) and not isinstance(c, bool) for c in labels):
        if sorted(labels) != sorted(axis.tolist()):
            raise ValueError(f"thresholds: the DataFrame's columns are the frequencies "
                             f"{', '.join(map(str, labels))} Hz, not {', '.join(map(str, axis.tolist()))}")
        frame = frame[axis.tolist()]
    return frame.to_numpy(dtype=np.float64, na_value=np.nan)


def _matrix(thresholds: Any, axis: np.ndarray, first: int = 0) -> np.ndarray:
    """The thresholds as a float64 matrix, NaN (or a masked cell) where a
    client's threshold was not measured."""
    pd = sys.modules.get("pandas")
    if pd is not None and isinstance(thresholds, pd.DataFrame):
        thresholds = _frame_matrix(thresholds, axis)
    matrix = _options.numbers_array(thresholds, "thresholds")
    if matrix.ndim != 2 or matrix.shape[1] != len(axis):
        raise ValueError(f"thresholds: expected an (n, {len(axis)}) array (one row per client, one "
                         f"column per frequency), got shape {matrix.shape}")
    if matrix.shape[0] == 0:
        raise ValueError("thresholds: no audiograms (the array has no rows)")
    bad = np.argwhere(np.isinf(matrix))
    if bad.size:
        i, j = bad[0]
        raise ValueError(f"thresholds: client {first + i}, {axis[j]} Hz: the level is infinite")
    out = np.argwhere(_options.out_of_range(matrix))
    if out.size:
        i, j = out[0]
        raise ValueError(f"thresholds: client {first + i}, {axis[j]} Hz: the level is {matrix[i, j]:g}; "
                         f"{_options.LEVEL_EXPECTED}")
    return matrix


# The reports fit_many gives unless asked for others.
DEFAULT_REPORTS = ("targets", "compression_threshold", "compression_ratio", "bolt")


def report_names(reports: Any) -> List[str]:
    """The chosen report names: a sequence of names, "all", "main" (what
    kelvra-fit batch writes) or None (DEFAULT_REPORTS)."""
    if reports is None:
        return list(DEFAULT_REPORTS)
    if isinstance(reports, str):
        if reports == "all":
            return [name for name, _, _ in CATALOGUE]
        if reports == "main":
            return [name for name, _, main in CATALOGUE if main]
        reports = [reports]
    names = list(reports)
    known = {name for name, _, _ in CATALOGUE}
    for name in names:
        if not isinstance(name, str):
            raise TypeError(f"reports: expected report names, got {type(name).__name__}")
        if name not in known:
            raise ValueError(f"reports: unknown report {name!r} (known: {', '.join(n for n, _, _ in CATALOGUE)})")
    if not names:
        raise ValueError("reports: expected at least one report")
    return names


def single_precision(dtype: Any) -> bool:
    kind = np.dtype(dtype)
    if kind not in (np.float32, np.float64):
        raise TypeError(f"dtype: expected float32 or float64, got {kind}")
    return kind == np.float32


def workers(threads: Optional[int]) -> int:
    return 0 if threads is None else _options.integer(threads, "threads", 1, 4096)


def _check_arguments(per_client: Any, options: Mapping[str, Any]) -> None:
    if per_client is not None and not isinstance(per_client, Mapping):
        for i, own in enumerate(per_client):
            if not isinstance(own, Mapping):
                raise TypeError(f"per_client[{i}]: expected a dict of Client keyword arguments, "
                                f"got {type(own).__name__}")
            for name in ("thresholds", "frequencies"):
                if name in own:
                    raise TypeError(f"per_client[{i}]: {name!r} comes from fit_many's own arguments")
    _options.check_names(options, "fit_many()")
    if "id" in options:
        raise TypeError("fit_many: clients are named by per_client ids (or their row numbers), not a shared id")


def _fit_block(axis: np.ndarray, matrix: np.ndarray, per_client: Optional[Sequence[Mapping[str, Any]]],
               options: Mapping[str, Any], names: List[str], threads: int, single: bool,
               first: int) -> ManyFit:
    n = matrix.shape[0]
    if per_client is None:
        # The shared options are checked once; each client gets its row of thresholds in C++.
        # (Placeholder thresholds: a row's own are checked in C++, where NaN is not measured.)
        base = _options.record({"id": "", **options, "frequencies": axis,
                                "thresholds": np.column_stack([axis, np.zeros(len(axis))])}, "fit_many()")
        ensure_data()
        result = _core.fit_matrix(base, axis.tolist(), matrix, names, threads, single, first)
        warn_of_clients(result, lambda i: f"client {first + i}", stacklevel=3)
        return ManyFit(result, RowIds(first, n))
    if isinstance(per_client, Mapping) or len(per_client) != n:
        raise ValueError(f"per_client: expected a sequence of {n} dicts, one per client")
    if any("signals" in o for o in per_client):
        raise TypeError("per_client: 'signals' are shared; give them as a fit_many argument")
    records = []
    for i, own in enumerate(per_client):
        if not isinstance(own, Mapping):
            raise TypeError(f"per_client[{first + i}]: expected a dict of Client keyword arguments")
        _options.check_names(own, f"per_client[{first + i}]")
        merged = {"id": str(first + i), **options, **own, "frequencies": axis,
                  "thresholds": np.column_stack([axis, matrix[i]])}
        try:
            records.append(_options.record(merged, "fit_many()"))
        except (TypeError, ValueError) as e:
            raise type(e)(f"client {first + i}: {e}") from None
    ensure_data()
    result = _core.fit_records(records, names, threads, single, first)
    warn_of_clients(result, lambda i: f"client {records[i].id}", stacklevel=3)
    return ManyFit(result, tuple(r.id for r in records))


def fit_many(frequencies: Sequence[int], thresholds: Any, *, reports: Any = None,
             dtype: Any = np.float64, per_client: Optional[Sequence[Mapping[str, Any]]] = None,
             threads: Optional[int] = None, **options: Any) -> ManyFit:
    """The chosen reports for each row of an array of thresholds, on all cores.

    What a client that fits holds unusual is raised with ``warnings.warn``
    (UserWarning) as ``Client.fit()`` raises it, one warning per text naming
    the clients it concerns; ``fit_frame`` names them by row.

    Parameters
    ----------
    frequencies : sequence of int
        The frequencies in Hz of the columns of ``thresholds``, each once.
    thresholds : array_like, shape (n, len(frequencies))
        One audiogram per row, in dB HL by default (the ``unit`` option), of
        numbers (bool and complex arrays are refused, not cast); a pandas
        DataFrame whose columns are frequencies in Hz is read by those
        labels. NaN, a masked cell of a masked array or a DataFrame's missing
        cell (None, pandas' NA) is a threshold not measured, as in
        ``Client`` and ``fit_frame``: that client is fitted on the others
        (its rows are NaN when too few are left for targets).
    reports : str or sequence of str, optional
        The reports to keep: names from ``CATALOGUE``, "main" (kelvra-fit
        batch's), "all", or None for ``DEFAULT_REPORTS`` (targets,
        compression threshold and ratio, BOLT).
    dtype : {numpy.float64, numpy.float32}
        The dtype of the result arrays.
    per_client : sequence of dict, optional
        n dicts of Client keyword arguments, one per client; they win over
        the shared ``options`` (an ``id`` there names the client).
    threads : int, optional
        Worker threads (None: one per core). The GIL is released meanwhile;
        Ctrl-C stops the fitting within a fraction of a second
        (KeyboardInterrupt).
    **options
        Client keyword arguments shared by every client (a list of levels
        among them is read at ``frequencies``; test signals are always
        shared).

    Returns
    -------
    ManyFit
        Each report one preallocated ``dtype`` array of levels (dB, in the
        report's unit: ``many[name].unit``) of shape (n, signals, F), or
        (n, F) for assessment reports, on the grid ``many.frequencies`` (Hz)
        of every valid frequency, NaN where a client has no level. A client
        without an id in ``per_client`` is named by its row number, counted
        from 0: "0", "1", ... (``many.ids``), the number its errors name
        ("client 3, 500 Hz: ..."). The result equals a loop of
        ``Client(...).fit()``.

    Raises
    ------
    ValueError, TypeError
        For bad input, naming the client's row number and the frequency.
    MemoryError
        When the arrays or a fitting cannot get memory.
    """
    _check_arguments(per_client, options)
    axis = _options.frequency_axis(frequencies)
    matrix = _matrix(thresholds, axis)
    return _fit_block(axis, matrix, per_client, options, report_names(reports), workers(threads),
                      single_precision(dtype), 0)


def fit_iter(frequencies: Sequence[int], thresholds: Any, *, chunk_size: int = 10000, reports: Any = None,
             dtype: Any = np.float64, per_client: Optional[Sequence[Mapping[str, Any]]] = None,
             threads: Optional[int] = None, **options: Any) -> Iterator[ManyFit]:
    """fit_many chunk by chunk, for populations whose reports do not fit in memory.

    Parameters
    ----------
    frequencies : sequence of int
        The frequencies in Hz of the columns of the thresholds, each once.
    thresholds : array_like or iterable of array_like
        An (n, len(frequencies)) array of thresholds in dB HL by default (a
        memory-mapped one works: one chunk is read at a time), or an
        iterable of such arrays, each then a chunk of its own.
    chunk_size : int, default 10000
        The most clients in one chunk.
    reports, dtype, per_client, threads, **options
        As for ``fit_many``; ``per_client`` covers the whole population.

    Yields
    ------
    ManyFit
        One per chunk. Row numbers (the ids of clients without one, and the
        numbers errors name) count through the whole population: the second
        chunk of 10000 starts at "10000".
    """
    _check_arguments(per_client, options)
    axis = _options.frequency_axis(frequencies)
    size = _options.integer(chunk_size, "chunk_size", 1, 1 << 40)
    names, threads_, single = report_names(reports), workers(threads), single_precision(dtype)
    if isinstance(thresholds, np.ndarray) or (hasattr(thresholds, "__len__") and hasattr(thresholds, "shape")):
        blocks: Iterator[Any] = (thresholds[i:i + size] for i in range(0, len(thresholds), size))
    else:
        blocks = iter(thresholds)
    first = 0
    for block in blocks:
        matrix = _matrix(block, axis, first)
        for start in range(0, matrix.shape[0], size):
            part = matrix[start:start + size]
            own = None if per_client is None else per_client[first:first + len(part)]
            yield _fit_block(axis, part, own, options, names, threads_, single, first)
            first += len(part)
