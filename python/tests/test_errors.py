"""Bad input raises a Python exception naming the problem; library errors
arrive as Exception.io with their code and message."""

import math
import pickle
import pathlib

import numpy as np
import pytest

import kelvra
from kelvra.cpp import DataContainer

io = kelvra.cpp.Exception.io
F = [500, 1000, 2000]
GOOD = dict(age_months=600, frequencies=F, thresholds=[30, 40, 50])

CLIENT_CASES = [
    (dict(thresholds=[math.nan, math.nan, math.nan]), ValueError, "thresholds: expected at least one level"),
    (dict(thresholds=[30, math.inf, 50]), ValueError, "infinite"),
    (dict(thresholds=np.zeros((3, 3)), frequencies=None), ValueError, r"expected an \(N, 2\) array"),
    (dict(thresholds=[30, 40]), ValueError, "2 levels for 3 frequencies"),
    (dict(thresholds=[(500, 30, 1)], frequencies=None), ValueError, "pair, got 3 values"),
    (dict(thresholds="30 dB", frequencies=None), TypeError, "thresholds: expected levels"),
    (dict(thresholds=[(500, 30), (500.0, 40)], frequencies=None), ValueError, "500 Hz is given twice"),
    (dict(thresholds={500: 300}, frequencies=None), ValueError, "from -200 to 200"),
    (dict(thresholds={500.5: 30}, frequencies=None), ValueError, "integer from 0 to 65535"),
    (dict(thresholds={}, frequencies=None), ValueError, "at least one level"),
    (dict(frequencies=[500, 500, 2000]), ValueError, "frequencies: a frequency is given twice"),
    (dict(style="btx"), ValueError, "unknown style 'btx' \\(expected \"bte\", \"itc\""),
    (dict(style=0), TypeError, "style: expected a style word"),
    (dict(format="gain"), ValueError, "unknown format 'gain'"),
    (dict(transducer="bone"), ValueError, "unknown transducer"),
    (dict(signals=["whisper"]), ValueError, "signals\\[0\\]: unknown vocal effort 'whisper'"),
    (dict(signals=[{"type": "speech"}]), ValueError, "exactly one of 'effort' or 'level'"),
    (dict(transforms=[{"type": "recd"}]), ValueError, "transforms\\[0\\].values: missing"),
    (dict(age_months=-1), ValueError, "age_months: expected an integer from 1 to 65535, got -1"),
    (dict(age_months=0), ValueError, "age_months: expected an integer from 1 to 65535, got 0"),
    (dict(age_months=12.5), ValueError, "age_months"),
    (dict(channels=18), ValueError, "channels: expected an integer from 1 to 17"),
    (dict(channels=[2000, 1000]), ValueError, "must ascend"),
    (dict(vent="custom"), ValueError, "takes its correction levels"),
    (dict(vent=("1mm", {500: 3})), ValueError, "only custom and open vents take levels"),
    (dict(abr_correction={500: 10}), ValueError, "only ABR transducers"),
    (dict(binaural="yes"), TypeError, "binaural"),
    (dict(colour="red"), TypeError, "unexpected keyword argument 'colour'"),
]


@pytest.mark.parametrize("change,error,message", CLIENT_CASES)
def test_bad_client_options(change, error, message):
    with pytest.raises(error, match=message):
        kelvra.Client(**{**GOOD, **change})


# Clients the library prescribes nothing for: fit() raises with the reason
# kelvra-fit gives, never returns a fit without targets.
NO_TARGET_CASES = [
    (dict(frequencies=[1000], thresholds=[40]), "thresholds: no targets: fewer than two thresholds"),
    (dict(frequencies=[100, 10000], thresholds=[40, 50]), "fewer than two thresholds"),
    (dict(ucl=[20, 30, 40]), "no targets: UCL below threshold at every frequency"),
]


@pytest.mark.parametrize("change,message", NO_TARGET_CASES)
def test_a_client_without_targets_is_an_error(change, message):
    client = kelvra.Client(**{**GOOD, **change})
    with pytest.raises(ValueError, match=message):
        client.fit()


MANY_CASES = [
    (dict(thresholds=[30, 40, 50]), ValueError, r"expected an \(n, 3\) array .* got shape \(3,\)"),
    (dict(thresholds=np.empty((0, 3))), ValueError, "no audiograms"),
    (dict(thresholds=[[30, 40, 50], [30, -np.inf, 50]]), ValueError, "client 1, 1000 Hz: the level is infinite"),
    (dict(per_client=[{}]), ValueError, "expected a sequence of 2 dicts"),
    (dict(per_client=[{}, {"style": "big"}]), ValueError, "client 1: style: unknown style 'big'"),
    (dict(per_client=[{}, {"signals": "soft"}]), TypeError, "'signals' are shared"),
    (dict(threads=0), ValueError, "threads: expected an integer from 1"),
    (dict(id="x"), TypeError, "per_client ids"),
    (dict(style="big"), ValueError, "unknown style 'big'"),
]


@pytest.mark.parametrize("change,error,message", MANY_CASES)
def test_bad_fit_many_arguments(change, error, message):
    args = {"thresholds": [[30, 40, 50], [35, 45, 55]], "age_months": 600, **change}
    with pytest.raises(error, match=message):
        kelvra.fit_many(F, **args)


def assessed():
    k = kelvra.cpp.Kelvra(600)
    k.define_assessment(kelvra.cpp.TRANSDUCER_HEADPHONE, DataContainer({500: 40, 2000: 60}, DataContainer.HL))
    return k


