"""pandas: tidy tables equal kelvra-fit's CSV, and fit_frame reads batch rows
with kelvra-fit batch's rules and errors (the binary is the reference)."""

import numpy as np
import pytest

import kelvra
from conftest import EXAMPLES, batch_table, client_from_file, kelvra_fit, make_clients

pd = pytest.importorskip("pandas", reason="pandas is not installed (Debian: python3-pandas)")


@pytest.fixture(scope="module")
def clients(tmp_path_factory):
    return make_clients(100, tmp_path_factory.mktemp("batch") / "clients.csv", seed=4)


@pytest.mark.parametrize("flags,reports", [((), "main"), (("--all",), "all")], ids=["main", "all"])
def test_fit_frame_equals_the_batch(clients, tmp_path, flags, reports):
    kelvra_fit("batch", clients, "-o", tmp_path / "out.csv", "--threads", 2, *flags)
    want = batch_table(tmp_path / "out.csv")
    as_text = pd.read_csv(clients, dtype=str, keep_default_na=False)
    pd.testing.assert_frame_equal(kelvra.fit_frame(as_text, reports=reports, threads=3, signal_column=False), want)
    if reports == "main":
        # Read with pandas' own dtypes: numbers and NaN for the empty cells.
        typed = pd.read_csv(clients)
        assert typed["hl_500"].dtype.kind == "f" and typed["age_months"].dtype.kind == "i"
        pd.testing.assert_frame_equal(kelvra.fit_frame(typed, signal_column=False), want)


def test_chosen_reports_are_the_batch_rows_of_those_reports(clients, tmp_path):
    kelvra_fit("batch", clients, "-o", tmp_path / "all.csv", "--all")
    want = batch_table(tmp_path / "all.csv")
    frame = pd.read_csv(clients, dtype=str, keep_default_na=False)
    got = kelvra.fit_frame(frame, reports=["bolt", "ucl", "tereo_minus_reug"], signal_column=True)
    base = want.quantity.str.split("@").str[0]
    kept = want[base.isin(["bolt", "ucl", "tereo_minus_reug"])].reset_index(drop=True)
    assert list(got.columns) == ["client", "signal", "quantity", "frequency", "level", "unit"]
    pd.testing.assert_frame_equal(got.drop(columns="signal"),
                                  kept.assign(quantity=kept.quantity.str.split("@").str[0]))
    pd.testing.assert_series_equal(got.signal, kept.quantity.str.split("@").str[1], check_names=False)


@pytest.mark.parametrize("path", EXAMPLES[:3], ids=lambda p: p.stem)
def test_one_fit_as_a_frame_equals_the_csv_output(path, tmp_path):
    out = tmp_path / "fit.csv"
    out.write_text(kelvra_fit("--format", "csv", path).stdout)
    fit = client_from_file(path).fit()
    pd.testing.assert_frame_equal(fit.to_frame(signal_column=False), batch_table(out))
    split = fit.to_frame()
    # The assessment's reports belong to no signal: a missing value, as pandas has it.
    assessment = split.quantity.isin(list(fit.assessment))
    assert split.signal[assessment].isna().all() and assessment.any()
    assert set(split.signal[~assessment]) == {s.label for s in fit.signals}


def test_many_to_frame_equals_the_batch_of_the_same_clients(tmp_path):
    th = np.array([[20, 30, 45, 60], [50, 55, 60, 70], [10, 15, 40, 80]], dtype=float)
    f = [500, 1000, 2000, 4000]
    rows = "id,age_months,channels,vent," + ",".join(f"hl_{x}" for x in f) + "\n"
    rows += "".join(f"{i},600,4,2mm," + ",".join(f"{v:g}" for v in r) + "\n" for i, r in enumerate(th))
    (tmp_path / "in.csv").write_text(rows)
    kelvra_fit("batch", tmp_path / "in.csv", "-o", tmp_path / "out.csv")
    many = kelvra.fit_many(f, th, age_months=600, channels=4, vent="2mm", reports="main")
    pd.testing.assert_frame_equal(many.to_frame(signal_column=False),
                                  batch_table(tmp_path / "out.csv"))


BAD_ROWS = {  # row position: (column, bad cell)
    1: ("hl_500", "loud"),
    4: ("age_months", "-3"),
    5: ("style", "btx"),
    7: ("channels", "18"),
    9: ("binaural", "maybe"),
}


