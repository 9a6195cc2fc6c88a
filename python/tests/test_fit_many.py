"""fit_many: the same as a loop of single fittings, on one thread or many."""

import threading
import time

import numpy as np
import pytest

import kelvra

FREQUENCIES = [250, 500, 1000, 2000, 4000, 6000]


def audiograms(n, seed=7):
    rng = np.random.default_rng(seed)
    return np.round(rng.uniform(5, 90, size=(n, len(FREQUENCIES))), 1)


def assert_many_equals_loop(many, clients):
    assert len(many) == len(clients)
    columns = {f: j for j, f in enumerate(many.frequencies.tolist())}
    for i, client in enumerate(clients):
        fit = client.fit()
        assert many.ids[i] == fit.id and many.formats[i] == fit.format
        assert many.signals == tuple(s.label for s in fit.signals)
        for name, report in fit.assessment.items():
            row = np.full(len(columns), np.nan)
            row[[columns[f] for f in report.frequencies.tolist()]] = report.levels
            np.testing.assert_array_equal(many.assessment[name].levels[i], row, err_msg=name)
            assert many.assessment[name].units[i] == report.unit
        for s, signal in enumerate(fit.signals):
            for name, report in signal.reports.items():
                row = np.full(len(columns), np.nan)
                row[[columns[f] for f in report.frequencies.tolist()]] = report.levels
                np.testing.assert_array_equal(many.reports[name].levels[i, s], row, err_msg=name)
                assert many.reports[name].units[i] == report.unit


@pytest.mark.parametrize("threads", [1, 4, None])
def test_shared_options_equal_a_loop(threads):
    th = audiograms(12)
    options = dict(age_months=600, channels=4, vent="1mm", signals=["soft", "loud"])
    many = kelvra.fit_many(FREQUENCIES, th, threads=threads, **options)
    assert many["targets"].levels.shape == (12, 2, len(many.frequencies))
    assert many["threshold"].levels.shape == (12, len(many.frequencies))
    assert many["targets"].unit == "dB SPL"
    clients = [kelvra.Client(id=str(i), frequencies=FREQUENCIES, thresholds=row, **options)
               for i, row in enumerate(th)]
    assert_many_equals_loop(many, clients)


def test_per_client_options_equal_a_loop():
    th = audiograms(6, seed=3)
    per_client = [dict(id=f"c{i}", age_months=int(60 + 100 * i),
                       style=["bte", "ite", "cic-deep"][i % 3],
                       format=["real-ear-spl", "coupler-gain"][i % 2]) for i in range(6)]
    per_client[5]["transducer"] = "abr-foamtip"
    many = kelvra.fit_many(FREQUENCIES, th, per_client=per_client, threads=3, circuit="compression")
    clients = [kelvra.Client(frequencies=FREQUENCIES, thresholds=row, circuit="compression", **own)
               for row, own in zip(th, per_client)]
    assert_many_equals_loop(many, clients)
    assert many["targets"].units[:2] == ("dB SPL", "dB")
    with pytest.raises(ValueError, match="units differ"):
        many["targets"].unit


def test_other_python_threads_run_while_it_fits():
    records = [kelvra.Client(age_months=600, frequencies=FREQUENCIES, thresholds=row).record
               for row in audiograms(200, seed=11)]
    ticks, windows = [], []
    done = threading.Event()

    def ticker():
        while not done.is_set():
            ticks.append(time.monotonic())
            time.sleep(0.001)

    t = threading.Thread(target=ticker)
    t.start()
    try:
        # Only the C++ call is timed: Python code around it lets the ticker in anyway.
        while sum(end - start for start, end in windows) < 0.3:
            start = time.monotonic()
            kelvra._core.fit_many(records, 1)
            windows.append((start, time.monotonic()))
    finally:
        done.set()
        t.join()
    during = [x for x in ticks if any(start + 0.01 < x < end for start, end in windows)]
    assert len(during) > 10, "the GIL was held while fitting"
