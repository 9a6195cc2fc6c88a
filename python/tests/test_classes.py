"""The C++ classes from Python: containers, signals, vents, channels and a
prescription through Kelvra that equals the Pythonic layer's."""

import copy
import re

import numpy as np
import pytest

import kelvra
from conftest import SOURCE_DIR
from kelvra.cpp import DataContainer, Kelvra


def test_containers_hold_levels_in_frequency_order():
    d = DataContainer({2000: 50.0, 500: 30.0}, DataContainer.HL)
    d.insert(1000, 40)
    d.insert(kelvra.cpp.element(4000, 60.5))
    assert d.frequencies().tolist() == [500, 1000, 2000, 4000] and d.frequencies().dtype == np.int64
    assert d.levels().tolist() == [30, 40, 50, 60.5]
    assert [tuple(e) for e in d] == [(500, 30), (1000, 40), (2000, 50), (4000, 60.5)]
    assert d[1] == kelvra.cpp.element(1000, 40) and len(d) == d.size() == 4
    assert 2000 in d and d.has_level(2000) and not d.has_level(3000)
    assert d.level(2000) == 50 and d.level(100) == kelvra.cpp.CONTAINER_NO_LEVEL
    lower, upper = d.get_surrounding_elements(2000)
    assert (tuple(lower), tuple(upper)) == ((1000, 40), (4000, 60.5))
    assert d.unit == d.get_unit() == DataContainer.HL
    c = d.copy()
    d.erase(500)
    assert type(c) is DataContainer and len(c) == 4 and len(d) == 3
    c.assign(DataContainer({250: 1.0}, DataContainer.SF))
    assert c.to_dict() == {250: 1.0} and c.get_unit() == DataContainer.SF
    deep = copy.deepcopy(d)
    d.clear()
    assert d.empty() and len(deep) == 3
    assert DataContainer(65.0, DataContainer.reSPL).overall_level() == 65.0
    assert DataContainer(np.array([[500, 1.5], [250, 2.5]]), 2).to_dict() == {250: 2.5, 500: 1.5}
    assert kelvra.cpp.Container.interpolate(1000, kelvra.cpp.element(500, 0), kelvra.cpp.element(2000, 20)) == pytest.approx(10)


def test_frequency_tables_and_version():
    assert len(kelvra.cpp.ALL_VALID_FREQUENCIES) == kelvra.cpp.NUMBER_OF_ALL_VALID_FREQUENCIES == 21
    assert len(kelvra.cpp.AUDIOMETRIC_FREQUENCIES) == kelvra.cpp.NUMBER_OF_AUDIOMETRIC_FREQUENCIES
    assert np.all(np.diff(kelvra.cpp.ONE_THIRD_OCTAVE_FREQUENCIES.astype(int)) > 0)
    # The API level is fixed; the package version is the project's, whatever its value.
    assert Kelvra.get_tarvik_version() == 20060608
    project = re.search(r"project\(Kelvra VERSION ([0-9.]+)", (SOURCE_DIR / "CMakeLists.txt").read_text())
    assert kelvra.__version__ == project.group(1)


def test_signals_vents_and_channels():
    s = kelvra.cpp.Input_Signal(600, kelvra.cpp.Raised, kelvra.cpp.SPEECH)
    assert s.get_type() == kelvra.cpp.SPEECH and s.get_unit() == DataContainer.SF and len(s) > 0
    assert kelvra.cpp.Input_Signal(600, 65.0, kelvra.cpp.SPEECH).overall_level() == pytest.approx(65.0)
    out = DataContainer()
    s.real_ear_level(out)
    assert len(out) > 0 and out.level(1000) == pytest.approx(s.real_ear_level(1000))
    assert type(s.copy()) is kelvra.cpp.Input_Signal
    tone = kelvra.cpp.Input_Signal({500: 70, 1000: 70}, kelvra.cpp.PURETONE)
    assert tone.get_type() == kelvra.cpp.PURETONE and tone.soundfield_level(500) == 70

    v = kelvra.cpp.Venting_Correction(kelvra.cpp.Venting_Correction.VENT_2MM)
    assert v.get_vent_size() == kelvra.cpp.Venting_Correction.VENT_2MM and len(v) > 0
    custom = kelvra.cpp.Venting_Correction({500: -4.0}, kelvra.cpp.Venting_Correction.VENT_CUSTOM)
    assert custom.to_dict() == {500: -4.0}

    ch = kelvra.cpp.Channel_Array(4)
    assert len(ch) == 4 and ch[4] == 8000 and ch.cutoffs().tolist()[-1] == 8000
    assert ch.get_channel(100) == 1
    ch.add_cutoff_frequency(1000)
    assert 1000 in ch.cutoffs().tolist() and len(ch) == 5


def test_kelvra_prescription_equals_the_client_fit():
    f = [250, 500, 1000, 2000, 4000]
    t = [20, 30, 45, 55, 65]
    k = Kelvra(720)
    k.define_assessment(kelvra.cpp.TRANSDUCER_INSERT_FOAMTIP, DataContainer(dict(zip(f, t)), DataContainer.HL))
    threshold = DataContainer()
    k.report_assessment_data(threshold, None)  # None is skipped, as a null container in C++
    targets, bolt = DataContainer(), DataContainer()
    k.report_Kelvra_targets(targets, kelvra.cpp.Input_Signal(720, kelvra.cpp.Conversation, kelvra.cpp.SPEECH),
                            kelvra.cpp.FORMAT_COUPLER_GAIN, kelvra.cpp.STYLE_ITE, kelvra.cpp.PROGRAM_STANDARD,
                            kelvra.cpp.CLIENT_ADULT, kelvra.cpp.BINAURAL, kelvra.cpp.CIRCUIT_COMPRESSION,
                            channels=kelvra.cpp.Channel_Array(4),
                            venting=kelvra.cpp.Venting_Correction(kelvra.cpp.Venting_Correction.VENT_1MM))
    k.report_bolt(bolt)

    fit = kelvra.Client(age_months=720, frequencies=f, thresholds=t, style="ite", binaural=True,
                        format="coupler-gain", channels=4, vent="1mm", signals="average").fit()
    assert threshold.levels().tolist() == fit.assessment["threshold"].levels.tolist()
    want = fit.signals[0]
    assert targets.frequencies().tolist() == want.targets.frequencies.tolist()
    assert targets.levels().tolist() == want.targets.levels.tolist()
    assert bolt.levels().tolist() == want["bolt"].levels.tolist()
