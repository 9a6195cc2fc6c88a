"""Client options given as keyword arguments and words, checked and turned
into the library's values (a ClientRecord). The words are kelvra-fit's, as
in its client files (docs/client-format.md)."""

import math
import numbers
import sys
from typing import Any, Dict, List, Mapping, Optional, Tuple

import numpy as np

from . import _core

VOCABULARIES: Dict[str, Tuple[str, Dict[str, int], str]] = _core.vocabularies()

# Every keyword a Client takes.
OPTION_NAMES = (
    "id", "age_months", "thresholds", "frequencies", "transducer", "unit", "ucl",
    "bone_conduction", "abr_correction", "transforms", "client_type", "binaural", "style",
    "circuit", "channels", "vent", "program", "format", "signals", "compression_threshold",
    "expansion_threshold", "measured",
)

DEFAULTS: Dict[str, Any] = {
    "id": "", "frequencies": None, "transducer": "insert-foamtip", "unit": None, "ucl": None,
    "bone_conduction": None, "abr_correction": None, "transforms": None, "client_type": None,
    "binaural": False, "style": "bte", "circuit": "compression", "channels": None, "vent": "none",
    "program": "standard", "format": "real-ear-spl", "signals": None,
    "compression_threshold": None, "expansion_threshold": None, "measured": None,
}

_ABR = (2, 3)
_EAR_CANAL_SPL = 8
_CUSTOM_VENTS = (4, 5)
# Any level a field could take: (low, high) in dB, as the client layer holds it.
_LEVEL_LOW, _LEVEL_HIGH = _core.ANY_LEVEL_RANGE
LEVEL_EXPECTED = f"expected a level in dB from {_LEVEL_LOW:g} to {_LEVEL_HIGH:g}"


def words(kind: str) -> List[str]:
    """The words an option takes.

    Parameters
    ----------
    kind : str
        The option: "transducer", "unit", "style", "vent", "format", ...

    Returns
    -------
    list of str
        Its words, as Client and kelvra-fit's client files take them
        (``words("style")``: "bte", "itc", ...).
    """
    return list(VOCABULARIES[kind][1])


def word(kind: str, value: Any, name: str) -> int:
    what, table, choices = VOCABULARIES[kind]
    if not isinstance(value, str):
        raise TypeError(f"{name}: expected a {what} word ({choices}), got {type(value).__name__}")
    try:
        return table[value]
    except KeyError:
        raise ValueError(f"{name}: unknown {what} {value!r} (expected {choices})") from None


def integer(value: Any, name: str, lo: int, hi: int) -> int:
    expected = f"{name}: expected an integer from {lo} to {hi}"
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{expected}, got a bool")
    if isinstance(value, numbers.Integral):
        number = int(value)
    elif isinstance(value, numbers.Real) and math.isfinite(value) and float(value).is_integer():
        number = int(value)
    elif isinstance(value, numbers.Real):
        raise ValueError(f"{expected}, got {value!r}")
    else:
        raise TypeError(f"{expected}, got {type(value).__name__}")
    if not lo <= number <= hi:
        raise ValueError(f"{expected}, got {number}")
    return number


def out_of_range(levels: np.ndarray) -> np.ndarray:
    """Where levels lie outside what any field could take (NaN lies inside)."""
    return (levels < _LEVEL_LOW) | (levels > _LEVEL_HIGH)


def level(value: Any, name: str) -> float:
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name}: expected a level in dB, got {type(value).__name__}")
    number = float(value)
    if math.isnan(number):
        raise ValueError(f"{name}: the level is NaN")
    if not _LEVEL_LOW <= number <= _LEVEL_HIGH:
        raise ValueError(f"{name}: {LEVEL_EXPECTED}, got {number:g}")
    return number


def frequency_axis(value: Any, name: str = "frequencies") -> np.ndarray:
    """A 1-D array of distinct integer frequencies from 1 to 65535 Hz."""
    try:
        axis = np.asarray(value)
    except (TypeError, ValueError):
        raise TypeError(f"{name}: expected a 1-D sequence of frequencies in Hz") from None
    if axis.ndim != 1:
        raise ValueError(f"{name}: expected a 1-D sequence of frequencies, got shape {axis.shape}")
    if axis.dtype.kind not in "iuf":
        raise TypeError(f"{name}: expected frequencies in Hz (integers), got {axis.dtype} values")
    for i, f in enumerate(axis):
        integer(f, f"{name}[{i}]", 1, 65535)
    axis = axis.astype(np.int64)
    if len(np.unique(axis)) != len(axis):
        raise ValueError(f"{name}: a frequency is given twice")
    return axis


