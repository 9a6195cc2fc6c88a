#!/usr/bin/env python3
"""Writes a batch CSV of N varied clients (deterministic for a given seed).

usage: make_clients.py N OUTPUT.csv [--seed S]

Rows mix ages, transducers, styles, circuits, channel counts, vents, programs,
formats, binaural fittings and measured UCLs, so a batch exercises most paths;
every row is one kelvra-fit can prescribe for.
"""
import argparse
import random

FREQS = [250, 500, 1000, 2000, 3000, 4000, 6000]
TRANSDUCERS = ["insert-foamtip", "insert-earmold", "headphone", "soundfield-0",
               "soundfield-45", "soundfield-90", "abr-foamtip", "abr-earmold"]
STYLES = ["bte", "itc", "ite", "body", "cic-deep", "cic-shallow", "bte-foamtip-deep",
          "bte-foamtip"]
VENTS = ["", "none", "1mm", "2mm", "3.5mm"]
FORMATS = ["real-ear-spl", "real-ear-aided-gain", "real-ear-insertion-gain",
           "coupler-gain", "coupler-spl"]


def row(rng, i):
    age = rng.choice([3, 9, 30, 96, 180, 240, 480, 720, 900])
    base = rng.randint(0, 60)
    slope = rng.randint(0, 10)
    hl = []
    for k, _ in enumerate(FREQS):
        # An occasional frequency is left unmeasured.
        hl.append("" if k > 0 and rng.random() < 0.05 else str(min(110, base + slope * k)))
    ucl = [str(min(130, int(h) + 50)) if h and rng.random() < 0.2 else "" for h in hl]
    # A measured UCL takes two levels or more; a single one is left out (predicted).
    if sum(1 for u in ucl if u) == 1:
        ucl = [""] * len(ucl)
    fields = [
        "C%07d" % i, str(age), "", rng.choice(TRANSDUCERS), *hl, *ucl,
        rng.choice(STYLES), rng.choice(["compression", "compression", "linear"]),
        rng.choice(["", "1", "4", "8", "17"]), rng.choice(VENTS),
        rng.choice(["standard", "speech-weighted"]), rng.choice(["yes", "no"]),
        rng.choice(FORMATS),
    ]
    # ABR thresholds take no measured UCL (it is predicted from them); the
    # levels are drawn all the same so that every other row stays as it was.
    if fields[3].startswith("abr"):
        fields[4 + len(FREQS):4 + 2 * len(FREQS)] = [""] * len(FREQS)
    # ABR thresholds are corrected at 500, 1000, 2000 and 4000 Hz only: every
    # client gets two of those, so that every row can be prescribed for.
    if fields[3].startswith("abr") and sum(1 for k in (1, 2, 3, 5) if hl[k]) < 2:
        for k in (1, 2, 3, 5):
            fields[4 + k] = str(min(110, base + slope * k))
    return ",".join(fields)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("count", type=int)
    p.add_argument("output")
    p.add_argument("--seed", type=int, default=10)
    a = p.parse_args()
    rng = random.Random(a.seed)
    header = (["id", "age_months", "client_type", "transducer"]
              + ["hl_%d" % f for f in FREQS] + ["ucl_%d" % f for f in FREQS]
              + ["style", "circuit", "channels", "vent", "program", "binaural", "format"])
    with open(a.output, "w", newline="\n") as out:
        out.write(",".join(header) + "\n")
        for i in range(a.count):
            out.write(row(rng, i) + "\n")


if __name__ == "__main__":
    main()
