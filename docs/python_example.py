"""Prescribing for the ten standard audiograms from Python, with their SPLograms.

Run it from the repository after `make build` (or after `make install`,
without PYTHONPATH):

    PYTHONPATH=build/default/python /usr/bin/python3 docs/python_example.py --plot splogram.png

The plot needs matplotlib; without it the example prints the tables only.
"""

import argparse
import csv
import pathlib

import numpy as np

import kelvra

HERE = pathlib.Path(__file__).resolve().parent


# %% The audiograms: one CSV row per (audiogram, frequency), thresholds in dB HL.
def read_audiograms(path):
    table = {}
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            table.setdefault(row["audiogram"], {})[int(row["frequency_hz"])] = float(row["threshold_db_hl"])
    names = list(table)
    frequencies = sorted({f for levels in table.values() for f in levels})
    return names, np.array(frequencies), np.array([[table[n][f] for f in frequencies] for n in names])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--audiograms", default=HERE / "standard-audiograms.csv")
    parser.add_argument("--plot", help="write the SPLograms to this image file")
    args = parser.parse_args()

    names, frequencies, thresholds = read_audiograms(args.audiograms)
    print(f"{len(names)} audiograms at {frequencies.tolist()} Hz")

    # %% Prescribe for all of them at once: adults (50 years) with a four-channel BTE and a 1 mm vent,
    # for soft, average and loud speech. The fitting runs in C++ on every core.
    many = kelvra.fit_many(frequencies, thresholds, age_months=600, style="bte", channels=4, vent="1mm",
                           per_client=[{"id": name} for name in names],
                           reports=["threshold", "ucl_spl", "targets", "bolt"])

    # %% Average-speech targets at the audiometric frequencies, one row per audiogram.
    grid = many.frequencies
    shown = [f for f in (250, 500, 1000, 2000, 4000, 6000) if f in grid]
    columns = [int(np.flatnonzero(grid == f)[0]) for f in shown]
    middle = many.signals.index("average speech")
    targets = many["targets"]
    print(f"\nreal-ear targets for {many.signals[middle]} ({targets.unit})")
    print("      " + "".join(f"{f:>8}" for f in shown))
    for i, name in enumerate(many.ids):
        print(f"{name:<6}" + "".join(f"{v:8.1f}" for v in targets.levels[i, middle, columns]))

    if args.plot:
        plot(many, args.plot)


# %% The SPLogram: threshold, UCL and targets in ear-canal dB SPL over frequency.
def plot(many, path):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("\nmatplotlib is not installed: no plot")
        return
    f = many.frequencies
    fig, axes = plt.subplots(2, 5, figsize=(20, 8), sharex=True, sharey=True)
    for i, (name, ax) in enumerate(zip(many.ids, axes.flat)):
        ax.plot(f, many["threshold"].levels[i], "o-", color="#c0392b", label="threshold")
        ax.plot(f, many["ucl_spl"].levels[i], "x-", color="#7d3c98", label="UCL")
        for s, label in enumerate(many.signals):
            ax.plot(f, many["targets"].levels[i, s], label=f"targets, {label}")
        ax.set_xscale("log")
        ax.set_title(name)
        ax.grid(True, alpha=0.3)
    axes[0, 0].set_ylabel("dB SPL (ear canal)")
    axes[1, 0].set_xlabel("frequency (Hz)")
    axes[0, 0].legend(fontsize=7)
    fig.tight_layout()
    fig.savefig(path)
    print(f"\nSPLograms written to {path}")


if __name__ == "__main__":
    main()