def check_levels(rows: np.ndarray, name: str) -> np.ndarray:
    """(N, 2) rows with frequencies 1..65535 Hz, each once, and levels any field could take."""
    freqs = rows[:, 0]
    bad = np.flatnonzero(freqs < 1)
    if bad.size:
        raise ValueError(f"{name}: expected frequencies from 1 to 65535 Hz, got {freqs[bad[0]]:g}")
    out = np.flatnonzero(out_of_range(rows[:, 1]))
    if out.size:
        raise ValueError(f"{name}: the level at {freqs[out[0]]:g} Hz is {rows[out[0], 1]:g}; "
                         f"{LEVEL_EXPECTED}")
    unique, counts = np.unique(freqs, return_counts=True)
    if (counts > 1).any():
        raise ValueError(f"{name}: frequency {unique[counts > 1][0]:g} Hz is given twice")
    return rows


def numbers_array(value: Any, name: str) -> np.ndarray:
    """An array of real numbers as float64: a masked cell is NaN (not
    measured); bool, complex, text and object values are refused, not cast."""
    masked = np.ma.isMaskedArray(value)
    try:
        array = np.ma.asarray(value) if masked else np.asarray(value)
    except (TypeError, ValueError):
        raise TypeError(f"{name}: expected numbers") from None
    if not isinstance(value, np.ndarray) and array.dtype.kind in "iuf":
        # A list's True among numbers would be read as 1.
        cells = np.asarray(value, dtype=object).ravel()
        odd = next((c for c in cells if isinstance(c, (bool, np.bool_, complex, np.complexfloating))), None)
        if odd is not None:
            raise TypeError(f"{name}: expected real numbers, got {type(odd).__name__} {odd!r}")
    if array.dtype.kind not in "iuf":
        what = {"b": "bool", "c": "complex"}.get(array.dtype.kind, str(array.dtype))
        raise TypeError(f"{name}: expected real numbers, got {what} values")
    if masked:
        return np.ma.filled(array.astype(np.float64), np.nan)
    return array.astype(np.float64, copy=False)  # no copy of a float64 array


def _series_rows(value: Any, name: str) -> Optional[np.ndarray]:
    """A pandas Series as (frequency, level) rows, its index the frequencies;
    None for anything else."""
    pd = sys.modules.get("pandas")
    if pd is None or not isinstance(value, pd.Series):
        return None
    index = value.index
    if isinstance(index, pd.RangeIndex) and len(index) and index.start == 0:
        raise ValueError(f"{name}: a Series gives levels by frequency, its index the frequencies in "
                         f"Hz; this one has the default index 0..{len(index) - 1}")
    if index.dtype.kind not in "iuf":
        raise TypeError(f"{name}: a Series's index must hold the frequencies in Hz, got {index.dtype} values")
    if value.dtype.kind not in "iuf":  # pandas' nullable Int64 and Float64 included
        raise TypeError(f"{name}: expected real numbers, got {value.dtype} values")
    return np.column_stack([index.to_numpy(dtype=np.float64),
                            value.to_numpy(dtype=np.float64, na_value=np.nan)])


def levels(value: Any, name: str, frequencies: Optional[np.ndarray] = None,
           required: bool = False) -> np.ndarray:
    """Levels as (N, 2) rows: a dict {frequency: level}, (frequency, level) pairs,
    {"frequency": F, "level": L} dicts, an (N, 2) array, a pandas Series (its
    index the frequencies), or a 1-D sequence of levels at the client's
    ``frequencies``. A NaN level (or a masked one) is a frequency not
    measured: it is left out."""
    if value is None:
        rows = np.empty((0, 2))
    else:
        series = _series_rows(value, name)
        if series is not None:
            value = series
        elif isinstance(value, np.ndarray):
            value = numbers_array(value, name)
        if frequencies is not None and not isinstance(value, Mapping):
            try:
                flat = np.asarray(value)
            except (TypeError, ValueError):
                flat = None
            items = list(value) if flat is not None and flat.ndim == 1 and flat.dtype.kind in "OUS" else []
            if items and not any(isinstance(x, (Mapping, list, tuple, np.ndarray)) or hasattr(x, "frequency")
                                 for x in items):
                # Levels at the frequencies, one of them not a number: name it.
                i, bad = next((i, x) for i, x in enumerate(items)
                              if isinstance(x, (bool, np.bool_)) or not isinstance(x, numbers.Real))
                raise TypeError(f"{name}[{i}]: expected a level in dB, got {type(bad).__name__} {bad!r} "
                                "(NaN is a level not measured)")
            if flat is not None and flat.ndim == 1 and flat.dtype.kind in "iufbc":
                flat = numbers_array(value, name)
                if len(flat) != len(frequencies):
                    raise ValueError(f"{name}: {len(flat)} levels for {len(frequencies)} frequencies")
                value = np.column_stack([frequencies, flat])
        rows = check_levels(_core.levels_array(value, name, True), name)
    if required and len(rows) == 0:
        raise ValueError(f"{name}: expected at least one level (NaN is a level not measured)")
    return rows