def targets(k, **change):
    args = dict(targets=DataContainer(), signal=kelvra.cpp.Input_Signal(600, kelvra.cpp.Conversation, kelvra.cpp.SPEECH),
                format=kelvra.cpp.FORMAT_REAL_EAR_SPL, style=kelvra.cpp.STYLE_BTE, program=kelvra.cpp.PROGRAM_STANDARD,
                client=kelvra.cpp.CLIENT_ADULT, binaural=kelvra.cpp.MONAURAL, circuit=kelvra.cpp.CIRCUIT_COMPRESSION)
    args.update(change)
    k.report_Kelvra_targets(**args)


LIBRARY_CASES = [
    (lambda: kelvra.cpp.Kelvra(1).define_assessment(kelvra.cpp.Transducer_Type(42), DataContainer({500: 30}, 1)),
     io.INVALID_TRANSDUCER_STYLE),
    (lambda: kelvra.cpp.Kelvra(1).define_assessment(99, DataContainer({500: 30}, 1)), io.INVALID_TRANSDUCER_STYLE),
    (lambda: targets(assessed(), format=17), io.INVALID_OUTPUT_FORMAT),
    (lambda: targets(assessed(), style=-1), io.INVALID_HEARING_AID_STYLE),
    (lambda: targets(assessed(), circuit=5), io.INVALID_CIRCUIT),
    (lambda: kelvra.cpp.Container()[0], io.MISSING_USER_DATA),
    (lambda: DataContainer({500: 1}, 1)[-1], io.MISSING_USER_DATA),
    (lambda: kelvra.cpp.Channel_Array(4)[5], io.CHANNEL_ARRAY_BOUND_LIMITS),
]


@pytest.mark.parametrize("call,code", LIBRARY_CASES)
def test_library_errors_are_io_exceptions(call, code):
    with pytest.raises(io) as caught:
        call()
    e = caught.value
    assert e.code == code and isinstance(e.code, io.Codes)
    assert str(e) == e.message == io(code).message != ""
    assert isinstance(e, ValueError)


def test_io_exception_class():
    e = io(io.INVALID_UNIT, "HL expected")
    assert (e.code, e.message) == (io.INVALID_UNIT, "Invalid Unit specified: HL expected")
    assert io("just text").code == io.UNSPECIFIED and str(io("just text")) == "just text"
    copy = pickle.loads(pickle.dumps(e))
    assert type(copy) is io and (copy.code, copy.message) == (e.code, e.message)
    with pytest.raises(kelvra.cpp.IoError):
        raise e
    assert kelvra.cpp.Exception.Internal(kelvra.cpp.Exception.Internal.ENVIRONMENT_VARIABLE_NOT_SET).message == \
        '"TARVIK" environment variable not set.'


def nan_element():
    e = kelvra.cpp.element(500, 1.0)
    e.level = math.nan
    return e


CLASS_CASES = [
    (lambda: DataContainer({500: math.nan}, DataContainer.HL), ValueError, "level at 500 Hz is NaN"),
    (lambda: DataContainer([(500,)], DataContainer.HL), ValueError, "pair, got 1 values"),
    (lambda: DataContainer(np.zeros((2, 3)), DataContainer.HL), ValueError, r"\(N, 2\)"),
    (lambda: DataContainer({70000: 1}, DataContainer.HL), ValueError, "integer from 0 to 65535"),
    (lambda: DataContainer({"500": 1}, DataContainer.HL), TypeError, "frequency"),
    (lambda: DataContainer(math.inf, DataContainer.HL), ValueError, "overall level is infinite"),
    (lambda: DataContainer().insert(500, math.nan), ValueError, "NaN"),
    (lambda: DataContainer([nan_element()], DataContainer.HL), ValueError, "level at 500 Hz is NaN"),
    (lambda: kelvra.cpp.Input_Signal(70000, 60.0, kelvra.cpp.SPEECH), TypeError, "incompatible"),
    (lambda: kelvra.cpp.Input_Signal(600, math.nan, kelvra.cpp.SPEECH), ValueError, "NaN"),
    (lambda: kelvra.cpp.Kelvra(-1), TypeError, "incompatible"),
    (lambda: kelvra.cpp.Kelvra(1).report_ucl("out"), TypeError, "incompatible"),
]


@pytest.mark.parametrize("call,error,message", CLASS_CASES)
def test_bad_arguments_to_the_classes(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_a_bad_data_folder_keeps_the_loaded_data(tmp_path):
    with pytest.raises(FileNotFoundError, match="no data file"):
        kelvra.load_data(tmp_path)
    (tmp_path / "kelvra.dat").write_bytes(b"not a data file" * 10)
    with pytest.raises(ValueError, match="cannot be used: .*kelvra.dat: no record found"):
        kelvra.load_data(tmp_path)
    assert kelvra.Client(**GOOD).fit().signals[0].targets.levels.size > 0


def test_a_damaged_data_file_is_refused_and_the_loaded_data_stays(tmp_path):
    shipped = (pathlib.Path(kelvra.default_data_folder()) / "kelvra.dat").read_bytes()
    # The first third deciphers to the records stored first, which no longer
    # match the digest record the file starts with.
    (tmp_path / "kelvra.dat").write_bytes(shipped[: len(shipped) // 3])
    with pytest.raises(ValueError, match="digest #crc does not match the records"):
        kelvra.load_data(tmp_path)
    assert kelvra.Client(**GOOD).fit().signals[0].targets.levels.size > 0
