"""Prescribing for the ten standard audiograms from Python, with their SPLograms.

Run it from the repository after `make build` (or after `make install`,
without PYTHONPATH):

    PYTHONPATH=build/default/python /usr/bin/python3 docs/python_example.py --plot splogram.png

The table of means needs pandas and the plot matplotlib; without them the
example prints the target table only.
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
                           per_client=[{"id": name} for name in names], reports="main")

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

    # %% The same as kelvra-fit's tidy table, when pandas is there: mean average-speech targets by audiogram.
    try:
        frame = many.to_frame()
    except ImportError:
        print("\npandas is not installed: no table")
    else:
        average = frame[(frame.quantity == "targets") & (frame.signal == "average speech")]
        print("\nmean average-speech target (dB SPL):",
              ", ".join(f"{k} {v:.1f}" for k, v in average.groupby("client", sort=False)["level"].mean().items()))

    if args.plot:
        plot(names, frequencies, thresholds, args.plot)


# %% The SPLograms, as kelvra-fit --plot draws them: threshold, UCL, targets, BOLT and unaided speech.
def plot(names, frequencies, thresholds, path):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("\nmatplotlib is not installed: no plot")
        return
    fig, axes = plt.subplots(5, 2, figsize=(16, 24))
    for name, row, ax in zip(names, thresholds, axes.flat):
        client = kelvra.Client(id=name, age_months=600, style="bte", channels=4, vent="1mm",
                               frequencies=frequencies, thresholds=row)
        client.fit().plot(ax)
    fig.tight_layout()
    fig.savefig(path, dpi=60)
    print(f"\nSPLograms written to {path}")


if __name__ == "__main__":
    main()
