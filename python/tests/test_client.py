"""The Pythonic layer: Client options as words, and results equal kelvra-fit's."""

import numpy as np
import pytest

import kelvra
from conftest import EXAMPLES, client_from_file, kelvra_fit_json


def assert_report_equals(report, expected):
    assert report.unit == expected["unit"], report.name
    assert report.frequencies.tolist() == [e["frequency"] for e in expected["levels"]], report.name
    assert report.levels.tolist() == [e["level"] for e in expected["levels"]], report.name


@pytest.mark.parametrize("path", EXAMPLES, ids=lambda p: p.stem)
def test_examples_equal_kelvra_fit(path):
    assert_fit_equals(client_from_file(path).fit(), kelvra_fit_json(path))


def assert_fit_equals(fit, expected):
    """A Fit holds every report and value of kelvra-fit's JSON document."""
    assert (fit.id, fit.format) == (expected["id"], expected["format"])
    assert sorted(fit.assessment) == sorted(expected["assessment"])
    for name, report in fit.assessment.items():
        assert_report_equals(report, expected["assessment"][name])
    assert [s.label for s in fit.signals] == [s["signal"] for s in expected["signals"]]
    for signal, want in zip(fit.signals, expected["signals"]):
        assert sorted(signal.reports) == sorted(want["reports"])
        for name, report in signal.reports.items():
            assert_report_equals(report, want["reports"][name])
        values = {k: v for k, v in want.items() if k not in ("signal", "reports")}
        assert sorted(signal.values) == sorted(values)
        for name, v in signal.values.items():
            expected_value = values[name]
            if isinstance(expected_value, dict):
                assert (v.value, v.frequency) == (expected_value["level"], expected_value["frequency"])
            else:
                assert (v.value, v.frequency) == (expected_value, 0)
    assert len(fit.signal(fit.signals[0].label).targets) > 0


def test_measured_responses_give_deviation_and_sii():
    base = dict(age_months=720, frequencies=[250, 500, 1000, 2000, 4000], thresholds=[30, 35, 45, 55, 65],
                transducer="headphone", binaural=True, format="real-ear-insertion-gain")
    targets = kelvra.Client(**base).fit().signal("average speech").targets
    measured = {f: targets.level(f) + d for f, d in [(500, 2.0), (1000, -1.0), (2000, -7.0), (4000, 3.0)]}
    fit = kelvra.Client(**base, measured={"average speech": measured}).fit()
    deviation = fit.deviation("average speech")
    assert deviation.frequencies.tolist() == [500, 1000, 2000, 4000]
    np.testing.assert_allclose(deviation.levels, [2.0, -1.0, -7.0, 3.0], atol=1e-9)
    s = fit.signal("average speech")
    assert s.values["deviation_largest"].frequency == 2000
    assert s.values["deviation_within_5db"].value == 3
    assert np.isclose(s.values["deviation_rms"].value, np.sqrt((4 + 1 + 49 + 9) / 4))
    # 7 dB short at 2000 Hz costs audibility; the rating with the prescribed gain stays.
    assert 0 < s.sii_unaided < s.sii_measured < s.sii_aided <= 1
    with pytest.raises(KeyError, match="no measured response"):
        fit.deviation("soft speech")
    assert np.isnan(fit.signal("soft speech").sii_measured)
    with pytest.raises(ValueError, match=r"/measured/shouted speech: no signal named"):
        kelvra.Client(**base, measured={"shouted speech": measured}).fit()
    with pytest.raises(ValueError, match=r"/measured/average speech/0/frequency: no target at 3500 Hz"):
        kelvra.Client(**base, measured={"average speech": {3500: 10}}).fit()
    with pytest.raises(TypeError, match="measured: expected a dict"):
        kelvra.Client(**base, measured=[(1000, 3)])


