"""Loading the reference data file kelvra.dat."""

import os
from typing import Optional, Union

from . import _core
from ._locations import DATA_FOLDER


def default_data_folder() -> str:
    """The folder of the shipped data.

    Returns
    -------
    str
        The build's share/kelvra, or PREFIX/share/kelvra once installed
        (kelvra/share/kelvra inside a wheel's package).
    """
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.normpath(os.path.join(here, DATA_FOLDER))


def load_data(folder: Optional[Union[str, "os.PathLike[str]"]] = None) -> str:
    """Loads kelvra.dat as the process's reference data.

    Parameters
    ----------
    folder : str or path-like, optional
        The folder holding kelvra.dat (the shipped data by default).

    Returns
    -------
    str
        The folder loaded from.

    Raises
    ------
    FileNotFoundError
        When there is no data file.
    ValueError
        When it lacks any table the library reads (the message names the
        first); the data loaded before stays current then.
    """
    folder = default_data_folder() if folder is None else os.fspath(folder)
    path = os.path.join(folder, "kelvra.dat")
    if not os.path.isfile(path):
        raise FileNotFoundError(f"no data file here: {path}")
    # The library loads whatever tables a damaged file yields; its check
    # refuses such a file before the data in use is replaced.
    problem = _core.check_data(folder)
    if problem:
        raise ValueError(f"the data file cannot be used: {problem}")
    if not _core.Kelvra.set_tarvik_path(folder):
        raise ValueError(f"{path}: the data file holds no table this build can read "
                         "(damaged, or enciphered with another key)")
    return folder


# How often ensure_data() has loaded the shipped data in this process (once,
# whatever the number of fittings: worker processes of a pool or a cluster
# load it with their first task).
shipped_loads = 0


def ensure_data() -> None:
    """Load the shipped data unless reference data has been loaded already."""
    global shipped_loads
    if not _core.store_loaded():
        load_data()
        shipped_loads += 1
