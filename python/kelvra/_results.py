"""Fitting results as NumPy arrays: one client's reports, and many clients'
reports on one frequency grid."""

import warnings
from typing import TYPE_CHECKING, Any, Dict, Iterator, List, NamedTuple, Optional, Sequence, Tuple

import numpy as np

from . import _core
from ._options import VOCABULARIES

if TYPE_CHECKING:
    import pandas

class CatalogueEntry(NamedTuple):
    """One report a fitting can give: its ``name`` (as in ``Fit`` and
    kelvra-fit's outputs), whether it is read once per test signal
    (``per_signal``; else once per client, from the assessment) and whether
    it is one of the main quantities kelvra-fit batch writes (``main``)."""
    name: str
    per_signal: bool
    main: bool


# Every report, in the order a fitting reads them.
CATALOGUE: Tuple[CatalogueEntry, ...] = tuple(CatalogueEntry(*entry) for entry in _core.report_catalogue())
PER_SIGNAL: Dict[str, bool] = {name: per_signal for name, per_signal, _ in CATALOGUE}
# The reports that are one number per signal (an SII, a deviation summary): {name: unit}.
VALUE_UNITS: Dict[str, str] = dict(_core.value_reports())
UNIT_TEXTS: List[str] = list(_core.unit_texts())
NO_UNIT = 255


def _code_table(texts: List[str]) -> np.ndarray:
    """Texts by uint8 code: ``texts`` at their index, "" for every other code."""
    return np.array(texts + [""] * (256 - len(texts)), dtype=object)


def _frozen(array: np.ndarray) -> np.ndarray:
    array.flags.writeable = False
    return array


def _hertz(frequencies: np.ndarray) -> np.ndarray:
    """Frequencies as int64, so that arithmetic on them (``* 10``, a sum)
    does not wrap as it would in the library's 16 bits."""
    return _frozen(np.asarray(frequencies, dtype=np.int64))


class Report:
    """One report of a fitting, read-only.

    Attributes
    ----------
    name : str
        The report's name, as in kelvra-fit's outputs ("targets", "recd", ...).
    unit : str
        The unit of the levels: "dB SPL", "dB HL", "dB", ... (the SII values
        of a signal are "SII").
    frequencies : numpy.ndarray of int64
        The frequencies in Hz, ascending.
    levels : numpy.ndarray of float64
        The levels at those frequencies, in ``unit``.
    """

    __slots__ = ("name", "unit", "frequencies", "levels")

    def __init__(self, name: str, unit: str, frequencies: np.ndarray, levels: np.ndarray) -> None:
        self.name = name
        self.unit = unit
        self.frequencies = _hertz(frequencies)
        self.levels = _frozen(levels)

    def level(self, frequency: int) -> float:
        """The level at one frequency.

        Parameters
        ----------
        frequency : int
            A frequency in Hz.

        Returns
        -------
        float
            The level there in ``unit``, NaN at a frequency the report does
            not hold.
        """
        at = np.flatnonzero(self.frequencies == frequency)
        return float(self.levels[at[0]]) if at.size else float("nan")

    def to_dict(self) -> Dict[int, float]:
        """The report as a dict.

        Returns
        -------
        dict
            {frequency in Hz: level in ``unit``}, in ascending frequency.
        """
        return {int(f): float(v) for f, v in zip(self.frequencies, self.levels)}

    def __len__(self) -> int:
        return len(self.frequencies)

    def __repr__(self) -> str:
        return f"Report({self.name!r}, {self.unit!r}, {len(self)} levels)"


def _reports(items: Sequence[Tuple[str, str, np.ndarray, np.ndarray]]) -> Dict[str, Report]:
    return {name: Report(name, unit, f, v) for name, unit, f, v in items}


class Value(NamedTuple):
    """One number of a signal's fitting: its name, unit ("SII", "dB", "bands"),
    value and the frequency it was found at (0 for none)."""
    name: str
    unit: str
    value: float
    frequency: int


