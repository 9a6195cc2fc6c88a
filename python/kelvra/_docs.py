"""The documentation shipped inside the package: the pages the docstrings
cite (the client and batch file formats, FHIR audiograms)."""

import os

DOCS_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "docs")


def doc_path(name: str) -> str:
    """The path of a page of the documentation shipped with the package.

    Parameters
    ----------
    name : str
        The page's file name as the docstrings cite it: "client-format.md",
        "batch-format.md" or "fhir.md".

    Returns
    -------
    str
        The page's path inside the installed package.

    Raises
    ------
    FileNotFoundError
        For a page the package does not ship, naming those it does.
    """
    path = os.path.join(DOCS_FOLDER, os.path.basename(name))
    if not os.path.isfile(path):
        shipped = sorted(os.listdir(DOCS_FOLDER)) if os.path.isdir(DOCS_FOLDER) else []
        raise FileNotFoundError(f"the package ships no {name!r} (it ships: {', '.join(shipped) or 'none'})")
    return path
