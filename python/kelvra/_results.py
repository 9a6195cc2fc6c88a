"""Fitting results as NumPy arrays: one client's reports, and many clients'
reports on one frequency grid."""

from typing import Dict, Iterator, List, Sequence, Tuple

import numpy as np


def _frozen(array: np.ndarray) -> np.ndarray:
    array.flags.writeable = False
    return array


class Report:
    """One report: its name, unit text ("dB SPL", "dB HL", "dB", ...), the
    frequencies in Hz (uint16, ascending) and the levels in dB (float64)."""

    __slots__ = ("name", "unit", "frequencies", "levels")

    def __init__(self, name: str, unit: str, frequencies: np.ndarray, levels: np.ndarray) -> None:
        self.name = name
        self.unit = unit
        self.frequencies = _frozen(frequencies)
        self.levels = _frozen(levels)

    def level(self, frequency: int) -> float:
        """The level at a frequency the report holds, NaN at any other."""
        at = np.flatnonzero(self.frequencies == frequency)
        return float(self.levels[at[0]]) if at.size else float("nan")

    def to_dict(self) -> Dict[int, float]:
        return {int(f): float(v) for f, v in zip(self.frequencies, self.levels)}

    def __len__(self) -> int:
        return len(self.frequencies)

    def __repr__(self) -> str:
        return f"Report({self.name!r}, {self.unit!r}, {len(self)} levels)"


def _reports(items: Sequence[Tuple[str, str, np.ndarray, np.ndarray]]) -> Dict[str, Report]:
    return {name: Report(name, unit, f, v) for name, unit, f, v in items}


class SignalFit:
    """The prescription for one test signal: "targets" and the reports read after it."""

    __slots__ = ("label", "reports")

    def __init__(self, label: str, reports: Dict[str, Report]) -> None:
        self.label = label
        self.reports = reports

    @property
    def targets(self) -> Report:
        return self.reports["targets"]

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

    __slots__ = ("id", "format", "assessment", "signals")

    def __init__(self, id: str, format: str, assessment: Dict[str, Report],
                 signals: List[SignalFit]) -> None:
        self.id = id
        self.format = format
        self.assessment = assessment
        self.signals = signals

    @classmethod
    def _from_core(cls, fit: dict) -> "Fit":
        return cls(fit["id"], fit["format"], _reports(fit["assessment"]),
                   [SignalFit(label, _reports(items)) for label, items in fit["signals"]])

    def signal(self, label: str) -> SignalFit:
        """The fit for the signal of that label (e.g. "average speech")."""
        for s in self.signals:
            if s.label == label:
                return s
        raise KeyError(f"no signal {label!r} (signals: {', '.join(s.label for s in self.signals)})")

    def __repr__(self) -> str:
        return f"Fit({self.id!r}, {self.format!r}, {len(self.signals)} signals)"


class ManyReport:
    """One report of many clients on a shared frequency grid: ``levels`` is
    (clients, frequencies) for assessment reports and (clients, signals,
    frequencies) for the others, NaN where a client has no level."""

    __slots__ = ("name", "units", "levels")

    def __init__(self, name: str, units: Sequence[str], levels: np.ndarray) -> None:
        self.name = name
        self.units = tuple(units)
        self.levels = _frozen(levels)

    @property
    def unit(self) -> str:
        """The unit every client's report has (ValueError when they differ: see ``units``)."""
        distinct = sorted(set(self.units))
        if len(distinct) != 1:
            raise ValueError(f"{self.name}: the clients' units differ ({', '.join(distinct)}); see .units")
        return distinct[0]

    def __repr__(self) -> str:
        return f"ManyReport({self.name!r}, shape {self.levels.shape})"


class ManyFit:
    """Every report of many clients, in the order of the clients."""

    __slots__ = ("ids", "formats", "frequencies", "signals", "assessment", "reports")

    def __init__(self, result: dict) -> None:
        self.ids: Tuple[str, ...] = tuple(result["ids"])
        self.formats: Tuple[str, ...] = tuple(result["formats"])
        self.frequencies: np.ndarray = _frozen(result["frequencies"])
        self.signals: Tuple[str, ...] = tuple(result["signals"])
        self.assessment = {k: ManyReport(k, u, v) for k, (u, v) in result["assessment"].items()}
        self.reports = {k: ManyReport(k, u, v) for k, (u, v) in result["reports"].items()}

    def __getitem__(self, name: str) -> ManyReport:
        if name in self.reports:
            return self.reports[name]
        if name in self.assessment:
            return self.assessment[name]
        raise KeyError(f"no report {name!r}")

    def __len__(self) -> int:
        return len(self.ids)

    def __repr__(self) -> str:
        return f"ManyFit({len(self)} clients, {len(self.signals)} signals, {len(self.frequencies)} frequencies)"