class SignalFit:
    """The prescription for one test signal: "targets" and the reports read
    after it (with a measured response also "measured" and "deviation"), and
    its values: the SII and the deviation summary."""

    __slots__ = ("label", "reports", "values")

    def __init__(self, label: str, reports: Dict[str, Report],
                 values: Optional[Dict[str, Value]] = None) -> None:
        self.label = label
        self.reports = reports
        self.values = values or {}

    @property
    def targets(self) -> Report:
        """The prescribed targets (the ``format``'s unit: dB SPL, or dB of gain)."""
        return self.reports["targets"]

    def _value(self, name: str) -> float:
        v = self.values.get(name)
        return v.value if v is not None else float("nan")

    @property
    def sii_unaided(self) -> float:
        """SII of the speech signal without aid, in quiet (NaN for a signal that is not speech)."""
        return self._value("sii_unaided")

    @property
    def sii_aided(self) -> float:
        """SII of the speech signal raised by the insertion-gain targets (NaN when not speech)."""
        return self._value("sii_aided")

    @property
    def sii_measured(self) -> float:
        """SII with the measured response (NaN without one)."""
        return self._value("sii_measured")

    def __getitem__(self, name: str) -> Report:
        return self.reports[name]

    def __contains__(self, name: object) -> bool:
        return name in self.reports

    def __iter__(self) -> Iterator[str]:
        return iter(self.reports)

    def __repr__(self) -> str:
        return f"SignalFit({self.label!r}, {len(self.reports)} reports)"


