"""Thresholds from FHIR documents: both shapes, an error naming the entry, and
a fitting from the record equal to the same thresholds typed in."""

import json
import pathlib

import numpy as np
import pytest

import kelvra

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples" / "fhir"


def test_both_shapes_read_per_ear():
    panel = kelvra.read_fhir(EXAMPLES / "panel-audiogram.json")
    assert panel.left == {500: 20, 1000: 25, 2000: 40, 3000: 50, 4000: 55, 6000: 60, 8000: 65}
    assert panel.right == {500: 15, 1000: 20, 2000: 35, 4000: 50, 6000: 55, 8000: 60}
    bundle = kelvra.read_fhir(str(EXAMPLES / "bundle-audiogram.json"))
    assert bundle.left == {500: 30, 1000: 35, 2000: 45, 4000: 60}
    assert bundle.right == {500: 25, 1000: 30, 2000: 50, 4000: 65, 8000: 70}


def test_errors_name_the_file_and_entry(tmp_path):
    doc = json.loads((EXAMPLES / "panel-audiogram.json").read_text())
    doc["component"][3]["valueQuantity"]["code"] = "Hz"
    bad = tmp_path / "hz.json"
    bad.write_text(json.dumps(doc))
    with pytest.raises(ValueError, match=r"hz\.json: /component/3/valueQuantity/code: unit Hz is not dB"):
        kelvra.read_fhir(bad)
    panel = kelvra.read_fhir(EXAMPLES / "panel-audiogram.json")
    with pytest.raises(ValueError, match="both ears"):
        panel.client(age_months=720)
    with pytest.raises(ValueError, match="give them once"):
        panel.client("left", age_months=720, thresholds={500: 30})
    # The record's dB HL are never read as nHL or ear-canal SPL.
    for keywords, message in ((dict(transducer="abr-foamtip"), "abr-foamtip thresholds are in nHL, eHL or SPL, not HL"),
                              (dict(transducer="ear-canal-spl"), "ear-canal-spl thresholds are in SPL, not HL"),
                              (dict(unit="SPL"), "the record's thresholds are in dB HL, not SPL")):
        with pytest.raises(ValueError, match=message):
            panel.client("left", age_months=720, **keywords).fit()


def test_client_from_the_record_fits_as_typed_thresholds():
    panel = kelvra.read_fhir(EXAMPLES / "panel-audiogram.json")
    from_record = panel.client("right", age_months=720, channels=4).fit()
    typed = kelvra.Client(age_months=720, channels=4, frequencies=[500, 1000, 2000, 4000, 6000, 8000],
                          thresholds=[15, 20, 35, 50, 55, 60]).fit()
    for name in ("soft speech", "average speech", "loud speech"):
        a, b = from_record.signal(name).targets, typed.signal(name).targets
        np.testing.assert_array_equal(a.frequencies, b.frequencies)
        np.testing.assert_array_equal(a.levels, b.levels)


def test_session_from_the_record_fits_both_ears_as_typed():
    panel = kelvra.read_fhir(EXAMPLES / "panel-audiogram.json")
    fit = panel.session(age_months=720, left={"style": "ite"}).fit()
    typed_left = kelvra.Client(age_months=720, style="ite", binaural=True, thresholds=panel.left).fit()
    typed_right = kelvra.Client(age_months=720, binaural=True,
                                thresholds={500: 15, 1000: 20, 2000: 35, 4000: 50, 6000: 55, 8000: 60}).fit()
    for got, want in ((fit.left, typed_left), (fit.right, typed_right)):
        a, b = got.signal("average speech").targets, want.signal("average speech").targets
        np.testing.assert_array_equal(a.levels, b.levels)
