"""Both ears of one client: a fitting session, as kelvra-fit's session files
hold it (docs/client-format.md)."""

import warnings
from typing import TYPE_CHECKING, Any, Dict, Optional

from . import _core
from ._client import Client, _default_id
from ._data import ensure_data
from ._results import Fit, _pandas

if TYPE_CHECKING:
    import pandas

EARS = ("right", "left")  # the order of every output: right ear first


class Session:
    """Both ears of one client, each a ``Client`` of its own (its audiogram,
    transforms, hearing aid, overrides and measured responses), with one
    binaural decision, as kelvra-fit's session files hold them
    (docs/client-format.md, shipped in the package:
    ``kelvra.doc_path("client-format.md")``).

    The ears share age_months, client_type, format and signals: ears that
    differ in one raise ValueError. ``kelvra.Client(left=..., right=...)``
    makes the same Session.

    Parameters
    ----------
    right, left : Client, optional
        Each ear's client, thresholds in its own unit (dB HL by default).
        Either may be left out (one aided ear), not both.
    id : str, optional
        The session's name in every output (default: the ears' own id,
        ValueError when they differ; for ears without one, "client-" and
        a digest of both ears, as a Client without an id is named, the
        same in every fit of the session).
    binaural : bool, optional
        None fits binaurally when both ears are given and monaurally for
        one; True or False holds. An ear's Client made with
        ``binaural=True`` in a session fitted monaurally raises ValueError.

    Examples
    --------
    >>> s = kelvra.Session(right=kelvra.Client(age_months=720, thresholds={500: 40, 2000: 60}),
    ...                    left=kelvra.Client(age_months=720, thresholds={500: 30, 2000: 50}, style="itc"))
    >>> fit = s.fit()
    >>> fit.right.signal("average speech").targets, fit.left.signal("average speech").targets
    """

    __slots__ = ("right", "left", "id", "binaural")

    def __init__(self, *, right: Optional[Client] = None, left: Optional[Client] = None,
                 id: Optional[str] = None, binaural: Optional[bool] = None) -> None:
        for name, ear in (("right", right), ("left", left)):
            if ear is not None and not isinstance(ear, Client):
                raise TypeError(f"{name}: expected a kelvra.Client, got {type(ear).__name__}")
        if right is None and left is None:
            raise ValueError("a session needs at least one ear (right=Client(...), left=Client(...))")
        if right is not None and left is not None:
            difference = _core.shared_field_difference(right._record, left._record)
            if difference:
                raise ValueError(f"the ears of one session share {difference}: they must be the same")
        if binaural is not None and not isinstance(binaural, bool):
            raise TypeError(f"binaural: expected True, False or None, got {type(binaural).__name__}")
        if id is None:
            ids = {ear.options["id"] for ear in (right, left) if ear is not None and ear.options["id"]}
            if len(ids) > 1:
                raise ValueError(f"the ears have different ids ({', '.join(sorted(ids))}): give the session's id=")
            # No id given: the name a Client without one gets, from both ears.
            id = ids.pop() if ids else _default_id(*(ear._record for ear in (right, left) if ear is not None))
        elif not isinstance(id, str):
            raise TypeError(f"id: expected a string, got {type(id).__name__}")
        decided = binaural if binaural is not None else _core.default_binaural(right is not None, left is not None)
        for name, ear in (("right", right), ("left", left)):
            if ear is not None and ear.options["binaural"] and not decided:
                raise ValueError(f"{name}: binaural=True, but the session is fitted monaurally; the decision is "
                                 "the session's: give Session(binaural=True)")
        self.right, self.left, self.id, self.binaural = right, left, id, decided

    @property
    def ears(self) -> Dict[str, Client]:
        """dict: the ears given, right first: {"right": Client, "left": Client}."""
        return {name: getattr(self, name) for name in EARS if getattr(self, name) is not None}

    def fit(self) -> "SessionFit":
        """Each ear's fitting with the session's id and binaural decision, as
        kelvra-fit fits a session file.

        Returns
        -------
        SessionFit
            Each ear's Fit (its reports with their units: dB SPL, dB HL, dB;
            frequencies in Hz), right first.

        Raises
        ------
        ValueError
            Naming the ear, when one has no targets.

        Warns
        -----
        UserWarning
            For unusual input that still fits, as ``Client.fit`` reports it,
            the ear named.
        """
        ensure_data()
        result = _core.fit_session(None if self.right is None else self.right._record,
                                   None if self.left is None else self.left._record, self.binaural, self.id)
        ears = {}
        for name, fit in result["ears"]:
            # Unusual input of an ear, said as kelvra-fit says it for a session file.
            for text in fit["warnings"]:
                warnings.warn(f"{result['id'] or 'client'}: {name} ear: {text}", UserWarning, stacklevel=2)
            client = getattr(self, name).replace(id=self.id, binaural=result["binaural"])
            ears[name] = Fit._from_core(fit, client)
        return SessionFit(result["id"], result["binaural"], ears, self)

    def __repr__(self) -> str:
        return f"Session(id={self.id!r}, ears={list(self.ears)}, binaural={self.binaural})"