class Fit:
    """Every report of one client: ``assessment`` holds those that need no
    prescription, ``signals`` one SignalFit per test signal."""

    __slots__ = ("id", "format", "assessment", "signals", "client")

    def __init__(self, id: str, format: str, assessment: Dict[str, Report],
                 signals: List[SignalFit], client: Any = None) -> None:
        self.id = id
        self.format = format
        self.assessment = assessment
        self.signals = signals
        self.client = client  # the kelvra.Client fitted, when known

    @classmethod
    def _from_core(cls, fit: dict, client: Any = None) -> "Fit":
        return cls(fit["id"], fit["format"], _reports(fit["assessment"]),
                   [SignalFit(label, _reports(items), {v[0]: Value(*v) for v in values})
                    for label, items, values in fit["signals"]], client)

    def plot(self, ax: Any = None, ear: Optional[str] = None) -> Any:
        """Draws the SPLogram with matplotlib as kelvra-fit's ``--plot`` does.

        Threshold, UCL, the targets of every signal, the BOLT and the unaided
        speech, in ear-canal dB SPL against frequency in Hz whatever the
        format (a fit in another format is fitted again as real-ear SPL),
        with the legend right of the plot.

        Parameters
        ----------
        ax : matplotlib.axes.Axes, optional
            The axes to draw on. None makes a figure with a constrained
            layout, which keeps the legend inside the figure when saved. On
            axes of your own figure, give it ``layout="constrained"`` or save
            with ``bbox_inches="tight"`` so that ``savefig`` keeps the legend.
        ear : {"right", "left"}, optional
            Draws it as that ear's of a session, in its colours and title.

        Returns
        -------
        matplotlib.axes.Axes
            The axes drawn on.
        """
        from ._plot import splogram
        fit = self
        if self.format != "real-ear-spl":
            if self.client is None:
                raise ValueError(f"the SPLogram shows ear-canal SPL: fit the client with format='real-ear-spl' "
                                 f"(this fit is {self.format})")
            fit = self.client.fit(format="real-ear-spl")
        return splogram(fit, ax, ear)

    def signal(self, label: str) -> SignalFit:
        """The fit for one test signal.

        Parameters
        ----------
        label : str
            The signal's label, as in the outputs ("average speech").

        Returns
        -------
        SignalFit
            Its reports; KeyError (listing the labels) for no such signal.
        """
        for s in self.signals:
            if s.label == label:
                return s
        raise KeyError(f"no signal {label!r} (signals: {', '.join(s.label for s in self.signals)})")

    def deviation(self, label: str) -> Report:
        """Measured minus target of one signal's measured response.

        Parameters
        ----------
        label : str
            The signal's label ("average speech").

        Returns
        -------
        Report
            The deviation in dB at every measured frequency (Hz); KeyError
            when that signal has no measured response.
        """
        s = self.signal(label)
        if "deviation" not in s.reports:
            raise KeyError(f"no measured response for {label!r}")
        return s.reports["deviation"]

    def to_frame(self, signal_column: bool = True) -> "pandas.DataFrame":
        """kelvra-fit's tidy table (``--format csv``) as a DataFrame.

        Parameters
        ----------
        signal_column : bool, default True
            The signal in a column of its own. False gives kelvra-fit's CSV
            columns exactly (client, quantity, frequency, level, unit; a
            signal's reports named "name@signal").

        Returns
        -------
        pandas.DataFrame
            Columns client, signal, quantity, frequency (int64, Hz), level
            (float64, in the row's unit), unit; the signal NaN for the
            assessment's reports; a signal's reports and then its values
            (frequency 0 for a value of no frequency).
        """
        pd = _pandas()
        parts: List[Tuple[Any, str, Report]] = [(None, name, r) for name, r in self.assessment.items()]
        for s in self.signals:
            parts += [(s.label, name, r) for name, r in s.reports.items()]
            parts += [(s.label, v.name, Report(v.name, v.unit, np.array([v.frequency]),
                                               np.array([v.value])))
                      for v in s.values.values()]
        columns: Dict[str, list] = {"client": [], "signal": [], "quantity": [], "frequency": [],
                                    "level": [], "unit": []}
        for label, name, r in parts:
            k = len(r)
            columns["client"] += [self.id] * k
            columns["signal"] += [np.nan if label is None else label] * k
            columns["quantity"] += [name if signal_column or label is None else f"{name}@{label}"] * k
            columns["frequency"] += r.frequencies.tolist()
            columns["level"] += r.levels.tolist()
            columns["unit"] += [r.unit] * k
        if not signal_column:
            del columns["signal"]
        frame = pd.DataFrame({k: pd.Series(v, dtype=object if k not in ("frequency", "level") else None)
                              for k, v in columns.items()})
        return frame.astype({"frequency": np.int64, "level": np.float64})

    def __repr__(self) -> str:
        return f"Fit({self.id!r}, {self.format!r}, {len(self.signals)} signals)"


class ManyReport:
    """One report of many clients on the shared frequency grid: ``levels`` is
    (clients, frequencies) for assessment reports and (clients, signals,
    frequencies) for the others, NaN where a client has no level;
    ``unit_codes`` holds each client's unit as an index into ``UNIT_TEXTS``
    (255: the client has no level)."""

    __slots__ = ("name", "unit_codes", "levels")

    def __init__(self, name: str, unit_codes: np.ndarray, levels: np.ndarray) -> None:
        self.name = name
        self.unit_codes = _frozen(unit_codes)
        self.levels = _frozen(levels)

    @property
    def units(self) -> Tuple[str, ...]:
        """tuple of str: each client's unit text ("" for a client without levels)."""
        return tuple(_code_table(UNIT_TEXTS)[self.unit_codes])

    @property
    def unit(self) -> str:
        """str: the unit every client's report has (ValueError when they differ: see ``units``)."""
        codes = np.unique(self.unit_codes[self.unit_codes != NO_UNIT])
        if len(codes) > 1:
            distinct = sorted(UNIT_TEXTS[c] for c in codes)
            raise ValueError(f"{self.name}: the clients' units differ ({', '.join(distinct)}); see .units")
        return UNIT_TEXTS[codes[0]] if len(codes) else ""

    def __repr__(self) -> str:
        return f"ManyReport({self.name!r}, shape {self.levels.shape})"


