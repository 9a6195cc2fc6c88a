"""Input as researchers hold it: missing levels (NaN, masked cells, empty
cells), arrays of other kinds, pandas Series, frequencies in arithmetic,
Ctrl-C during a long fit, and errors that name the item at fault."""

import math
import signal
import subprocess
import sys
import time

import numpy as np
import pytest

import kelvra

pd = pytest.importorskip("pandas")

F = [250, 500, 1000, 2000, 4000, 6000]
LEVELS = [20.0, 30.0, 45.0, 55.0, 65.0, 70.0]
AGE = 600


GIVEN = {f: level for f, level in zip(F, LEVELS) if f != 1000}


def without_1000(**options):
    """The average-speech targets of the audiogram with 1000 Hz left out,
    fitted through a Client that never saw that frequency."""
    return client_targets(thresholds=GIVEN, **options)


def many_targets(thresholds, **options):
    many = kelvra.fit_many(F, thresholds, age_months=AGE, **options)
    row = many["targets"].levels[0, many.signals.index("average speech")]
    return {int(f): float(v) for f, v in zip(many.frequencies, row) if not math.isnan(v)}


def client_targets(**options):
    return kelvra.Client(age_months=AGE, **options).fit().signal("average speech").targets.to_dict()


def frame_targets(cell):
    frame = pd.DataFrame({"age_months": [AGE], **{f"hl_{f}": [cell if f == 1000 else v] for f, v in zip(F, LEVELS)}})
    tidy = kelvra.fit_frame(frame)
    rows = tidy[(tidy.quantity == "targets") & (tidy.signal == "average speech")]
    return dict(zip(rows.frequency.tolist(), rows.level.tolist()))


NAN_LEVELS = [LEVELS[0], LEVELS[1], math.nan] + LEVELS[3:]
MASKED = np.ma.masked_array(LEVELS, mask=[f == 1000 for f in F])

# One rule in every front end: a level not measured leaves its frequency out.
NOT_MEASURED = [
    ("Client, a list at frequencies", lambda: client_targets(frequencies=F, thresholds=NAN_LEVELS), without_1000),
    ("Client, a dict", lambda: client_targets(thresholds=dict(zip(F, NAN_LEVELS))), without_1000),
    ("Client, pairs", lambda: client_targets(thresholds=list(zip(F, NAN_LEVELS))), without_1000),
    ("Client, an (N, 2) array", lambda: client_targets(thresholds=np.column_stack([F, NAN_LEVELS])), without_1000),
    ("Client, a masked array", lambda: client_targets(frequencies=F, thresholds=MASKED), without_1000),
    ("Client, a Series with NaN", lambda: client_targets(thresholds=pd.Series(NAN_LEVELS, index=F)), without_1000),
    ("Client, a Series with NA", lambda: client_targets(
        thresholds=pd.Series([20, 30, None, 55, 65, 70], index=F, dtype="Int64")), without_1000),
    ("Client, a UCL with NaN", lambda: client_targets(frequencies=F, thresholds=NAN_LEVELS,
                                                      ucl=[110, 110, math.nan, 110, 110, 110]),
     lambda: without_1000(ucl={f: 110 for f in GIVEN})),
    ("fit_many, a NaN cell", lambda: many_targets(np.array([NAN_LEVELS])), without_1000),
    ("fit_many, a masked cell",
     lambda: many_targets(np.ma.masked_array([LEVELS], mask=[[f == 1000 for f in F]])), without_1000),
    ("fit_many, a DataFrame's NA cell", lambda: many_targets(
        pd.DataFrame({f: pd.array([None if f == 1000 else v], dtype="Int64") for f, v in zip(F, LEVELS)})),
     without_1000),
    ("fit_many, per_client", lambda: many_targets(np.array([NAN_LEVELS]), per_client=[{"id": "x"}]), without_1000),
    ("fit_frame, a NaN cell", lambda: frame_targets(math.nan), without_1000),
    ("fit_frame, a None cell", lambda: frame_targets(None), without_1000),
]


@pytest.mark.parametrize("how,want", [c[1:] for c in NOT_MEASURED], ids=[c[0] for c in NOT_MEASURED])
def test_a_level_not_measured_leaves_its_frequency_out_everywhere(how, want):
    got, expected = how(), want()
    assert got.keys() == expected.keys()
    np.testing.assert_allclose([got[f] for f in expected], list(expected.values()), rtol=0, atol=1e-9)


