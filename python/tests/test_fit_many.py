"""fit_many and fit_iter: the chosen reports of many clients in arrays, equal to
the library's own classes called directly (kelvra._core.Kelvra) and to single
fittings; bad clients and memory shortage raise."""

import os
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import kelvra
from kelvra.cpp import DataContainer, Input_Signal, Kelvra

FREQUENCIES = [250, 500, 1000, 2000, 4000, 6000]
GRID = kelvra.cpp.ALL_VALID_FREQUENCIES.tolist()


def audiograms(n, seed=7):
    rng = np.random.default_rng(seed)
    return np.round(rng.uniform(5, 90, size=(n, len(FREQUENCIES))), 1)


def on_grid(container):
    """A container's levels on the shared grid, NaN elsewhere."""
    row = np.full(len(GRID), np.nan)
    for f, level in zip(container.frequencies().tolist(), container.levels().tolist()):
        row[GRID.index(f)] = level
    return row


def direct(thresholds, age, transducer, unit, signals, format=kelvra.cpp.FORMAT_REAL_EAR_SPL,
           style=kelvra.cpp.STYLE_BTE, circuit=kelvra.cpp.CIRCUIT_COMPRESSION, client=kelvra.cpp.CLIENT_ADULT,
           binaural=kelvra.cpp.MONAURAL, channels=None, vent=None):
    """The threshold, and per signal the targets, BOLT, compression threshold
    and ratio, through the C++ classes themselves."""
    k = Kelvra(age)
    k.define_assessment(transducer, DataContainer(dict(zip(FREQUENCIES, thresholds)), unit))
    threshold = DataContainer(DataContainer.reSPL)
    k.report_assessment_data(threshold, None)
    out = {"threshold": on_grid(threshold), "targets": [], "bolt": [], "compression_threshold": [],
           "compression_ratio": []}
    for signal in signals:
        targets = DataContainer()
        k.report_Kelvra_targets(targets, signal(age), format, style, kelvra.cpp.PROGRAM_STANDARD, client,
                                binaural, circuit,
                                channels=None if channels is None else kelvra.cpp.Channel_Array(channels),
                                venting=None if vent is None else kelvra.cpp.Venting_Correction(vent))
        bolt, ct, cr = DataContainer(), DataContainer(), DataContainer()
        k.report_bolt(bolt)
        k.report_compression_threshold(ct, False)
        k.report_compression_ratio(cr)
        for name, c in (("targets", targets), ("bolt", bolt), ("compression_threshold", ct),
                        ("compression_ratio", cr)):
            out[name].append(on_grid(c))
    return out


def speech(effort):
    return lambda age: Input_Signal(age, effort, kelvra.cpp.SPEECH)


SPEECH = [speech(kelvra.cpp.Soft), speech(kelvra.cpp.Conversation), speech(kelvra.cpp.Loud)]
V = kelvra.cpp.Venting_Correction
# fit_many's options in words, and the same client for the C++ classes.
CASES = [
    (dict(age_months=600),
     dict(age=600, transducer=kelvra.cpp.TRANSDUCER_INSERT_FOAMTIP, unit=DataContainer.HL, signals=SPEECH)),
    (dict(age_months=96, transducer="insert-earmold", style="ite", channels=8, vent="2mm", binaural=True),
     dict(age=96, transducer=kelvra.cpp.TRANSDUCER_INSERT_EARMOLD, unit=DataContainer.HL, signals=SPEECH,
          style=kelvra.cpp.STYLE_ITE, client=kelvra.cpp.CLIENT_CHILD, binaural=kelvra.cpp.BINAURAL, channels=8,
          vent=V.VENT_2MM)),
    (dict(age_months=720, transducer="headphone", circuit="linear", format="coupler-gain", style="body"),
     dict(age=720, transducer=kelvra.cpp.TRANSDUCER_HEADPHONE, unit=DataContainer.HL, signals=SPEECH,
          circuit=kelvra.cpp.CIRCUIT_LINEAR, format=kelvra.cpp.FORMAT_COUPLER_GAIN, style=kelvra.cpp.STYLE_BODY)),
    (dict(age_months=30, transducer="abr-foamtip", style="cic-deep", vent="1mm",
          format="real-ear-insertion-gain", channels=4, signals=["soft", 70]),
     dict(age=30, transducer=kelvra.cpp.TRANSDUCER_ABR_FOAMTIP, unit=DataContainer.nHL,
          signals=[speech(kelvra.cpp.Soft), lambda age: Input_Signal(age, 70.0, kelvra.cpp.SPEECH)],
          style=kelvra.cpp.STYLE_CIC_DEEP, vent=V.VENT_1MM, format=kelvra.cpp.FORMAT_REAL_EAR_INSERTION_GAIN,
          client=kelvra.cpp.CLIENT_CHILD, channels=4)),
]