class ManyValue:
    """One value of many clients: ``values`` is (clients, signals), NaN where
    a client has none (the SII of a signal that is not speech, a deviation
    summary without a measured response); ``frequencies`` holds the
    frequency each was found at (0 for none)."""

    __slots__ = ("name", "unit", "values", "frequencies")

    def __init__(self, name: str, values: np.ndarray, frequencies: np.ndarray) -> None:
        self.name = name
        self.unit = VALUE_UNITS[name]
        self.values = _frozen(values)
        self.frequencies = _hertz(frequencies)

    @property
    def levels(self) -> np.ndarray:
        """The values (the name every report's numbers go by)."""
        return self.values

    def __repr__(self) -> str:
        return f"ManyValue({self.name!r}, shape {self.values.shape})"


class RowIds(Sequence[str]):
    """The ids of clients named by their row numbers: str(first), str(first + 1), ..."""

    __slots__ = ("first", "count")

    def __init__(self, first: int, count: int) -> None:
        self.first = first
        self.count = count

    def __len__(self) -> int:
        return self.count

    def __getitem__(self, i: Any) -> Any:
        if isinstance(i, slice):
            return tuple(self[j] for j in range(*i.indices(self.count)))
        if i < 0:
            i += self.count
        if not 0 <= i < self.count:
            raise IndexError("client index out of range")
        return str(self.first + i)

    def __eq__(self, other: object) -> bool:
        return tuple(self) == tuple(other) if isinstance(other, Sequence) else NotImplemented

    def __repr__(self) -> str:
        return f"RowIds({self.first}..{self.first + self.count - 1})"


def warn_of_clients(result: dict, name_of: Any, stacklevel: int) -> None:
    """Raises the warnings of the clients that fitted (``result["warnings"]``,
    (text, positions of its clients) pairs) with ``warnings.warn``, as
    ``Client.fit()`` does: one per text, naming the first clients
    (``name_of(position)``) it concerns and counting the rest."""
    for text, positions in result.get("warnings", ()):
        shown = ", ".join(name_of(int(p)) for p in positions[:5])
        if len(positions) > 5:
            shown += f" and {len(positions) - 5} more"
        warnings.warn(f"{shown}: {text}", UserWarning, stacklevel=stacklevel + 1)