# Arrays that would be cast to numbers without a word: refused, naming the argument.
OTHER_KINDS = [
    ("fit_many, bools", lambda: kelvra.fit_many(F, np.ones((2, 6), dtype=bool), age_months=AGE),
     TypeError, "thresholds: expected real numbers, got bool values"),
    ("fit_many, complex", lambda: kelvra.fit_many(F, np.full((2, 6), 40 + 0j), age_months=AGE),
     TypeError, "thresholds: expected real numbers, got complex values"),
    ("fit_many, a True in a list", lambda: kelvra.fit_many(F, [[40, 40, True, 40, 40, 40]], age_months=AGE),
     TypeError, "thresholds: expected real numbers, got bool True"),
    ("fit_many, texts", lambda: kelvra.fit_many(F, np.full((2, 6), "40"), age_months=AGE),
     TypeError, "thresholds: expected real numbers"),
    ("fit_many, a DataFrame's bool column",
     lambda: kelvra.fit_many(F, pd.DataFrame({f: [True] if f == 1000 else [v] for f, v in zip(F, LEVELS)}),
                             age_months=AGE),
     TypeError, "thresholds: column 1000: expected real numbers, got bool values"),
    ("Client, bools", lambda: kelvra.Client(age_months=AGE, frequencies=F, thresholds=np.ones(6, dtype=bool)),
     TypeError, "thresholds: expected real numbers, got bool values"),
    ("Client, complex", lambda: kelvra.Client(age_months=AGE, frequencies=F, thresholds=[40, 40, 40j, 40, 40, 40]),
     TypeError, "thresholds: expected real numbers, got complex values"),
    ("Client, a bool Series", lambda: kelvra.Client(age_months=AGE, thresholds=pd.Series([True] * 6, index=F)),
     TypeError, "thresholds: expected real numbers, got bool values"),
    ("Client, a Series without frequencies", lambda: kelvra.Client(age_months=AGE, thresholds=pd.Series(LEVELS)),
     ValueError, "thresholds: a Series gives levels by frequency, its index the frequencies in Hz; this one "
                 "has the default index 0..5"),
    ("Client, a Series indexed by texts",
     lambda: kelvra.Client(age_months=AGE, thresholds=pd.Series(LEVELS, index=[str(f) for f in F])),
     TypeError, "thresholds: a Series's index must hold the frequencies in Hz"),
]


@pytest.mark.parametrize("call,error,message", [c[1:] for c in OTHER_KINDS], ids=[c[0] for c in OTHER_KINDS])
def test_arrays_of_other_kinds_are_refused(call, error, message):
    with pytest.raises(error, match=message.replace("(", r"\(").replace(")", r"\)").replace(".", r"\.")):
        call()


def test_a_series_gives_its_levels_by_its_index():
    # Out of order, as a Series may be: the index says which level is where.
    series = pd.Series(LEVELS[::-1], index=F[::-1])
    assert client_targets(thresholds=series) == client_targets(thresholds=dict(zip(F, LEVELS)))
    with_ucl = client_targets(thresholds=series, ucl=pd.Series([100.0] * 6, index=F))
    assert with_ucl == client_targets(thresholds=dict(zip(F, LEVELS)), ucl={f: 100.0 for f in F})


def test_a_dataframe_gives_thresholds_by_its_frequency_labels():
    # Columns in another order than the frequencies: the labels say which is which.
    frame = pd.DataFrame({f: [v] for f, v in reversed(list(zip(F, LEVELS)))})
    want = kelvra.fit_many(F, [LEVELS], age_months=AGE)["targets"].levels
    np.testing.assert_array_equal(kelvra.fit_many(F, frame, age_months=AGE)["targets"].levels, want)
    with pytest.raises(ValueError, match="the DataFrame's columns are the frequencies 250, 500, 1000, 2000, "
                                         "4000, 8000 Hz, not 250, 500, 1000, 2000, 4000, 6000"):
        kelvra.fit_many(F, frame.rename(columns={6000: 8000})[[250, 500, 1000, 2000, 4000, 8000]], age_months=AGE)


def fit_of_the_example():
    return kelvra.Client(age_months=AGE, frequencies=F, thresholds=LEVELS).fit()


# Frequency arrays widened: ten times 8000 Hz is 80000, never 14464 (16 bits).
FREQUENCY_ARRAYS = [
    ("Report", lambda: fit_of_the_example().signal("average speech").targets.frequencies),
    ("ManyFit", lambda: kelvra.fit_many(F, [LEVELS], age_months=AGE).frequencies),
    ("the grid constant", lambda: kelvra.cpp.ALL_VALID_FREQUENCIES),
    ("a container", lambda: kelvra.cpp.DataContainer({8000: 40.0, 500: 30.0}, kelvra.cpp.DataContainer.HL).frequencies()),
]


@pytest.mark.parametrize("array", [c[1] for c in FREQUENCY_ARRAYS], ids=[c[0] for c in FREQUENCY_ARRAYS])
def test_frequencies_do_not_wrap_in_arithmetic(array):
    frequencies = array()
    assert int((frequencies * 10).max()) == 80000
    assert int(frequencies.sum()) == sum(int(f) for f in frequencies.tolist())


