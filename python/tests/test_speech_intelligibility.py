"""The SII of band levels of one's own: the standards working group's results,
and errors that name the argument."""

import math

import numpy as np
import pytest

import kelvra

SII = kelvra.speech_intelligibility_index
QUIET = [0.0] * 18

# (speech, noise, threshold, SII) from the working group's reference results.
VECTORS = [
    ([54.0] * 18, [40.0, 30.0, 20.0] + [0.0] * 15, QUIET, 0.8513748619),
    ([0.0] * 18, [-80.0] * 18, QUIET, 0.9247666667),
    ([80.0] * 18, [20.0] * 18, QUIET, 0.6891314875),
    ([40.0] * 18, None, QUIET, 0.9339307437),  # None: quiet
]


@pytest.mark.parametrize("speech,noise,threshold,want", VECTORS)
def test_published_results(speech, noise, threshold, want):
    assert SII(np.array(speech), threshold, noise) == pytest.approx(want, abs=1e-6)


def test_the_bands():
    assert kelvra.SII_BAND_FREQUENCIES[0] == 160 and kelvra.SII_BAND_FREQUENCIES[-1] == 8000
    assert len(kelvra.SII_BAND_FREQUENCIES) == 18


@pytest.mark.parametrize("args,message", [
    (([40.0] * 17, QUIET), "speech: expected 18 levels"),
    (([40.0] * 18, QUIET[:3]), "threshold: expected 18 levels"),
    (([40.0] * 18, QUIET, [[0.0] * 18]), "noise: expected 18 levels"),
    (([40.0] * 3 + [math.nan] + [40.0] * 14, QUIET), "speech: the level of the band at 315 Hz is not a number"),
])
def test_bad_levels_are_named(args, message):
    with pytest.raises(ValueError, match=message):
        SII(*args)