class ManyFit:
    """The chosen reports of many clients, in the order of the clients.

    ``frequencies`` is the shared grid (int64), ``signals`` the labels of
    the test signals, ``reports`` and ``assessment`` map report names to
    ManyReport and ``values`` value names ("sii_aided", ...) to ManyValue
    (``many["targets"]`` finds any), ``fitted`` marks the clients that were
    fitted (False for rows skipped for an error)."""

    __slots__ = ("ids", "ears", "format_codes", "frequencies", "signals", "assessment", "reports",
                 "values", "fitted")

    def __init__(self, result: dict, ids: Sequence[str]) -> None:
        self.ids = ids
        # Each client's ear ("right", "left", "" for one ear) for a batch table
        # with an "ear" column, else None.
        self.ears: Optional[List[str]] = result.get("ears")
        self.format_codes: np.ndarray = _frozen(result["formats"])
        self.frequencies: np.ndarray = _hertz(result["frequencies"])
        self.signals: Tuple[str, ...] = tuple(result["signals"])
        self.fitted: np.ndarray = _frozen(result["status"] == 0)
        self.assessment: Dict[str, ManyReport] = {}
        self.reports: Dict[str, ManyReport] = {}
        self.values: Dict[str, ManyValue] = {}
        for name, (levels, units) in result["reports"].items():
            if name in VALUE_UNITS:
                self.values[name] = ManyValue(name, levels, units)
                continue
            target = self.reports if PER_SIGNAL[name] else self.assessment
            target[name] = ManyReport(name, units, levels)

    @property
    def formats(self) -> Tuple[str, ...]:
        """tuple of str: each client's verification format word."""
        words = {v: k for k, v in VOCABULARIES["format"][1].items()}
        table = np.array([words.get(c, "") for c in range(256)], dtype=object)
        return tuple(table[self.format_codes])

    def __getitem__(self, name: str) -> Any:
        if name in self.reports:
            return self.reports[name]
        if name in self.assessment:
            return self.assessment[name]
        if name in self.values:
            return self.values[name]
        raise KeyError(f"no report {name!r} (reports: {', '.join([*self.assessment, *self.reports, *self.values])})")

    def __len__(self) -> int:
        return len(self.ids)

    def to_frame(self, signal_column: bool = True) -> "pandas.DataFrame":
        """kelvra-fit's tidy table of every client as a DataFrame.

        Parameters
        ----------
        signal_column : bool, default True
            The signal in a column of its own. False gives kelvra-fit's CSV
            columns exactly (client, quantity, frequency, level, unit; a
            signal's reports named "name@signal").

        Returns
        -------
        pandas.DataFrame
            One row per client, quantity and frequency in kelvra-fit's order:
            client, [ear,] signal, quantity, frequency (int64, Hz), level
            (float64, in the row's unit), unit; the signal NaN for reports
            read once per client. Clients of a batch table with an "ear"
            column have their ear in a column after client.
        """
        pd = _pandas()
        # Columns: frequency 0 (values of no frequency), then the grid.
        axis = np.concatenate([[0], self.frequencies]).astype(np.int64)
        n, g = len(self.ids), len(self.frequencies)
        value_units = {text: UNIT_TEXTS.index(text) for text in set(VALUE_UNITS.values())}

        def padded(levels: np.ndarray) -> np.ndarray:
            return np.concatenate([np.full((levels.shape[0], 1), np.nan), levels], axis=1)

        def scattered(v: ManyValue, s: int) -> np.ndarray:
            block = np.full((n, g + 1), np.nan)
            rows = np.flatnonzero(~np.isnan(v.values[:, s]))
            block[rows, np.searchsorted(axis, v.frequencies[rows, s])] = v.values[rows, s]
            return block

        blocks, names, signals, units = [], [], [], []
        for name, r in self.assessment.items():
            blocks.append(padded(r.levels))
            names.append(name)
            signals.append(np.nan)
            units.append(r.unit_codes)
        for s, label in enumerate(self.signals):
            for name, r in self.reports.items():
                blocks.append(padded(r.levels[:, s, :]))
                names.append(name if signal_column else f"{name}@{label}")
                signals.append(label)
                units.append(r.unit_codes)
            for name, v in self.values.items():
                blocks.append(scattered(v, s))
                names.append(name if signal_column else f"{name}@{label}")
                signals.append(label)
                units.append(np.full(n, value_units[v.unit], dtype=np.int64))
        if blocks:
            levels = np.stack(blocks, axis=1)
            i, q, f = np.nonzero(~np.isnan(levels))
            values = levels[i, q, f]
            unit = np.stack(units, axis=1)[i, q]
        else:
            i = q = f = unit = np.empty(0, dtype=np.intp)
            values = np.empty(0)
        unit_table = _code_table(UNIT_TEXTS)
        columns = {"client": np.asarray(list(self.ids), dtype=object)[i] if len(i) else np.empty(0, dtype=object)}
        if self.ears is not None:
            columns["ear"] = np.asarray(self.ears, dtype=object)[i] if len(i) else np.empty(0, dtype=object)
        if signal_column:
            columns["signal"] = np.array(signals, dtype=object)[q]
        columns["quantity"] = np.array(names, dtype=object)[q]
        columns["frequency"] = axis[f]
        columns["level"] = values
        columns["unit"] = unit_table[unit]
        return pd.DataFrame(columns)

    def __repr__(self) -> str:
        return f"ManyFit({len(self)} clients, {len(self.signals)} signals, {len(self.frequencies)} frequencies)"


def _pandas() -> Any:
    try:
        import pandas
    except ImportError:
        raise ImportError("this needs pandas, which is not installed "
                          "(Debian: apt install python3-pandas; or pip install pandas)") from None
    return pandas