class SessionFit:
    """Every report of each ear of a session: ``ears`` maps "right" and
    "left" to each ear's Fit, right first; ``right`` and ``left`` are those
    fits (None for an ear not in the session)."""

    __slots__ = ("id", "binaural", "ears", "session")

    def __init__(self, id: str, binaural: bool, ears: Dict[str, Fit], session: Optional[Session] = None) -> None:
        self.id = id
        self.binaural = binaural
        self.ears = ears
        self.session = session

    @property
    def right(self) -> Optional[Fit]:
        """The right ear's Fit (None when the session has no right ear)."""
        return self.ears.get("right")

    @property
    def left(self) -> Optional[Fit]:
        """The left ear's Fit (None when the session has no left ear)."""
        return self.ears.get("left")

    def to_frame(self, signal_column: bool = True) -> "pandas.DataFrame":
        """kelvra-fit's tidy table of the session (``--format csv``).

        Parameters
        ----------
        signal_column : bool, default True
            As for ``Fit.to_frame``.

        Returns
        -------
        pandas.DataFrame
            Each ear's ``Fit.to_frame`` with the ear in a column after client,
            right ear first: client, ear, signal, quantity, frequency (Hz),
            level (in the row's unit), unit.
        """
        pd = _pandas()
        frames = []
        for name, fit in self.ears.items():
            frame = fit.to_frame(signal_column=signal_column)
            frame.insert(1, "ear", pd.Series([name] * len(frame), dtype=object))
            frames.append(frame)
        return pd.concat(frames, ignore_index=True)

    def plot(self, axes: Any = None) -> Any:
        """Both ears' SPLograms side by side as kelvra-fit's ``--plot`` of a
        session draws them, in ear-canal dB SPL against frequency in Hz: the
        right ear on the left in red, the left ear in blue, each titled with
        its ear.

        Parameters
        ----------
        axes : sequence of matplotlib.axes.Axes, optional
            One axes per ear. None makes a figure with a constrained layout,
            which keeps the legends inside it when saved.

        Returns
        -------
        list of matplotlib.axes.Axes
            The axes drawn on, right ear first.
        """
        from ._plot import _matplotlib
        if axes is None:
            _, made = _matplotlib().subplots(1, len(self.ears), figsize=(8.4 * len(self.ears), 5.6), squeeze=False,
                                             constrained_layout=True)
            axes = list(made[0])
        if len(axes) != len(self.ears):
            raise ValueError(f"plot: one axes per ear ({len(self.ears)}), got {len(axes)}")
        for ax, (name, fit) in zip(axes, self.ears.items()):
            fit.plot(ax, ear=name)
        return axes

    def __repr__(self) -> str:
        return f"SessionFit({self.id!r}, ears={list(self.ears)}, binaural={self.binaural})"
