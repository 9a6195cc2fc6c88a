"""The SPLogram with matplotlib: the curves, colours, markers, dashes, ranges
and labels of kelvra-fit's SVG (``--plot``)."""

import math
from typing import TYPE_CHECKING, Any, List, Optional, Tuple

import numpy as np

if TYPE_CHECKING:
    from ._results import Fit, Report

F_MIN, F_MAX = 250, 8000
TICKS = [250, 500, 1000, 2000, 4000, 8000]
TARGET_COLOURS = ["#2e86c1", "#17a589", "#d68910", "#5d6d7e", "#a04000"]
GRID_COLOUR = "#d5d8dc"
# (colour, dash pattern in pixels, marker) as in the SVG.
THRESHOLD = ("#c0392b", None, "circle")
UCL = ("#7d3c98", None, "cross")
BOLT = ("#000000", (8, 4), "")
UNAIDED = ("#909497", (3, 3), "")
# An ear's SPLogram in a session, in the clinical colours: (title, title colour,
# threshold style, target colours) by ear; None: a one-ear client's.
LOOKS = {
    None: ("SPLogram: ", None, THRESHOLD, TARGET_COLOURS),
    "right": ("Right ear: ", "#c0392b", ("#c0392b", None, "circle"),
              ["#f1948a", "#e8603c", "#7b241c", "#d98880", "#a93226"]),
    "left": ("Left ear: ", "#1f5fbf", ("#1f5fbf", None, "cross"),
             ["#9cc9f0", "#2aa0d8", "#17365d", "#85a9d9", "#2e4f8f"]),
}


def _matplotlib() -> Any:
    try:
        import matplotlib.pyplot as plt
    except ImportError:
        raise ImportError("plotting needs matplotlib, which is not installed "
                          "(Debian: apt install python3-matplotlib; or pip install matplotlib)") from None
    return plt


def curves(fit: "Fit", ear: Optional[str] = None) -> List[Tuple["Report", str, str, Tuple[str, Any, str]]]:
    """The SPLogram's curves: (report, quantity, label, style), in legend order."""
    _, _, threshold, colours = LOOKS[ear]
    out = []
    if "threshold" in fit.assessment:
        out.append((fit.assessment["threshold"], "threshold", "Threshold", threshold))
    if "ucl_spl" in fit.assessment:
        out.append((fit.assessment["ucl_spl"], "ucl", "UCL", UCL))
    for i, s in enumerate(fit.signals):
        if "targets" in s:
            out.append((s.targets, "targets", f"Targets, {s.label}",
                        (colours[i % len(colours)], None, "")))
    if fit.signals:
        reference = fit.signals[len(fit.signals) // 2]
        if "bolt" in reference:
            out.append((reference["bolt"], "bolt", "BOLT", BOLT))
    # The unaided speech spectrum: average speech when fitted, else the first speech signal.
    speech = None
    for s in fit.signals:
        if s.label == "average speech":
            speech = s
        if speech is None and "speech" in s.label:
            speech = s
    if speech is not None and "signal_real_ear" in speech:
        out.append((speech["signal_real_ear"], "unaided_speech", f"Unaided {speech.label}", UNAIDED))
    return out


def level_range(entries: List[Tuple["Report", str, str, Any]]) -> Tuple[float, float]:
    """0 to 140 dB, widened to whole tens around every level, within -40 to 180."""
    lo, hi = 0.0, 140.0
    for report, _, _, _ in entries:
        for level in report.levels.tolist():
            if math.isfinite(level):
                lo = min(lo, math.floor(level / 10) * 10)
                hi = max(hi, math.ceil(level / 10) * 10)
    return max(lo, -40.0), min(hi, 180.0)


def splogram(fit: "Fit", ax: Optional[Any] = None, ear: Optional[str] = None) -> Any:
    """Draws the SPLogram of a fit in ear-canal dB SPL on ``ax`` (a new figure's
    axes when None) and returns the axes; ``ear`` ("right", "left") draws it
    as that ear's in a session: its colours and its title."""
    plt = _matplotlib()
    if ax is None:
        # The legend stands right of the axes: a constrained layout makes room
        # for it, so that savefig keeps it whole.
        _, ax = plt.subplots(figsize=(8.4, 5.6), constrained_layout=True)
    entries = curves(fit, ear)
    lo, hi = level_range(entries)
    for report, quantity, label, (colour, dashes, marker) in entries:
        f = report.frequencies.astype(float)
        levels = report.levels
        keep = (f >= F_MIN) & (f <= F_MAX) & np.isfinite(levels)
        if not keep.any():
            continue
        kw: dict = dict(color=colour, linewidth=2, label=label, gid=quantity)
        if marker == "circle":
            kw.update(marker="o", markersize=8, markerfacecolor="white", markeredgecolor=colour,
                      markeredgewidth=1.5)
        elif marker == "cross":
            kw.update(marker="x", markersize=8, markeredgewidth=1.5)
        (line,) = ax.plot(f[keep], np.clip(levels[keep], lo, hi), **kw)
        if dashes is not None:
            line.set_dashes([d / 2 for d in dashes])  # dashes scale with the line width
    ax.set_xscale("log")
    ax.set_xlim(F_MIN, F_MAX)
    ax.set_ylim(lo, hi)
    ax.set_xticks(TICKS, [str(t) for t in TICKS])
    ax.minorticks_off()
    ax.set_yticks(np.arange(lo, hi + 0.5, 20))
    ax.set_yticks(np.arange(lo, hi + 0.5, 10), minor=True)
    ax.grid(True, which="both", color=GRID_COLOUR, linewidth=1)
    ax.set_axisbelow(True)
    ax.set_xlabel("Frequency (Hz)")
    ax.set_ylabel("Ear-canal level (dB SPL)")
    title, title_colour, _, _ = LOOKS[ear]
    ax.set_title(f"{title}{fit.id}", loc="left", fontweight="bold",
                 **({"color": title_colour} if title_colour else {}))
    ax.legend(loc="upper left", bbox_to_anchor=(1.02, 1), frameon=False, fontsize="small")
    return ax
