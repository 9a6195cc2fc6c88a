"""The library's public C++ classes under their C++ names: ``Kelvra``,
``DataContainer``, ``Input_Signal``, ``Venting_Correction``,
``Channel_Array``, the enumerations and their enumerators (``Conversation``,
``Soft``, ``TRANSDUCER_INSERT_FOAMTIP``, ...), the frequency tables and
``Exception`` (``Exception.io``, ``Exception.Internal``) as in C++.

These follow the C++ interface call for call, reports written into the
container passed in; ``kelvra`` itself holds the Python layer on top of
them (``kelvra.Client``, ``kelvra.fit_many``, ...). Example::

    from kelvra.cpp import DataContainer, Input_Signal, Kelvra, Conversation, SPEECH
"""

from ._core import (  # noqa: F401
    ALL_VALID_FREQUENCIES, AUDIOMETRIC_FREQUENCIES, CONTAINER_NO_LEVEL,
    NUMBER_OF_ALL_VALID_FREQUENCIES, NUMBER_OF_AUDIOMETRIC_FREQUENCIES,
    NUMBER_OF_ONE_THIRD_OCTAVE_FREQUENCIES, NUMBER_OF_PURETONE_AVERAGE_FREQUENCIES,
    ONE_THIRD_OCTAVE_FREQUENCIES, PURETONE_AVERAGE_FREQUENCIES,
    Acoustic_Transform_Procedures, Acoustic_Transform_Type, Binaural_Type, Channel_Array,
    Circuit_Type, Client_Type, Container, DataContainer, Exception, Hearing_Aid_Style,
    Input_Signal, IoError, Kelvra, Program_Type, Signal_Level, Transducer_Type,
    Venting_Correction, Verification_Format, Verification_Signal, element,
)

ENUMERATIONS = (Transducer_Type, Acoustic_Transform_Type, Acoustic_Transform_Procedures, Client_Type,
                Program_Type, Binaural_Type, Circuit_Type, Verification_Format, Hearing_Aid_Style,
                Verification_Signal, Signal_Level)

# The enumerators at module level, as they are at namespace scope in C++.
ENUMERATORS = {name: value for enum in ENUMERATIONS for name, value in enum.__members__.items()}
globals().update(ENUMERATORS)

__all__ = [
    "Kelvra", "Container", "DataContainer", "Input_Signal", "Venting_Correction", "Channel_Array",
    "element", "Exception", "IoError", "CONTAINER_NO_LEVEL",
    *(enum.__name__ for enum in ENUMERATIONS), *ENUMERATORS,
    "ALL_VALID_FREQUENCIES", "ONE_THIRD_OCTAVE_FREQUENCIES", "AUDIOMETRIC_FREQUENCIES",
    "PURETONE_AVERAGE_FREQUENCIES", "NUMBER_OF_ALL_VALID_FREQUENCIES",
    "NUMBER_OF_ONE_THIRD_OCTAVE_FREQUENCIES", "NUMBER_OF_AUDIOMETRIC_FREQUENCIES",
    "NUMBER_OF_PURETONE_AVERAGE_FREQUENCIES",
]