@pytest.mark.parametrize("options,classes", CASES, ids=lambda c: str(c.get("age_months", "")))
@pytest.mark.parametrize("threads", [1, 4])
def test_reports_equal_the_classes_called_directly(options, classes, threads):
    th = audiograms(9)
    many = kelvra.fit_many(FREQUENCIES, th, threads=threads, reports=[*kelvra.DEFAULT_REPORTS, "threshold"],
                           **options)
    assert many.frequencies.tolist() == GRID
    assert set(many.reports) == set(kelvra.DEFAULT_REPORTS) and set(many.assessment) == {"threshold"}
    assert many["targets"].levels.shape == (9, len(classes["signals"]), len(GRID))
    assert list(many.ids) == [str(i) for i in range(9)] and many.fitted.all()
    for i, row in enumerate(th):
        want = direct(row, **classes)
        np.testing.assert_array_equal(many["threshold"].levels[i], want["threshold"])
        for name in kelvra.DEFAULT_REPORTS:
            np.testing.assert_array_equal(many[name].levels[i], np.array(want[name]), err_msg=name)
        assert not np.isnan(want["targets"][0]).all()


def test_every_report_equals_single_fittings_and_float32_rounds_them():
    th = audiograms(12, seed=3)
    per_client = [dict(id=f"c{i}", age_months=int(60 + 100 * i), style=["bte", "ite", "cic-deep"][i % 3],
                       format=["real-ear-spl", "coupler-gain"][i % 2]) for i in range(12)]
    per_client[5]["transducer"] = "abr-foamtip"
    many = kelvra.fit_many(FREQUENCIES, th, per_client=per_client, threads=3, reports="all", channels=4)
    assert [n for n, _, _ in kelvra.CATALOGUE] == [*many.assessment, *many.reports, *many.values]
    for i, own in enumerate(per_client):
        fit = kelvra.Client(frequencies=FREQUENCIES, thresholds=th[i], channels=4, **own).fit()
        assert (many.ids[i], many.formats[i]) == (fit.id, fit.format)
        for name, report in fit.assessment.items():
            row = np.full(len(GRID), np.nan)
            row[[GRID.index(f) for f in report.frequencies.tolist()]] = report.levels
            np.testing.assert_array_equal(many[name].levels[i], row, err_msg=name)
            assert many[name].units[i] == (report.unit if len(report) else "")
        for s, signal in enumerate(fit.signals):
            for name, report in signal.reports.items():
                row = np.full(len(GRID), np.nan)
                row[[GRID.index(f) for f in report.frequencies.tolist()]] = report.levels
                np.testing.assert_array_equal(many[name].levels[i, s], row, err_msg=name)
            assert signal.values, "every speech signal has its SII"
            for name, v in signal.values.items():
                assert (many[name].values[i, s], many[name].frequencies[i, s]) == (v.value, v.frequency)
    assert many["targets"].units[:2] == ("dB SPL", "dB")
    with pytest.raises(ValueError, match="units differ"):
        many["targets"].unit
    single = kelvra.fit_many(FREQUENCIES, th, per_client=per_client, dtype=np.float32, channels=4)
    assert single["targets"].levels.dtype == np.float32
    np.testing.assert_array_equal(single["targets"].levels, many["targets"].levels.astype(np.float32))


def test_fit_iter_gives_the_population_in_chunks(tmp_path):
    th = audiograms(25, seed=5)
    whole = kelvra.fit_many(FREQUENCIES, th, age_months=500, reports=["targets", "ucl_spl"])
    path = tmp_path / "th.npy"
    np.save(path, th)
    for source in (np.load(path, mmap_mode="r"), [th[:4], th[4:25]]):
        chunks = list(kelvra.fit_iter(FREQUENCIES, source, chunk_size=10, age_months=500,
                                      reports=["targets", "ucl_spl"]))
        assert [len(c) for c in chunks] == ([10, 10, 5] if isinstance(source, np.ndarray) else [4, 10, 10, 1])
        assert [i for c in chunks for i in c.ids] == list(whole.ids)
        for name in ("targets", "ucl_spl"):
            np.testing.assert_array_equal(np.concatenate([c[name].levels for c in chunks]), whole[name].levels)