def _signal(item: Any, name: str) -> Tuple[int, int, float, str]:
    if isinstance(item, str):
        effort = word("effort", item, name)
        return (0, effort, float(effort), f"{item} speech")
    if isinstance(item, numbers.Real) and not isinstance(item, (bool, np.bool_)):
        value = level(item, name)
        return (1, 60, value, f"speech {value:g} dB")
    if not isinstance(item, Mapping):
        raise TypeError(f"{name}: expected a vocal effort word, a speech level or a dict, "
                        f"got {type(item).__name__}")
    unknown = set(item) - {"type", "effort", "level", "label"}
    if unknown:
        raise ValueError(f"{name}: unknown field {sorted(unknown)[0]!r} "
                         "(known fields: type, effort, level, label)")
    kind = word("signal_type", item.get("type", "speech"), f"{name}.type")
    if kind == 0:
        if ("effort" in item) == ("level" in item):
            raise ValueError(f"{name}: speech needs exactly one of 'effort' or 'level'")
        if "effort" in item:
            effort = word("effort", item["effort"], f"{name}.effort")
            signal = (0, effort, float(effort), f"{item['effort']} speech")
        else:
            value = level(item["level"], f"{name}.level")
            signal = (1, 60, value, f"speech {value:g} dB")
    else:
        if "effort" in item:
            raise ValueError(f"{name}.effort: only speech has a vocal effort")
        if "level" not in item:
            raise ValueError(f"{name}.level: missing")
        value = level(item["level"], f"{name}.level")
        signal = (2, 60, value, f"pure tone {value:g} dB") if kind == 1 else \
                 (3, 60, value, f"composite {value:g} dB")
    if "label" in item:
        if not isinstance(item["label"], str):
            raise TypeError(f"{name}.label: expected a string")
        signal = signal[:3] + (item["label"],)
    return signal


def signals(value: Any) -> List[Tuple[int, int, float, str]]:
    """Test signals: a vocal effort word ("soft"), a speech level in dB, a dict
    {"type", "effort" or "level", "label"}, or a list of them. None: soft,
    average and loud speech."""
    if value is None:
        return []
    items = [value] if isinstance(value, (str, Mapping, numbers.Real)) else list(value)
    if not items:
        raise ValueError("signals: expected at least one signal")
    return [_signal(item, f"signals[{i}]") for i, item in enumerate(items)]


def _channels(value: Any, record: Any) -> None:
    if value is None:
        return
    if isinstance(value, (numbers.Real, np.bool_, bool)):
        record.channel_count = integer(value, "channels", 1, 17)
        return
    if isinstance(value, str) or not hasattr(value, "__iter__"):
        raise TypeError("channels: expected a channel count from 1 to 17 or ascending cut-off frequencies")
    cutoffs = [integer(f, f"channels[{i}]", 1, 8000) for i, f in enumerate(value)]
    if not cutoffs:
        raise ValueError("channels: expected at least one cut-off frequency")
    for i in range(1, len(cutoffs)):
        if cutoffs[i] <= cutoffs[i - 1]:
            raise ValueError(f"channels[{i}]: cut-off frequencies must ascend")
    record.cutoffs = cutoffs


def _vent(value: Any, record: Any) -> None:
    if isinstance(value, str):
        record.vent = word("vent", value, "vent")
        if record.vent in _CUSTOM_VENTS:
            raise ValueError(f"vent: a {value} vent takes its correction levels: vent=({value!r}, levels)")
        return
    if isinstance(value, Mapping):
        unknown = set(value) - {"type", "levels"}
        if unknown:
            raise ValueError(f"vent: unknown field {sorted(unknown)[0]!r} (known fields: type, levels)")
        if "type" not in value:
            raise ValueError("vent.type: missing")
        kind, correction = value["type"], value.get("levels")
    elif isinstance(value, (tuple, list)) and len(value) == 2:
        kind, correction = value
    else:
        raise TypeError("vent: expected a vent word, (word, levels) or {'type': word, 'levels': levels}")
    record.vent = word("vent", kind, "vent")
    if record.vent in _CUSTOM_VENTS:
        record.vent_levels = levels(correction, "vent levels", required=True)
    elif correction is not None:
        raise ValueError("vent: only custom and open vents take levels")


