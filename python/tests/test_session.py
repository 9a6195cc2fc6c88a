"""Both ears: kelvra.Session fits each ear as kelvra-fit fits a session file,
its frame is kelvra-fit's CSV, and fit_frame reads the batch's ear column."""

import io
import re

import pytest

import kelvra
from conftest import SESSION_EXAMPLES, SOURCE_DIR, batch_table, kelvra_fit, kelvra_fit_json, session_from_file
from test_client import assert_fit_equals

pd = pytest.importorskip("pandas", reason="pandas is not installed (Debian: python3-pandas)")

BASE = dict(age_months=720, frequencies=[500, 1000, 2000, 4000], transducer="headphone")


@pytest.mark.parametrize("path", SESSION_EXAMPLES, ids=lambda p: p.stem)
def test_session_examples_equal_kelvra_fit(path, tmp_path):
    expected = kelvra_fit_json(path)
    fit = session_from_file(path).fit()
    assert (fit.id, fit.binaural) == (expected["id"], expected["binaural"])
    assert list(fit.ears) == [ear for ear in ("right", "left") if ear in expected["ears"]]
    session = session_from_file(path)
    for ear, ear_fit in fit.ears.items():
        assert_fit_equals(ear_fit, expected["ears"][ear])
        # The ear's Client fitted alone with the session's id and binaural decision.
        alone = session.ears[ear].fit(id=expected["id"], binaural=expected["binaural"])
        assert_fit_equals(alone, expected["ears"][ear])
    out = tmp_path / "fit.csv"
    out.write_text(kelvra_fit("--format", "csv", path).stdout)
    pd.testing.assert_frame_equal(fit.to_frame(signal_column=False), batch_table(out))


def test_binaural_is_the_sessions_decision():
    right = kelvra.Client(**BASE, thresholds=[40, 50, 60, 70])
    left = kelvra.Client(**BASE, thresholds=[30, 40, 50, 60], style="itc")
    both = kelvra.Session(right=right, left=left).fit()
    assert both.binaural and both.right.client.options["binaural"]
    # Each ear is the one-ear fit of that ear with the session's decision.
    alone = left.fit(binaural=True).signal("average speech").targets
    assert both.left.signal("average speech").targets.levels.tolist() == alone.levels.tolist()
    assert not kelvra.Session(left=left).fit().binaural
    assert not kelvra.Session(right=right, left=left, binaural=False).binaural
    monaural = kelvra.Session(right=right, left=left, binaural=False).fit()
    assert (monaural.left.signal("average speech").targets.levels.tolist()
            == left.fit().signal("average speech").targets.levels.tolist())
    # The same keywords on Client make the session.
    same = kelvra.Client(right=right, left=left, id="s1")
    assert isinstance(same, kelvra.Session) and same.id == "s1" and same.binaural
    frame = same.fit().to_frame()
    assert list(frame.columns[:3]) == ["client", "ear", "signal"]
    assert frame.ear.unique().tolist() == ["right", "left"]


def test_a_session_without_id_is_named_from_both_ears():
    right = kelvra.Client(**BASE, thresholds=[40, 50, 60, 70])
    left = kelvra.Client(**BASE, thresholds=[30, 40, 50, 60], style="itc")
    fit = kelvra.Session(right=right, left=left).fit()
    assert re.fullmatch(r"client-[0-9a-f]{8}", fit.id)
    assert fit.right.id == fit.left.id == fit.id and set(fit.to_frame().client) == {fit.id}
    # The same ears name it alike (whatever their hearing aids); other or swapped ears do not.
    assert kelvra.Session(right=right.replace(style="ite"), left=left).fit().id == fit.id
    assert fit.id not in {kelvra.Session(right=left, left=right).id, right.fit().id, left.fit().id}
    # One ear: the name that ear's Client has alone.
    assert kelvra.Session(left=left).fit().id == left.fit().id
    assert kelvra.Session(right=right, left=left, id="s1").fit().left.id == "s1"


def test_unusual_input_of_an_ear_is_warned_with_the_ear():
    right = kelvra.Client(**BASE, thresholds=[40, 50, 60, 70], ucl=[100, 45, 105, 110], id="s1")
    left = kelvra.Client(**BASE, thresholds=[30, 40, 50, 60], id="s1")
    with pytest.warns(UserWarning) as alone:
        right.fit(binaural=True)
    with pytest.warns(UserWarning) as session:
        kelvra.Session(right=right, left=left).fit()
    texts = [str(w.message) for w in alone]
    assert texts and all(t.startswith("s1: ucl: at or below") or t.startswith("s1: targets:") for t in texts)
    assert [str(w.message) for w in session] == [t.replace("s1: ", "s1: right ear: ", 1) for t in texts]


