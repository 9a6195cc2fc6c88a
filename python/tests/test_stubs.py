"""The type stubs declare what the compiled modules hold."""

import ast
import pathlib

import pytest

import kelvra
from kelvra import _core


def stub_names(module):
    tree = ast.parse(pathlib.Path(module.__file__).parent.joinpath(module.__name__.split(".")[-1] + ".pyi").read_text())

    def names(body):
        out = {}
        for node in body:
            if isinstance(node, ast.ClassDef):
                out[node.name] = names(node.body)
                for base in node.bases:  # members a stub class inherits from another stub class
                    if isinstance(base, ast.Name) and base.id in out:
                        out[node.name] = {**out[base.id], **out[node.name]}
            elif isinstance(node, (ast.FunctionDef, ast.AsyncFunctionDef)):
                out.setdefault(node.name, {})
            elif isinstance(node, ast.AnnAssign):
                out[node.target.id] = {}
            elif isinstance(node, ast.Assign):
                out.update({t.id: {} for t in node.targets})
        return out

    return names(tree.body)


# Inherited from Python's own base classes (exceptions, pybind11 enumerations).
INHERITED = {n for n in dir(BaseException) if not n.startswith("_")} | {"name", "value"}


def public(obj):
    return {n for n in dir(obj) if not n.startswith("_")} - INHERITED


@pytest.mark.parametrize("module", [_core], ids=lambda m: m.__name__)
def test_stubs_cover_the_module(module):
    stub = stub_names(module)
    assert public(module) <= set(stub), "undeclared in the stub"
    for name, members in stub.items():
        if name.startswith("_") or not members:
            continue
        real = getattr(module, name)
        assert public(real) <= set(members), name
        for inner, inner_members in members.items():
            if inner_members and isinstance(getattr(real, inner, None), type):
                assert public(getattr(real, inner)) <= set(inner_members), f"{name}.{inner}"
    assert set(kelvra.__all__) <= set(dir(kelvra))
