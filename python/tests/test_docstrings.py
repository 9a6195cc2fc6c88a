"""The public Python API documents itself in the NumPy style: each function
and method names every parameter under Parameters and what it gives under
Returns (or Yields), levels and frequencies with their units, and the docs
the docstrings cite ship inside the package."""

import inspect
import pathlib
import re

import pytest

import kelvra
from conftest import SOURCE_DIR

SECTION = re.compile(r"^(?P<indent>[ ]*)(?P<title>[A-Z][a-z]+(?: [A-Z][a-z]+)?)\n(?P=indent)-{3,}\n", re.M)


def sections(doc):
    """{title: body} of a NumPy-style docstring."""
    doc = inspect.cleandoc(doc or "")
    found = list(SECTION.finditer(doc))
    return {m["title"]: doc[m.end():found[i + 1].start() if i + 1 < len(found) else len(doc)]
            for i, m in enumerate(found)}


def documented(body):
    """{parameter name: its description} of a Parameters section ("a, b : type" names two)."""
    out, names = {}, []
    for line in body.splitlines():
        if line and not line.startswith(" "):
            names = [n.strip().lstrip("*") for n in line.split(" : ")[0].split(",")]
            for n in names:
                out[n] = ""
        elif names:
            for n in names:
                out[n] += line.strip() + " "
    return out


# The classes a user makes; the others come out of a fit.
MADE_BY_USERS = ("Client", "Session")


def public_callables():
    """(qualified name, callable, the callable whose signature it documents) of the package's API."""
    for name in kelvra.__all__:
        obj = getattr(kelvra, name)
        if inspect.isfunction(obj) or inspect.isbuiltin(obj):
            yield name, obj, obj
        elif inspect.isclass(obj) and not obj.__module__.startswith("kelvra._core"):
            if name in MADE_BY_USERS:
                yield name, obj, obj.__init__
            for attr, member in vars(obj).items():
                if not attr.startswith("_") and inspect.isfunction(member):
                    yield f"{name}.{attr}", member, member


CALLABLES = list(public_callables())


def parameters(signature_of):
    if inspect.isbuiltin(signature_of):  # the compiled module's: its signature heads the docstring
        head = signature_of.__doc__.split("\n", 1)[0]
        return re.findall(r"[(,] ?(\w+):", head)
    return [p.name for p in inspect.signature(signature_of).parameters.values() if p.name != "self"]


@pytest.mark.parametrize("name, obj, signature_of", CALLABLES, ids=[c[0] for c in CALLABLES])
def test_every_parameter_and_the_result_are_documented(name, obj, signature_of):
    parts = sections(obj.__doc__)
    if parameters(signature_of):
        assert "Parameters" in parts, f"{name}: no Parameters section"
        assert list(documented(parts["Parameters"])) == parameters(signature_of), name
    if not isinstance(obj, type):
        assert "Returns" in parts or "Yields" in parts, f"{name}: no Returns section"


def test_the_api_is_covered():
    names = {n for n, _, _ in CALLABLES}
    assert {"Client", "Client.fit", "Session", "Fit.plot", "fit_many", "fit_iter", "fit_frame", "load_data",
            "read_fhir", "speech_intelligibility_index", "doc_path"} <= names


# (callable, parameter or "Returns", the unit its description names)
UNITS = [
    (kelvra.Client, "age_months", "months"),
    (kelvra.Client, "thresholds", "dB HL"),
    (kelvra.Client, "frequencies", "Hz"),
    (kelvra.Client, "channels", "Hz"),
    (kelvra.Client, "compression_threshold", "dB SPL"),
    (kelvra.Client, "abr_correction", "dB"),
    (kelvra.fit_many, "thresholds", "dB HL"),
    (kelvra.fit_many, "frequencies", "Hz"),
    (kelvra.fit_many, "Returns", "Hz"),
    (kelvra.fit_iter, "thresholds", "dB HL"),
    (kelvra.fit_frame, "Returns", "Hz"),
    (kelvra.Report.level, "frequency", "Hz"),
    (kelvra.Fit.deviation, "Returns", "dB"),
    (kelvra.Fit.plot, "Returns", "Axes"),
    (kelvra.speech_intelligibility_index, "speech", "dB per Hz"),
    (kelvra.speech_intelligibility_index, "threshold", "dB HL"),
    (kelvra.speech_intelligibility_index, "Returns", "0 to 1"),
    (kelvra.read_fhir, "Returns", "dB HL"),
]


@pytest.mark.parametrize("obj, what, unit", UNITS, ids=[f"{o.__qualname__}-{w}" for o, w, _ in UNITS])
def test_levels_and_frequencies_name_their_units(obj, what, unit):
    parts = sections(obj.__doc__)
    text = parts["Returns"] if what == "Returns" else documented(parts["Parameters"])[what]
    assert unit in " ".join(text.split()), f"{obj.__qualname__} {what}: {text!r}"


def cited_docs():
    texts = [obj.__doc__ or "" for _, obj, _ in CALLABLES] + [kelvra.__doc__]
    return sorted({m for t in texts for m in re.findall(r"docs/([\w-]+\.md)", t)})


def test_the_docs_the_docstrings_cite_ship_in_the_package():
    cited = cited_docs()
    assert {"client-format.md", "batch-format.md", "fhir.md"} <= set(cited)
    for name in cited:
        path = pathlib.Path(kelvra.doc_path(name))
        assert path.is_relative_to(pathlib.Path(kelvra.__file__).parent)
        assert path.read_bytes() == (SOURCE_DIR / "docs" / name).read_bytes(), name
    with pytest.raises(FileNotFoundError, match=r"no 'nonesuch.md' \(it ships: batch-format.md, client-format.md"):
        kelvra.doc_path("nonesuch.md")