@pytest.mark.parametrize("make,error,message", [
    (lambda r, l: kelvra.Session(), ValueError, "at least one ear"),
    (lambda r, l: kelvra.Session(right=r, left=l.replace(format="coupler-gain")), ValueError,
     r"share format \(real-ear-spl and coupler-gain\)"),
    (lambda r, l: kelvra.Session(right=r, left=l.replace(age_months=600)), ValueError, r"share age_months \(720 and 600\)"),
    (lambda r, l: kelvra.Session(left=l.replace(binaural=True)), ValueError, "the decision is the session's"),
    (lambda r, l: kelvra.Session(right=r.replace(id="a"), left=l.replace(id="b")), ValueError, "different ids"),
    (lambda r, l: kelvra.Session(right={"age_months": 720}), TypeError, "right: expected a kelvra.Client"),
    (lambda r, l: kelvra.Client(left=l, style="ite"), TypeError, "give style to each ear's Client"),
    (lambda r, l: kelvra.Session(left=l.replace(measured={"shouted speech": {500: 10}})).fit(), ValueError,
     "/ears/left/measured/shouted speech: no signal named"),
])
def test_sessions_that_cannot_be_fitted_say_why(make, error, message):
    right = kelvra.Client(**BASE, thresholds=[40, 50, 60, 70])
    left = kelvra.Client(**BASE, thresholds=[30, 40, 50, 60])
    with pytest.raises(error, match=message):
        make(right, left)


def test_fit_frame_reads_the_ear_column_as_the_batch(tmp_path):
    rows = ("id,ear,age_months,transducer,hl_500,hl_1000,hl_2000,hl_4000,style,binaural\n"
            "S1,right,720,headphone,40,50,60,70,bte,\n"
            "S1,left,720,headphone,30,40,50,60,itc,\n"
            "S2,left,600,headphone,45,50,55,60,bte,\n"
            "P3,,600,headphone,45,50,55,60,bte,yes\n"
            "S1,left,720,headphone,30,40,50,60,itc,\n")
    (tmp_path / "in.csv").write_text(rows)
    kelvra_fit("batch", tmp_path / "in.csv", "-o", tmp_path / "out.csv", "--on-error", "skip")
    frame = pd.read_csv(tmp_path / "in.csv", dtype=str, keep_default_na=False)
    tidy, skipped = kelvra.fit_frame(frame, signal_column=False, on_error="skip")
    pd.testing.assert_frame_equal(tidy, batch_table(tmp_path / "out.csv"))
    assert skipped.row.tolist() == [6]
    assert skipped.reason.tolist() == ["row 6: id S1 was a session at rows 2-3; the rows of one session follow each other"]
    with pytest.raises(ValueError, match="row 6: id S1 was a session"):
        kelvra.fit_frame(frame)
    # The example batch of sessions, every report.
    example = SOURCE_DIR / "examples" / "session-batch.csv"
    kelvra_fit("batch", "--all", example, "-o", tmp_path / "all.csv")
    frame = pd.read_csv(example, dtype=str, keep_default_na=False)
    pd.testing.assert_frame_equal(kelvra.fit_frame(frame, reports="all", signal_column=False),
                                  batch_table(tmp_path / "all.csv"))


def test_a_frame_cut_inside_a_session_needs_the_binaural_cells():
    rows = ("id,ear,age_months,transducer,hl_500,hl_1000,hl_2000,hl_4000,style,binaural\n"
            "S1,right,720,headphone,40,50,60,70,bte,{}\n"
            "S1,left,720,headphone,30,40,50,60,itc,{}\n")
    for cell, cut_alike in (("", False), ("yes", True)):
        frame = pd.read_csv(io.StringIO(rows.format(cell, cell)), dtype=str, keep_default_na=False)
        whole = kelvra.fit_frame(frame)
        cut = pd.concat([kelvra.fit_frame(frame.iloc[:1]), kelvra.fit_frame(frame.iloc[1:])], ignore_index=True)
        assert whole.ear.unique().tolist() == ["right", "left"]
        assert cut.equals(whole) == cut_alike, cell