BAD_CALLS = [
    (dict(reports=["targets", "loudness"]), ValueError, "unknown report 'loudness'"),
    (dict(reports=[]), ValueError, "at least one report"),
    (dict(dtype=np.int32), TypeError, "float32 or float64"),
    (dict(thresholds=np.zeros((2, 3))), ValueError, r"expected an \(n, 6\) array"),
    (dict(thresholds=np.full((2, 6), np.inf)), ValueError, "client 0, 250 Hz: the level is infinite"),
    (dict(threads=0), ValueError, "threads: expected an integer from 1"),
    (dict(id="x"), TypeError, "not a shared id"),
    (dict(style="btx"), ValueError, "unknown style 'btx'"),
    (dict(per_client=[{}, {"age_months": 70000}]), ValueError, "client 1: age_months"),
]


@pytest.mark.parametrize("change,error,message", BAD_CALLS)
def test_bad_calls_name_the_problem(change, error, message):
    args = {"frequencies": FREQUENCIES, "thresholds": audiograms(2), "age_months": 600, **change}
    with pytest.raises(error, match=message):
        kelvra.fit_many(args.pop("frequencies"), args.pop("thresholds"), **args)


def test_other_python_threads_run_while_it_fits():
    # Enough clients that one call outlasts the 10 ms margin on a fast build.
    th = audiograms(2000, seed=11)
    base = kelvra.Client(age_months=600, frequencies=FREQUENCIES, thresholds=th[0]).record
    kelvra.fit_many(FREQUENCIES, th[:1], age_months=600)  # loads the data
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
            kelvra._core.fit_matrix(base, FREQUENCIES, th, ["targets"], 1)
            windows.append((start, time.monotonic()))
    finally:
        done.set()
        t.join()
    during = [x for x in ticks if any(start + 0.01 < x < end for start, end in windows)]
    assert len(during) > 10, "the GIL was held while fitting"


SHORTAGE = r"""
import resource, sys
import numpy as np
import kelvra
F = [250, 500, 1000, 2000, 4000, 6000]
th = np.full((1, 6), 40.0)
kelvra.fit_many(F, th, age_months=600)            # data loaded, threads tried
limit = int(sys.argv[1]) << 20
resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
n = 10 ** 6
try:
    kelvra.fit_many(F, np.broadcast_to(th, (n, 6)), age_months=600, reports="all")
    print("fitted")
except MemoryError:
    print("MemoryError")
many = kelvra.fit_many(F, np.full((3, 6), 40.0), age_months=600)
print("after", many["targets"].levels[2, 1, 8])
"""


def test_memory_shortage_raises_memory_error_and_loses_nothing():
    # One million clients' every report needs about 15 GB: far past the limit.
    want = kelvra.fit_many(FREQUENCIES, np.full((1, 6), 40.0), age_months=600)["targets"].levels[0, 1, 8]
    out = subprocess.run([sys.executable, "-c", SHORTAGE, "2048"], capture_output=True, text=True,
                         env={**os.environ, "OPENBLAS_NUM_THREADS": "1"})
    assert out.returncode == 0, out.stderr
    assert out.stdout.split("\n")[:2] == ["MemoryError", f"after {want!r}"]


def test_an_unnamed_client_is_named_by_the_row_number_its_errors_give():
    th = audiograms(5)
    bad = th.copy()
    bad[3, 2] = np.inf
    with pytest.raises(ValueError, match=r"^thresholds: client 3, 1000 Hz: the level is infinite$"):
        kelvra.fit_many(FREQUENCIES, bad, age_months=600)
    with pytest.raises(ValueError, match=r"^thresholds: client 3, 1000 Hz: "):
        list(kelvra.fit_iter(FREQUENCIES, bad, chunk_size=2, age_months=600))
    with pytest.raises(ValueError, match=r"^client 4: "):
        kelvra.fit_many(FREQUENCIES, th, per_client=[{}] * 4 + [{"style": "nonesuch"}], age_months=600)
    chunks = kelvra.fit_iter(FREQUENCIES, th, chunk_size=2, age_months=600)
    assert [list(c.ids) for c in chunks] == [["0", "1"], ["2", "3"], ["4"]]