@pytest.fixture(scope="module")
def damaged(clients, tmp_path_factory):
    frame = pd.read_csv(clients, dtype=str, keep_default_na=False).head(12)
    for i, (column, cell) in BAD_ROWS.items():
        frame.loc[i, column] = cell
    frame.loc[10, [c for c in frame.columns if c.startswith("hl_")]] = ""
    # Read cleanly, but the library prescribes nothing: a UCL below the threshold everywhere.
    frame.loc[11, [c for c in frame.columns if c.startswith("hl_")]] = "60"
    frame.loc[11, [c for c in frame.columns if c.startswith("ucl_")]] = "10"
    # One id twice: after a good row and after a bad one.
    frame.loc[3, "id"] = frame.loc[2, "id"]
    frame.loc[6, "id"] = frame.loc[5, "id"]
    path = tmp_path_factory.mktemp("damaged") / "damaged.csv"
    frame.to_csv(path, index=False)
    return frame, path


def test_bad_rows_are_skipped_with_the_batch_reasons(damaged, tmp_path):
    frame, path = damaged
    run = kelvra_fit("batch", path, "-o", tmp_path / "out.csv", "--on-error", "skip")
    reasons = [line[len("skipped "):] for line in run.stderr.splitlines() if line.startswith("skipped ")]
    tidy, skipped = kelvra.fit_frame(frame, on_error="skip", signal_column=False)
    assert skipped.reason.tolist() == reasons and len(reasons) == 9
    assert skipped.index.tolist() == [1, 3, 4, 5, 6, 7, 9, 10, 11]
    assert reasons[1] == f'row 5, column id: the id "{frame.id[2]}" is also row 4\'s (give each client its own id)'
    assert "no targets" in reasons[-1]
    assert skipped.row.tolist() == [i + 2 for i in skipped.index]
    assert reasons[0].startswith("row 3, column hl_500: expected a level in dB")
    pd.testing.assert_frame_equal(tidy, batch_table(tmp_path / "out.csv"))


def test_the_first_bad_row_stops_as_in_the_batch(damaged, tmp_path):
    frame, path = damaged
    run = kelvra_fit("batch", path, "-o", tmp_path / "out.csv", check=False)
    assert run.returncode == 2
    message = run.stderr.strip().split(": ", 2)[2].replace(" (use --on-error skip to leave bad rows out)", "")
    with pytest.raises(ValueError) as error:
        kelvra.fit_frame(frame, threads=4)
    assert str(error.value) == message + ' (use on_error="skip" to leave bad rows out)'


HEADERS = [
    ({"age_months": ["600"], "hl_500": ["40"], "colour": ["red"]}, 'header, column 3: unknown column "colour"'),
    ({"hl_500": ["40"]}, 'header: missing the column "age_months"'),
    ({"age_months": ["600"]}, "header: no threshold column"),
]


@pytest.mark.parametrize("columns,message", HEADERS)
def test_bad_headers_as_in_the_batch(columns, message, tmp_path):
    frame = pd.DataFrame(columns)
    frame.to_csv(tmp_path / "in.csv", index=False)
    run = kelvra_fit("batch", tmp_path / "in.csv", "-o", tmp_path / "out.csv", check=False)
    assert message in run.stderr
    with pytest.raises(ValueError, match=message):
        kelvra.fit_frame(frame)


def test_row_numbers_follow_a_range_index_and_cells_read_as_text():
    frame = pd.DataFrame({"age_months": [600.0, None, 600.0], "hl_1000": [40, 50, np.nan],
                          "hl_2000": [45, 55, 65], "binaural": [True, False, None]},
                         index=pd.RangeIndex(100, 103))
    tidy, skipped = kelvra.fit_frame(frame, on_error="skip")
    # An empty age is an error, and so is a single threshold (no targets).
    assert skipped.row.tolist() == [103, 104] and sorted(set(tidy.client)) == ["102"]
    moved = frame.set_axis(["a", "b", "c"]).assign(binaural=["often", None, None])
    tidy, skipped = kelvra.fit_frame(moved, on_error="skip")
    assert skipped.index.tolist() == ["a", "b", "c"] and skipped.row.tolist() == [2, 3, 4]
    assert skipped.reason[0] == 'row 2, column binaural: expected yes or no, got "often"'
    assert kelvra.fit_frame(frame.iloc[:0]).equals(kelvra.tidy_meta())


def test_without_pandas_the_frame_calls_say_so(monkeypatch):
    import builtins
    real = builtins.__import__

    def no_pandas(name, *args, **kwargs):
        if name == "pandas" or name.startswith("pandas."):
            raise ImportError("No module named 'pandas'")
        return real(name, *args, **kwargs)

    many = kelvra.fit_many([1000, 2000], [[40, 50]], age_months=600)
    monkeypatch.setattr(builtins, "__import__", no_pandas)
    with pytest.raises(ImportError, match="needs pandas"):
        many.to_frame()
    with pytest.raises(ImportError, match="needs pandas"):
        kelvra.fit_frame(None)
    assert many["targets"].levels.shape == (1, 3, 21)  # everything else works
