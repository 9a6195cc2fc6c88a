"""The package's public names: Python names at the top level, the C++ names
in kelvra.cpp (still found at the top level with a DeprecationWarning),
KelvraError for the library's errors, CATALOGUE as named tuples."""

import re
import warnings

import pytest

import kelvra
from conftest import batch_table, kelvra_fit, make_clients


def test_the_top_level_holds_python_names_and_nothing_shadows_a_builtin():
    import builtins
    assert all(hasattr(kelvra, name) for name in kelvra.__all__)
    for name in kelvra.__all__:
        # CapWords classes, snake_case functions and modules, UPPER_CASE constants.
        assert re.fullmatch(r"[A-Z][a-zA-Z]+|[a-z][a-z0-9_]*|[A-Z][A-Z0-9_]+", name), name
        assert not hasattr(builtins, name), name
    namespace = {}
    exec("from kelvra import *", namespace)
    assert "Exception" not in namespace and "Soft" not in namespace and "Client" in namespace
    assert "Channel_Array" in dir(kelvra.cpp) and "Channel_Array" not in dir(kelvra)


@pytest.mark.parametrize("name", ["Kelvra", "Channel_Array", "Soft", "Conversation", "SPEECH", "Exception",
                                  "IoError", "TRANSDUCER_INSERT_FOAMTIP", "AUDIOMETRIC_FREQUENCIES"])
def test_old_top_level_names_still_resolve_with_a_warning(name):
    with pytest.warns(DeprecationWarning, match=rf"kelvra\.{name} is deprecated: use .*kelvra\."):
        old = getattr(kelvra, name)
    assert old is getattr(kelvra.cpp, name)
    with pytest.raises(AttributeError, match="no attribute 'Nonesuch'"):
        kelvra.Nonesuch


def test_kelvra_error_is_what_the_library_raises():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(kelvra.KelvraError) as error:
            kelvra.cpp.Channel_Array(4)[0]  # channels count from 1
    assert isinstance(error.value, ValueError)
    assert error.value.code == kelvra.KelvraError.CHANNEL_ARRAY_BOUND_LIMITS
    assert kelvra.KelvraError is kelvra.cpp.Exception.io


def test_catalogue_entries_name_their_fields_as_a_fit_and_the_batch_read_them(tmp_path):
    entries = {e.name: e for e in kelvra.CATALOGUE}
    assert all(isinstance(e, kelvra.CatalogueEntry) and len(e) == 3 for e in kelvra.CATALOGUE)
    fit = kelvra.Client(age_months=600, frequencies=[500, 1000, 2000, 4000], thresholds=[30, 40, 50, 60]).fit()
    assert fit.assessment and all(not entries[name].per_signal for name in fit.assessment)
    assert all(entries[name].per_signal for name in fit.signals[0].reports)
    # The main quantities are the ones kelvra-fit batch writes without --all.
    kelvra_fit("batch", make_clients(5, tmp_path / "in.csv"), "-o", tmp_path / "out.csv")
    written = set(batch_table(tmp_path / "out.csv").quantity.str.split("@").str[0])
    assert written == {e.name for e in kelvra.CATALOGUE if e.main}