@pytest.mark.parametrize("call, names", [
    (lambda: kelvra.fit_many([125, 1000, 2000, 4000], np.array([[30, 40, 50, 60], [35, 45, 55, 65]]),
                             age_months=720), "client 0, client 1"),
    (lambda: kelvra.fit_many([125, 1000, 2000, 4000], np.array([[30, 40, 50, 60], [35, 45, 55, 65]]),
                             per_client=[{"id": "a"}, {"id": "b"}], age_months=720), "client a, client b"),
    (lambda: kelvra.fit_frame(__import__("pandas").DataFrame(
        {"id": ["a", "b"], "age_months": [720, 720], "hl_125": [30, 35], "hl_1000": [40, 45],
         "hl_2000": [50, 55], "hl_4000": [60, 65]})), "row 2, row 3"),
])
def test_many_clients_warn_as_one_client_does(call, names):
    # One warning for the clients it concerns, in the words Client.fit() gives each.
    with pytest.warns(UserWarning) as one:
        kelvra.Client(age_months=720, thresholds={125: 30, 1000: 40, 2000: 50, 4000: 60}).fit()
    text = str(one[0].message).split(": ", 1)[1]
    with pytest.warns(UserWarning) as many:
        call()
    assert [str(w.message) for w in many] == [f"{names}: {text}"]


# Warnings read from the threshold and the UCL, whichever reports are chosen
# (fit_many reads none of them by default, fit_frame the batch's main ones).
CAPPED = ("thresholds: above 140 dB SPL in the ear canal at 6000, 8000 Hz; the library fits them "
          "as 140 dB SPL")
LOW_UCL = "ucl: at or below the threshold at 1000 Hz; the dynamic range there is taken as 1 dB"
INFANT = dict(age_months=3, transducer="soundfield-0")
LOUD = np.array([[60, 60, 60], [60, 120, 120], [60, 120, 120]])  # at 1000, 6000, 8000 Hz
LOW = {250: 100, 1000: 35, 4000: 110}


def low_ucl_frame():
    pd = pytest.importorskip("pandas", reason="pandas is not installed (Debian: python3-pandas)")
    return pd.DataFrame({"age_months": [600, 600], "hl_250": [30, 30], "hl_1000": [40, 40],
                         "hl_4000": [60, 60], **{f"ucl_{f}": [np.nan, level] for f, level in LOW.items()}})


@pytest.mark.parametrize("call, single, names, sentence", [
    (lambda: kelvra.fit_many([1000, 6000, 8000], LOUD, **INFANT),
     dict(frequencies=[1000, 6000, 8000], thresholds=LOUD[1], **INFANT), "client 1, client 2", CAPPED),
    (lambda: kelvra.fit_many([1000, 6000, 8000], LOUD, reports=["bolt"], **INFANT),
     dict(frequencies=[1000, 6000, 8000], thresholds=LOUD[1], **INFANT), "client 1, client 2", CAPPED),
    (lambda: kelvra.fit_many([250, 1000, 4000], [[30, 40, 60]] * 2, age_months=600, per_client=[{}, {"ucl": LOW}]),
     dict(thresholds={250: 30, 1000: 40, 4000: 60}, ucl=LOW, age_months=600), "client 1", LOW_UCL),
    (lambda: kelvra.fit_frame(low_ucl_frame()),
     dict(thresholds={250: 30, 1000: 40, 4000: 60}, ucl=LOW, age_months=600), "row 3", LOW_UCL),
], ids=["capped", "capped-one-report", "per-client-ucl", "frame-ucl"])
def test_many_clients_warn_of_levels_whatever_the_reports(call, single, names, sentence):
    with pytest.warns(UserWarning) as one:
        kelvra.Client(**single).fit()
    texts = [str(w.message).split(": ", 1)[1] for w in one]  # without "client: "
    assert sentence in texts
    with pytest.warns(UserWarning) as many:
        call()
    assert [str(w.message) for w in many] == [f"{names}: {text}" for text in texts]