LONG_FIT = r"""
import sys
import numpy as np
import kelvra
F = [250, 500, 1000, 2000, 4000, 6000]
th = np.broadcast_to(np.array([30.0, 40, 50, 55, 60, 65]), (2_000_000, 6))
kelvra.fit_many(F, th[:1], age_months=600)   # the data loaded
print("fitting", flush=True)
kelvra.fit_many(F, th, age_months=600, threads=1, reports=["sii_aided"], dtype=np.float32)
print("finished", flush=True)
"""


def test_ctrl_c_stops_fit_many_promptly():
    # Two million clients on one thread take about a minute; Ctrl-C half a
    # second in must end the call (and the program) with KeyboardInterrupt
    # long before that.
    process = subprocess.Popen([sys.executable, "-c", LONG_FIT], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True)
    try:
        assert process.stdout.readline() == "fitting\n"
        time.sleep(0.5)
        process.send_signal(signal.SIGINT)
        sent = time.monotonic()
        out, err = process.communicate(timeout=30)
        took = time.monotonic() - sent
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    assert "finished" not in out
    assert process.returncode != 0 and "KeyboardInterrupt" in err, err
    assert took < 10, f"fit_many took {took:.1f} s to stop"


LOAD_DURING_FIT = r"""
import threading
import time
import numpy as np
import kelvra
F = [250, 500, 1000, 2000, 4000, 6000]
th = np.broadcast_to(np.array([30.0, 40, 50, 55, 60, 65]), (100_000, 6))
kelvra.fit_many(F, th[:1], age_months=600)
started = threading.Event()
def fit():
    started.set()
    kelvra.fit_many(F, th, age_months=600, threads=1, reports=["sii_aided"])
worker = threading.Thread(target=fit)
worker.start()
started.wait()
time.sleep(0.5)   # the fitting under way
kelvra.load_data()   # waits for the fitting's hold on the store, without the GIL
worker.join()
print("loaded")
"""


def test_loading_data_while_fit_many_runs_waits_for_it():
    # The fitting takes the GIL now and then (to see Ctrl-C) while it holds
    # the store; a load in another thread must not wait for the store with
    # the GIL held, or neither would ever go on.
    out = subprocess.run([sys.executable, "-c", LOAD_DURING_FIT], capture_output=True, text=True, timeout=60)
    assert out.returncode == 0 and out.stdout == "loaded\n", out.stderr


# Errors name the item at fault: the per_client entry, the frequency's
# position, the frame's own index label.
MESSAGES = [
    (lambda: kelvra.fit_many(F, [LEVELS] * 2, age_months=AGE, per_client=[{}, 5]),
     TypeError, "per_client[1]: expected a dict of Client keyword arguments, got int"),
    (lambda: kelvra.fit_many(F, [LEVELS] * 2, age_months=AGE, per_client=[{}, {"thresholds": LEVELS}]),
     TypeError, "per_client[1]: 'thresholds' comes from fit_many's own arguments"),
    (lambda: kelvra.fit_many([250, 500, 1000, 2000, 4000, 70000], [LEVELS], age_months=AGE),
     ValueError, "frequencies[5]: expected an integer from 1 to 65535, got 70000"),
    (lambda: kelvra.fit_many(F, [LEVELS] * 2, age_months=AGE, per_client=[{}, {"ucl": [100] * 5}]),
     ValueError, "client 1: ucl: 5 levels for 6 frequencies"),
    (lambda: kelvra.Client(age_months=AGE, frequencies=F, thresholds=[20, None, 45, 55, 65, 70]),
     TypeError, "thresholds[1]: expected a level in dB, got NoneType None"),
    (lambda: kelvra.Client(age_months=AGE, frequencies=F, thresholds=LEVELS, ucl=[100, 100, "95", 100, 100, 100]),
     TypeError, "ucl[2]: expected a level in dB, got str '95'"),
    (lambda: kelvra.fit_frame(pd.DataFrame({"age_months": [AGE, AGE], "hl_500": [30, 30], "hl_2000": [50, 50],
                                            "style": ["bte", "btx"]}, index=["p1", "p2"])),
     ValueError, "row 3 (index 'p2'), column style: unknown style \"btx\""),
]


@pytest.mark.parametrize("call,error,message", MESSAGES)
def test_errors_name_the_item_at_fault(call, error, message):
    with pytest.raises(error) as raised:
        call()
    assert message in str(raised.value)


def test_shared_levels_are_read_at_fit_many_frequencies():
    # A UCL list shared by every client is read at fit_many's frequencies, as a Client reads it.
    many = kelvra.fit_many(F, [LEVELS], age_months=AGE, ucl=[100] * 6, reports=["ucl_spl"])
    one = kelvra.Client(age_months=AGE, frequencies=F, thresholds=LEVELS, ucl=[100] * 6).fit()
    row = many["ucl_spl"].levels[0]
    got = {int(f): float(v) for f, v in zip(many.frequencies, row) if not math.isnan(v)}
    assert got == one.assessment["ucl_spl"].to_dict()