def _override(value: Any, name: str) -> Any:
    if value is None:
        return None
    if isinstance(value, numbers.Real) and not isinstance(value, (bool, np.bool_)):
        return level(value, name)
    return levels(value, name, required=True)


def _transforms(value: Any) -> List[Tuple[int, int, np.ndarray]]:
    if value is None:
        return []
    if isinstance(value, (str, Mapping)) or not hasattr(value, "__iter__"):
        raise TypeError("transforms: expected a list of {'type', 'procedure', 'values'} dicts")
    out = []
    for i, t in enumerate(value):
        name = f"transforms[{i}]"
        if not isinstance(t, Mapping):
            raise TypeError(f"{name}: expected a dict with 'type', 'values' and optionally 'procedure'")
        unknown = set(t) - {"type", "procedure", "values"}
        if unknown:
            raise ValueError(f"{name}: unknown field {sorted(unknown)[0]!r} "
                             "(known fields: type, procedure, values)")
        for key in ("type", "values"):
            if key not in t:
                raise ValueError(f"{name}.{key}: missing")
        out.append((word("transform_type", t["type"], f"{name}.type"),
                    word("procedure", t.get("procedure", "default"), f"{name}.procedure"),
                    levels(t["values"], f"{name}.values", required=True)))
    return out


def _measured(value: Any, frequencies: Optional[np.ndarray]) -> List[Tuple[str, np.ndarray]]:
    """Measured responses: {signal label: levels} in the client's format."""
    if value is None:
        return []
    if not isinstance(value, Mapping):
        raise TypeError(f"measured: expected a dict of levels by signal label, got {type(value).__name__}")
    out = []
    for label, levels_ in value.items():
        if not isinstance(label, str):
            raise TypeError(f"measured: expected signal labels as keys, got {type(label).__name__}")
        out.append((label, levels(levels_, f"measured[{label!r}]", frequencies, required=True)))
    return out


def check_names(options: Mapping[str, Any], where: str) -> None:
    for name in options:
        if name not in OPTION_NAMES:
            raise TypeError(f"{where} got an unexpected keyword argument {name!r}")


def record(options: Mapping[str, Any], where: str = "Client()") -> Any:
    """The ClientRecord of the options (missing optional ones take DEFAULTS);
    ``where`` names the call in errors about missing or unknown keywords."""
    check_names(options, where)
    o = {**DEFAULTS, **options}
    for required in ("age_months", "thresholds"):
        if required not in o:
            raise TypeError(f"{where} missing required keyword argument {required!r}")
    r = _core.ClientRecord()
    if not isinstance(o["id"], str):
        raise TypeError(f"id: expected a string, got {type(o['id']).__name__}")
    r.id = o["id"]
    r.age_months = integer(o["age_months"], "age_months", 1, 65535)
    frequencies = None if o["frequencies"] is None else frequency_axis(o["frequencies"])
    r.transducer = word("transducer", o["transducer"], "transducer")
    abr = r.transducer in _ABR
    if o["unit"] is None:
        r.unit = 4 if abr else 2 if r.transducer == _EAR_CANAL_SPL else 1
    else:
        r.unit = word("unit", o["unit"], "unit")
    r.thresholds = levels(o["thresholds"], "thresholds", frequencies, required=True)
    r.ucl = levels(o["ucl"], "ucl", frequencies)
    r.bone_conduction = levels(o["bone_conduction"], "bone_conduction", frequencies)
    if o["abr_correction"] is not None:
        if not abr:
            raise ValueError("abr_correction: only ABR transducers take an nHL-to-eHL correction")
        r.abr_correction = levels(o["abr_correction"], "abr_correction", frequencies)
    r.transforms = _transforms(o["transforms"])
    if o["client_type"] is None:
        r.client_type = 1 if r.age_months >= 216 else 0
    else:
        r.client_type = word("client_type", o["client_type"], "client_type")
    if not isinstance(o["binaural"], (bool, np.bool_)):
        raise TypeError(f"binaural: expected True or False, got {type(o['binaural']).__name__}")
    r.binaural = bool(o["binaural"])
    r.style = word("style", o["style"], "style")
    r.circuit = word("circuit", o["circuit"], "circuit")
    _channels(o["channels"], r)
    _vent(o["vent"], r)
    r.program = word("program", o["program"], "program")
    r.format = word("format", o["format"], "format")
    r.signals = signals(o["signals"])
    r.compression_override = _override(o["compression_threshold"], "compression_threshold")
    r.expansion_override = _override(o["expansion_threshold"], "expansion_threshold")
    r.measured = _measured(o["measured"], frequencies)
    return r
