"""fit.plot() draws kelvra-fit's SPLogram: the same curves, points, colours,
markers and ranges as the SVG that `kelvra-fit --plot` writes."""

import math
import re
import xml.etree.ElementTree as ET

import pytest

from conftest import EXAMPLES, SESSION_EXAMPLES, client_from_file, kelvra_fit, session_from_file

matplotlib = pytest.importorskip("matplotlib", reason="matplotlib is not installed (Debian: python3-matplotlib)")
matplotlib.use("Agg")
import matplotlib.colors  # noqa: E402
import matplotlib.image  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402

# The SVG's plot frame (client/splogram.cpp): pixels of the plotting area.
LEFT, RIGHT, TOP, BOTTOM, WIDTH, HEIGHT = 70, 240, 50, 60, 840, 560


NS = {"s": "http://www.w3.org/2000/svg"}


def svg_curves(path, root=None):
    root = ET.parse(path).getroot() if root is None else root
    out = []
    for p in root.iterfind(".//s:path[@class='curve']", NS):
        points = [tuple(map(float, xy.split())) for xy in re.split(r" ?[ML]", p.get("d")) if xy]
        out.append(dict(quantity=p.get("data-quantity"), label=p.get("data-label"), colour=p.get("stroke"),
                        dashed=p.get("stroke-dasharray") is not None, points=points))
    return out


def to_pixels(f, level, lo, hi):
    x = LEFT + (math.log10(f) - math.log10(250)) / (math.log10(8000) - math.log10(250)) * (WIDTH - LEFT - RIGHT)
    y = TOP + (hi - level) / (hi - lo) * (HEIGHT - TOP - BOTTOM)
    return x, y


@pytest.mark.parametrize("path", EXAMPLES, ids=lambda p: p.stem)
def test_the_plot_has_the_curves_of_the_svg(path, tmp_path):
    kelvra_fit(path, "--plot", tmp_path / "s.svg")
    want = svg_curves(tmp_path / "s.svg")
    fit = client_from_file(path).fit()  # in its own format: plot() shows ear-canal SPL anyway
    ax = fit.plot()
    assert_axes_show(ax, want)
    markers = {l.get_gid(): l.get_marker() for l in ax.get_lines()}
    assert markers["threshold"] == "o" and markers.get("ucl", "x") == "x"
    assert ax.get_title(loc="left") == f"SPLogram: {fit.id}"
    plt.close("all")


@pytest.mark.parametrize("path", SESSION_EXAMPLES, ids=lambda p: p.stem)
def test_a_sessions_plot_has_each_panel_of_the_svg(path, tmp_path):
    kelvra_fit(path, "--plot", tmp_path / "s.svg")
    panels = ET.parse(tmp_path / "s.svg").getroot().findall("s:svg[@class='ear']", NS)
    fit = session_from_file(path).fit()
    axes = fit.plot()
    assert [p.get("data-ear") for p in panels] == list(fit.ears)
    styles = {"right": ("#c0392b", "o"), "left": ("#1f5fbf", "x")}  # clinical colours, threshold marker
    for ax, panel, ear in zip(axes, panels, fit.ears):
        colour, marker = styles[ear]
        assert_axes_show(ax, svg_curves(None, panel))
        assert ax.get_title(loc="left") == f"{ear.capitalize()} ear: {fit.id}"
        assert matplotlib.colors.to_hex(ax._left_title.get_color()) == colour
        threshold = [l for l in ax.get_lines() if l.get_gid() == "threshold"][0]
        assert (matplotlib.colors.to_hex(threshold.get_color()), threshold.get_marker()) == (colour, marker)
    plt.close("all")


def assert_axes_show(ax, want):
    """The axes hold the SVG's curves: labels, colours, dashes and points."""
    lo, hi = ax.get_ylim()
    lines = ax.get_lines()
    assert [(l.get_gid(), l.get_label()) for l in lines] == [(c["quantity"], c["label"]) for c in want]
    for line, curve in zip(lines, want):
        assert matplotlib.colors.to_hex(line.get_color()) == curve["colour"], curve["label"]
        assert (line.get_linestyle() != "-") == curve["dashed"], curve["label"]
        got = [to_pixels(f, v, lo, hi) for f, v in zip(line.get_xdata(), line.get_ydata())]
        assert len(got) == len(curve["points"]), curve["label"]
        for (x, y), (sx, sy) in zip(got, curve["points"]):
            assert (x, y) == (pytest.approx(sx, abs=0.006), pytest.approx(sy, abs=0.006)), curve["label"]


def test_plot_draws_on_given_axes_and_png(tmp_path):
    fit = client_from_file(EXAMPLES[0]).fit()
    fig, axes = plt.subplots(1, 2)
    assert fit.plot(axes[1]) is axes[1] and not axes[0].get_lines()
    fig.savefig(tmp_path / "p.png")
    assert (tmp_path / "p.png").read_bytes()[:4] == b"\x89PNG"
    plt.close("all")


@pytest.mark.parametrize("fit_of", [lambda: client_from_file(EXAMPLES[0]).replace(id="a-long-client-name").fit(),
                                    lambda: session_from_file(SESSION_EXAMPLES[0]).fit()],
                         ids=["one ear", "session"])
def test_a_saved_figure_holds_the_whole_legend(fit_of, tmp_path):
    """The legend stands right of the axes; savefig keeps every label whole."""
    drawn = fit_of().plot()
    axes = drawn if isinstance(drawn, list) else [drawn]
    fig = axes[0].figure
    fig.savefig(tmp_path / "p.png")  # lays the figure out as saved
    height, width = matplotlib.image.imread(tmp_path / "p.png").shape[:2]
    renderer = fig.canvas.get_renderer()
    for ax in axes:
        legend = ax.get_legend()
        labels = [t.get_text() for t in legend.get_texts()]
        assert labels and labels == [l.get_label() for l in ax.get_lines()]
        box = legend.get_window_extent(renderer)
        assert 0 <= box.x0 and box.x1 <= width and 0 <= box.y0 and box.y1 <= height, (box, width, height)
        for text in legend.get_texts():
            assert text.get_window_extent(renderer).x1 <= width, text.get_text()
    plt.close("all")