def test_level_forms_give_the_same_client():
    f = [500, 1000, 2000, 4000]
    t = [30, 40, 55, 65]
    forms = [
        dict(frequencies=f, thresholds=t),
        dict(thresholds=dict(zip(f, t))),
        dict(thresholds=list(zip(f, t))),
        dict(thresholds=np.column_stack([f, t])),
        dict(thresholds=[{"frequency": a, "level": b} for a, b in zip(f, t)]),
        dict(thresholds=[kelvra.cpp.element(a, b) for a, b in zip(f, t)]),
    ]
    records = [kelvra.Client(age_months=600, **form).record for form in forms]
    for r in records:
        assert r.thresholds.tolist() == [[a, b] for a, b in zip(f, t)]


def test_words_and_defaults_reach_the_record():
    c = kelvra.Client(age_months=100, thresholds={1000: 50}, transducer="abr-earmold", style="cic-deep",
                      circuit="linear", vent=("custom", {500: -3, 1000: -1}), program="speech-weighted",
                      format="coupler-gain", channels=[500, 2000, 8000], binaural=True,
                      signals=["soft", 65, {"type": "pure-tone", "level": 70, "label": "tones"}],
                      compression_threshold=45, expansion_threshold={1000: 30})
    r = c.record
    assert (r.transducer, r.unit, r.client_type) == (3, 4, 0)  # nHL and child by default
    assert (r.style, r.circuit, r.vent, r.program, r.format, r.binaural) == (4, 0, 4, 1, 3, True)
    assert r.cutoffs == [500, 2000, 8000] and r.channel_count is None
    assert r.vent_levels.tolist() == [[500, -3], [1000, -1]]
    assert r.signals == [(0, 52, 52.0, "soft speech"), (1, 60, 65.0, "speech 65 dB"), (2, 60, 70.0, "tones")]
    assert r.compression_override == 45.0
    assert r.expansion_override.tolist() == [[1000, 30]]
    assert kelvra.Client(age_months=216, thresholds={1000: 50}).record.client_type == 1
    assert kelvra.Client(age_months=1, thresholds={1000: 50}, transducer="ear-canal-spl").record.unit == 2
    assert "compression" in kelvra.words("circuit")


def test_fit_with_changes_and_results():
    c = kelvra.Client(age_months=720, frequencies=[500, 1000, 2000, 4000], thresholds=[30, 40, 50, 60])
    spl = c.fit()
    gain = c.fit(format="real-ear-insertion-gain")
    assert gain.format == "real-ear-insertion-gain" and c.options["format"] == "real-ear-spl"
    assert gain.signals[0].targets.unit == "dB" and spl.signals[0].targets.unit == "dB SPL"
    assert not np.array_equal(gain.signals[1].targets.levels, spl.signals[1].targets.levels)
    assert c.replace(id="x").fit().id == "x"
    t = spl.signal("average speech").targets
    assert t.level(1000) == t.to_dict()[1000] and np.isnan(t.level(1001))
    with pytest.raises(ValueError):
        t.levels[0] = 1.0  # results are read-only
    with pytest.raises(KeyError, match="average speech"):
        spl.signal("whisper")


@pytest.mark.parametrize("options, warning, refused", [
    (dict(ucl={250: 100, 1000: 35, 4000: 110}), "ucl: at or below the threshold at 1000 Hz", None),
    (dict(ucl={1000: 100, 4000: 110}, bone_conduction={1000: 20}), "bone_conduction: plays no part", None),
    (dict(thresholds={250: 30, 1000: -200, 4000: 60}), None, "thresholds: a threshold is from -10 to 120 dB"),
    (dict(compression_threshold={1000: 50}), None, "compression_threshold: a list of compression thresholds"),
    (dict(transforms=[{"type": "redd", "values": {500: 9, 2000: 11}}]), None, "transforms[0]: a REDD"),
])
def test_unusual_input_warns_and_implausible_input_is_refused(options, warning, refused):
    base = dict(age_months=600, thresholds={250: 30, 1000: 40, 4000: 60})
    client = kelvra.Client(**{**base, **options})
    if refused is not None:
        with pytest.raises(ValueError, match=refused.replace("[", r"\[").replace("]", r"\]")):
            client.fit()
        return
    with pytest.warns(UserWarning, match=warning):
        client.fit()
