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
    expected = kelvra_fit_json(path)
    fit = client_from_file(path).fit()
    assert (fit.id, fit.format) == (expected["id"], expected["format"])
    assert sorted(fit.assessment) == sorted(expected["assessment"])
    for name, report in fit.assessment.items():
        assert_report_equals(report, expected["assessment"][name])
    assert [s.label for s in fit.signals] == [s["signal"] for s in expected["signals"]]
    for signal, want in zip(fit.signals, expected["signals"]):
        assert sorted(signal.reports) == sorted(want["reports"])
        for name, report in signal.reports.items():
            assert_report_equals(report, want["reports"][name])
    assert len(fit.signal(fit.signals[0].label).targets) > 0


def test_level_forms_give_the_same_client():
    f = [500, 1000, 2000, 4000]
    t = [30, 40, 55, 65]
    forms = [
        dict(frequencies=f, thresholds=t),
        dict(thresholds=dict(zip(f, t))),
        dict(thresholds=list(zip(f, t))),
        dict(thresholds=np.column_stack([f, t])),
        dict(thresholds=[{"frequency": a, "level": b} for a, b in zip(f, t)]),
        dict(thresholds=[kelvra.element(a, b) for a, b in zip(f, t)]),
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
