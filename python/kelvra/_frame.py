"""Fitting the rows of a DataFrame with the columns of a batch file
(docs/batch-format.md): the rows are read by kelvra-fit batch's own row
reader, so they give the same clients and the same errors."""

import math
from typing import TYPE_CHECKING, Any, List, Optional, Tuple, Union

import numpy as np

from . import _core
from ._data import ensure_data
from ._many import report_names, single_precision, workers
from ._results import ManyFit, _pandas, warn_of_clients

if TYPE_CHECKING:
    import pandas


def _cell(value: Any) -> str:
    """A cell of a text column as a batch file would hold it."""
    if value is None or value is _pandas().NA:
        return ""
    if isinstance(value, (bool, np.bool_)):
        return "yes" if value else "no"
    if isinstance(value, (float, np.floating)):
        if math.isnan(value):
            return ""
        return str(int(value)) if float(value).is_integer() and abs(value) < 1e15 else repr(float(value))
    return str(value)


def _column(series: "pandas.Series") -> Union[np.ndarray, List[str]]:
    """Numbers (NaN for an empty cell) for a numeric column, texts otherwise."""
    if series.dtype.kind in "iuf":
        return series.to_numpy(dtype=np.float64, na_value=np.nan)
    return [_cell(v) for v in series.to_numpy(dtype=object)]


def tidy_meta(signal_column: bool = True, ear_column: bool = False) -> "pandas.DataFrame":
    """An empty tidy table with the columns and dtypes fit_frame returns.

    For Dask's ``meta=`` (``ddf.map_partitions(kelvra.fit_frame,
    meta=kelvra.tidy_meta())``), which then needs no trial fit.

    Parameters
    ----------
    signal_column : bool, default True
        With the "signal" column, as ``fit_frame(signal_column=True)``.
    ear_column : bool, default False
        With the "ear" column of a frame with an ``ear`` column.

    Returns
    -------
    pandas.DataFrame
        No rows; columns client, [ear,] [signal,] quantity, frequency (int64,
        Hz), level (float64, in the row's unit) and unit.
    """
    pd = _pandas()
    columns = {"client": pd.Series([], dtype=object)}
    if ear_column:
        columns["ear"] = pd.Series([], dtype=object)
    if signal_column:
        columns["signal"] = pd.Series([], dtype=object)
    columns.update(quantity=pd.Series([], dtype=object), frequency=pd.Series([], dtype=np.int64),
                   level=pd.Series([], dtype=np.float64), unit=pd.Series([], dtype=object))
    return pd.DataFrame(columns)


def fit_frame(frame: "pandas.DataFrame", *, on_error: str = "stop", reports: Any = "main",
              threads: Optional[int] = None, signal_column: bool = True) -> Any:
    """Fits one client per row of a DataFrame with the columns of a batch file.

    The rows are read by kelvra-fit batch's own row reader: the columns,
    cells and errors of a batch file (docs/batch-format.md, shipped in the
    package: ``kelvra.doc_path("batch-format.md")``), thresholds ``hl_F``
    in dB HL at F Hz. Empty cells (None, NaN) take the default; a number cell
    reads as its shortest text. With an ``ear`` column ("left", "right") the
    rows of one id are the ears of one session, as kelvra-fit batch reads
    them. A session's rows must reach one call: a part of a frame holding one
    of them fits that ear alone (monaural unless its ``binaural`` cell says),
    so cut between sessions or give each row its ``binaural``.

    Parameters
    ----------
    frame : pandas.DataFrame
        One client (or ear) per row, with the columns of a batch file.
    on_error : {"stop", "skip"}
        A bad row (one the library prescribes no targets for, too) raises
        ValueError naming the row and the reason as the batch does ("stop"),
        or is left out and listed ("skip").
    reports : str or sequence of str, default "main"
        "main" (the batch's quantities), "all" (its ``--all``) or a list of
        report names from ``CATALOGUE``.
    threads : int, optional
        Worker threads (None: one per core).
    signal_column : bool, default True
        The signal in a column of its own; False gives the batch file's
        columns (a signal's quantities named "name@signal").

    Returns
    -------
    tidy : pandas.DataFrame
        kelvra-fit batch's tidy table: client, [ear,] signal, quantity,
        frequency (Hz), level (dB, in the row's unit), unit; the rows that
        ``kelvra-fit batch`` writes for the same table.
    skipped : pandas.DataFrame
        With ``on_error="skip"`` only, returned as ``(tidy, skipped)``: the
        frame's index of each bad row, its ``row`` number and the ``reason``.

    Raises
    ------
    ValueError
        With ``on_error="stop"``, at the first bad row, naming the row (and
        its index label, for a frame without a RangeIndex) and the reason as
        the batch does.

    Notes
    -----
    An empty cell of a threshold column (NaN, None, pandas' NA) is a
    threshold not measured, as in a batch file, in ``Client`` and in
    ``fit_many``.

    Rows are numbered as in the batch file of the frame, the header being
    row 1: the row of RangeIndex label k is row k + 2 (so a partition of a
    larger frame keeps the whole frame's numbers); other indexes count by
    position. A row without an ``id`` is named by that row number, the
    number its errors name, as kelvra-fit batch names it. ``fit_many``
    follows the same rule for its array: a client without an id is named
    by the row number its errors give, there counted from 0 as NumPy
    counts rows.
    """
    pd = _pandas()
    if on_error not in ("stop", "skip"):
        raise ValueError(f"on_error: expected 'stop' or 'skip', got {on_error!r}")
    if not isinstance(frame, pd.DataFrame):
        raise TypeError(f"fit_frame: expected a pandas DataFrame, got {type(frame).__name__}")
    index = frame.index
    # A RangeIndex label k is row k + 2; other indexes count by position.
    ranged = isinstance(index, pd.RangeIndex) and index.step == 1
    first_row = 2 + (index.start if ranged else 0)
    names = [str(c) for c in frame.columns]
    columns = [_column(frame.iloc[:, j]) for j in range(frame.shape[1])]
    ensure_data()
    result = _core.fit_columns(names, columns, report_names(reports), on_error == "stop",
                               workers(threads), single_precision(np.float64), first_row)
    failures: List[Tuple[int, str]] = result["failures"]
    if on_error == "stop" and failures:
        position, text = failures[0]
        row = f"row {first_row + position}"
        if not ranged and text.startswith(row):
            # The frame's own label beside the row number of the batch file.
            text = f"{row} (index {index[position]!r})" + text[len(row):]
        raise ValueError(f"{text} (use on_error=\"skip\" to leave bad rows out)")
    warn_of_clients(result, lambda i: f"row {first_row + i}", stacklevel=2)
    tidy = ManyFit(result, result["ids"]).to_frame(signal_column=signal_column)
    if on_error == "stop":
        return tidy
    positions = [i for i, _ in failures]
    skipped = pd.DataFrame({"row": pd.Series([first_row + i for i in positions], dtype=np.int64),
                            "reason": pd.Series([text for _, text in failures], dtype=object)})
    skipped.index = index[positions]
    return tidy, skipped
