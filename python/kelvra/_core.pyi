"""Type stubs of kelvra._core: the library's public classes (namespace Tarvik)."""

import enum
from typing import Any, Dict, Iterator, List, Mapping, Optional, Sequence, Tuple, Union, overload

import numpy as np
import numpy.typing as npt

# The package version of the library the module was built with.
__version__: str

# Levels in any of the accepted forms: {frequency: level}, (frequency, level)
# pairs, element objects, {"frequency": F, "level": L} dicts, an (N, 2) array.
Levels = Union[Mapping[int, float], Sequence[Any], npt.ArrayLike]


CONTAINER_NO_LEVEL: float
ANY_LEVEL_RANGE: Tuple[float, float]
ALL_VALID_FREQUENCIES: npt.NDArray[np.int64]
NUMBER_OF_ALL_VALID_FREQUENCIES: int
ONE_THIRD_OCTAVE_FREQUENCIES: npt.NDArray[np.int64]
NUMBER_OF_ONE_THIRD_OCTAVE_FREQUENCIES: int
AUDIOMETRIC_FREQUENCIES: npt.NDArray[np.int64]
NUMBER_OF_AUDIOMETRIC_FREQUENCIES: int
PURETONE_AVERAGE_FREQUENCIES: npt.NDArray[np.int64]
NUMBER_OF_PURETONE_AVERAGE_FREQUENCIES: int

class _Enumeration:
    name: str
    value: int
    __members__: Dict[str, Any]
    def __init__(self, value: int) -> None: ...
    def __int__(self) -> int: ...
    def __index__(self) -> int: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class Exception:
    """The submodule kelvra._core.Exception (Tarvik::Exception)."""

    class io(ValueError):
        """An error in what the caller passed in; raised by the library's calls."""
        class Codes(_Enumeration):
            UNSPECIFIED: Exception.io.Codes
            BELOW_IO_REGION: Exception.io.Codes
            ABOVE_IO_REGION: Exception.io.Codes
            INVALID_UNIT: Exception.io.Codes
            INVALID_HEARING_AID_STYLE: Exception.io.Codes
            INVALID_VENTING_SIZE: Exception.io.Codes
            INVALID_INPUT_SIGNAL: Exception.io.Codes
            INVALID_TRANSDUCER_STYLE: Exception.io.Codes
            INVALID_TRANSFORM_TYPE: Exception.io.Codes
            INVALID_OUTPUT_FORMAT: Exception.io.Codes
            INVALID_METHOD: Exception.io.Codes
            INVALID_FREQUENCY: Exception.io.Codes
            INVALID_PROGRAM_SELECTION: Exception.io.Codes
            UNSUPPORTED_CLIENT: Exception.io.Codes
            INVALID_CIRCUIT: Exception.io.Codes
            OCL: Exception.io.Codes
            MISSING_TRANSFORM: Exception.io.Codes
            MISSING_TRANSDUCER: Exception.io.Codes
            MISSING_INPUT_SIGNAL: Exception.io.Codes
            MISSING_DATACONTAINER: Exception.io.Codes
            MISSING_USER_DATA: Exception.io.Codes
            CHANNEL_ARRAY_BOUND_LIMITS: Exception.io.Codes
        UNSPECIFIED: Exception.io.Codes
        BELOW_IO_REGION: Exception.io.Codes
        ABOVE_IO_REGION: Exception.io.Codes
        INVALID_UNIT: Exception.io.Codes
        INVALID_HEARING_AID_STYLE: Exception.io.Codes
        INVALID_VENTING_SIZE: Exception.io.Codes
        INVALID_INPUT_SIGNAL: Exception.io.Codes
        INVALID_TRANSDUCER_STYLE: Exception.io.Codes
        INVALID_TRANSFORM_TYPE: Exception.io.Codes
        INVALID_OUTPUT_FORMAT: Exception.io.Codes
        INVALID_METHOD: Exception.io.Codes
        INVALID_FREQUENCY: Exception.io.Codes
        INVALID_PROGRAM_SELECTION: Exception.io.Codes
        UNSUPPORTED_CLIENT: Exception.io.Codes
        INVALID_CIRCUIT: Exception.io.Codes
        OCL: Exception.io.Codes
        MISSING_TRANSFORM: Exception.io.Codes
        MISSING_TRANSDUCER: Exception.io.Codes
        MISSING_INPUT_SIGNAL: Exception.io.Codes
        MISSING_DATACONTAINER: Exception.io.Codes
        MISSING_USER_DATA: Exception.io.Codes
        CHANNEL_ARRAY_BOUND_LIMITS: Exception.io.Codes
        code: Exception.io.Codes
        message: str
        def __init__(self, code: Union[Exception.io.Codes, int, str] = 0, text: Optional[str] = None) -> None: ...

    class Internal(RuntimeError):
        """An error of the library's own set-up; never raised by the library."""
        class internalCodes(_Enumeration):
            UNSPECIFIED: Exception.Internal.internalCodes
            ENVIRONMENT_VARIABLE_NOT_SET: Exception.Internal.internalCodes
            MISSING_DATA_IN_ARRAY: Exception.Internal.internalCodes
        UNSPECIFIED: Exception.Internal.internalCodes
        ENVIRONMENT_VARIABLE_NOT_SET: Exception.Internal.internalCodes
        MISSING_DATA_IN_ARRAY: Exception.Internal.internalCodes
        code: Exception.Internal.internalCodes
        message: str
        def __init__(self, code: Union[Exception.Internal.internalCodes, int, str] = 0, text: Optional[str] = None) -> None: ...

IoError = Exception.io

class Transducer_Type(_Enumeration):
    TRANSDUCER_INSERT_FOAMTIP: Transducer_Type
    TRANSDUCER_INSERT_EARMOLD: Transducer_Type
    TRANSDUCER_ABR_FOAMTIP: Transducer_Type
    TRANSDUCER_ABR_EARMOLD: Transducer_Type
    TRANSDUCER_HEADPHONE: Transducer_Type
    TRANSDUCER_SOUNDFIELD_0: Transducer_Type
    TRANSDUCER_SOUNDFIELD_45: Transducer_Type
    TRANSDUCER_SOUNDFIELD_90: Transducer_Type
    TRANSDUCER_EAR_CANAL_SPL: Transducer_Type

class Acoustic_Transform_Type(_Enumeration):
    TRANSFORM_RECD: Acoustic_Transform_Type
    TRANSFORM_REDD: Acoustic_Transform_Type
    TRANSFORM_REUG: Acoustic_Transform_Type
    TRANSFORM_AID_RECD: Acoustic_Transform_Type

class Acoustic_Transform_Procedures(_Enumeration):
    PROCEDURE_DEFAULT: Acoustic_Transform_Procedures
    PROCEDURE_HA1_FOAMTIP: Acoustic_Transform_Procedures
    PROCEDURE_HA2_FOAMTIP: Acoustic_Transform_Procedures
    PROCEDURE_HA1_EARMOLD: Acoustic_Transform_Procedures
    PROCEDURE_HA2_EARMOLD: Acoustic_Transform_Procedures
    PROCEDURE_AZIMUTH_0: Acoustic_Transform_Procedures
    PROCEDURE_AZIMUTH_45: Acoustic_Transform_Procedures
    PROCEDURE_AZIMUTH_90: Acoustic_Transform_Procedures

class Client_Type(_Enumeration):
    CLIENT_CHILD: Client_Type
    CLIENT_ADULT: Client_Type

class Program_Type(_Enumeration):
    PROGRAM_STANDARD: Program_Type
    PROGRAM_SPEECH_WEIGHTED: Program_Type

class Binaural_Type(_Enumeration):
    MONAURAL: Binaural_Type
    BINAURAL: Binaural_Type

class Circuit_Type(_Enumeration):
    CIRCUIT_LINEAR: Circuit_Type
    CIRCUIT_COMPRESSION: Circuit_Type

class Verification_Format(_Enumeration):
    FORMAT_REAL_EAR_SPL: Verification_Format
    FORMAT_REAL_EAR_AIDED_GAIN: Verification_Format
    FORMAT_REAL_EAR_INSERTION_GAIN: Verification_Format
    FORMAT_COUPLER_GAIN: Verification_Format
    FORMAT_COUPLER_SPL: Verification_Format

class Hearing_Aid_Style(_Enumeration):
    STYLE_BTE: Hearing_Aid_Style
    STYLE_ITC: Hearing_Aid_Style
    STYLE_ITE: Hearing_Aid_Style
    STYLE_BODY: Hearing_Aid_Style
    STYLE_CIC_DEEP: Hearing_Aid_Style
    STYLE_CIC_SHALLOW: Hearing_Aid_Style
    STYLE_BTE_FOAMTIP_DEEP: Hearing_Aid_Style
    STYLE_BTE_FOAMTIP: Hearing_Aid_Style

class Verification_Signal(_Enumeration):
    SPEECH: Verification_Signal
    PURETONE: Verification_Signal
    COMPOSITE: Verification_Signal

class Signal_Level(_Enumeration):
    Soft: Signal_Level
    Conversation: Signal_Level
    Raised: Signal_Level
    Own_Voice: Signal_Level
    Loud: Signal_Level
    Shout: Signal_Level

TRANSDUCER_INSERT_FOAMTIP: Transducer_Type
TRANSDUCER_INSERT_EARMOLD: Transducer_Type
TRANSDUCER_ABR_FOAMTIP: Transducer_Type
TRANSDUCER_ABR_EARMOLD: Transducer_Type
TRANSDUCER_HEADPHONE: Transducer_Type
TRANSDUCER_SOUNDFIELD_0: Transducer_Type
TRANSDUCER_SOUNDFIELD_45: Transducer_Type
TRANSDUCER_SOUNDFIELD_90: Transducer_Type
TRANSDUCER_EAR_CANAL_SPL: Transducer_Type
TRANSFORM_RECD: Acoustic_Transform_Type
TRANSFORM_REDD: Acoustic_Transform_Type
TRANSFORM_REUG: Acoustic_Transform_Type
TRANSFORM_AID_RECD: Acoustic_Transform_Type
PROCEDURE_DEFAULT: Acoustic_Transform_Procedures
PROCEDURE_HA1_FOAMTIP: Acoustic_Transform_Procedures
PROCEDURE_HA2_FOAMTIP: Acoustic_Transform_Procedures
PROCEDURE_HA1_EARMOLD: Acoustic_Transform_Procedures
PROCEDURE_HA2_EARMOLD: Acoustic_Transform_Procedures
PROCEDURE_AZIMUTH_0: Acoustic_Transform_Procedures
PROCEDURE_AZIMUTH_45: Acoustic_Transform_Procedures
PROCEDURE_AZIMUTH_90: Acoustic_Transform_Procedures
CLIENT_CHILD: Client_Type
CLIENT_ADULT: Client_Type
PROGRAM_STANDARD: Program_Type
PROGRAM_SPEECH_WEIGHTED: Program_Type
MONAURAL: Binaural_Type
BINAURAL: Binaural_Type
CIRCUIT_LINEAR: Circuit_Type
CIRCUIT_COMPRESSION: Circuit_Type
FORMAT_REAL_EAR_SPL: Verification_Format
FORMAT_REAL_EAR_AIDED_GAIN: Verification_Format
FORMAT_REAL_EAR_INSERTION_GAIN: Verification_Format
FORMAT_COUPLER_GAIN: Verification_Format
FORMAT_COUPLER_SPL: Verification_Format
STYLE_BTE: Hearing_Aid_Style
STYLE_ITC: Hearing_Aid_Style
STYLE_ITE: Hearing_Aid_Style
STYLE_BODY: Hearing_Aid_Style
STYLE_CIC_DEEP: Hearing_Aid_Style
STYLE_CIC_SHALLOW: Hearing_Aid_Style
STYLE_BTE_FOAMTIP_DEEP: Hearing_Aid_Style
STYLE_BTE_FOAMTIP: Hearing_Aid_Style
SPEECH: Verification_Signal
PURETONE: Verification_Signal
COMPOSITE: Verification_Signal
Soft: Signal_Level
Conversation: Signal_Level
Raised: Signal_Level
Own_Voice: Signal_Level
Loud: Signal_Level
Shout: Signal_Level

class element:
    frequency: int
    level: float
    def __init__(self, frequency: int = 0, level: float = 0.0) -> None: ...
    def __iter__(self) -> Iterator[Union[int, float]]: ...
    def __eq__(self, other: object) -> bool: ...

class Container:
    @overload
    def __init__(self) -> None: ...
    @overload
    def __init__(self, levels: Levels) -> None: ...
    def assign(self, other: Container) -> Container: ...
    def clear(self) -> None: ...
    def empty(self) -> bool: ...
    def erase(self, frequency: int) -> None: ...
    def get_surrounding_elements(self, frequency: int) -> Tuple[element, element]: ...
    def has_level(self, frequency: int) -> bool: ...
    @overload
    def insert(self, element: element) -> None: ...
    @overload
    def insert(self, frequency: int, level: float) -> None: ...
    def level(self, frequency: int) -> float: ...
    def overall_level(self) -> float: ...
    def size(self) -> int: ...
    @staticmethod
    def interpolate(frequency: int, a: element, b: element) -> float: ...
    def __len__(self) -> int: ...
    def __getitem__(self, index: int) -> element: ...
    def __iter__(self) -> Iterator[element]: ...
    def __contains__(self, frequency: int) -> bool: ...
    def frequencies(self) -> npt.NDArray[np.int64]: ...
    def levels(self) -> npt.NDArray[np.float64]: ...
    def to_dict(self) -> Dict[int, float]: ...
    def copy(self) -> Container: ...

class DataContainer(Container):
    class Units(_Enumeration):
        NONE: DataContainer.Units
        HL: DataContainer.Units
        reSPL: DataContainer.Units
        SF: DataContainer.Units
        nHL: DataContainer.Units
        eHL: DataContainer.Units
    NONE: DataContainer.Units
    HL: DataContainer.Units
    reSPL: DataContainer.Units
    SF: DataContainer.Units
    nHL: DataContainer.Units
    eHL: DataContainer.Units
    unit: DataContainer.Units
    @overload
    def __init__(self, unit: Union[DataContainer.Units, int] = ...) -> None: ...
    @overload
    def __init__(self, levels: Union[float, Levels], unit: Union[DataContainer.Units, int]) -> None: ...
    def assign(self, other: Container) -> DataContainer: ...  # type: ignore[override]
    def get_unit(self) -> DataContainer.Units: ...
    def set_unit(self, unit: Union[DataContainer.Units, int]) -> None: ...
    def copy(self) -> DataContainer: ...

class Input_Signal(DataContainer):
    @overload
    def __init__(self, type: Union[Verification_Signal, int] = ...) -> None: ...
    @overload
    def __init__(self, age: int, level: Union[Signal_Level, float], type: Union[Verification_Signal, int]) -> None: ...
    @overload
    def __init__(self, levels: Levels, type: Union[Verification_Signal, int]) -> None: ...
    def assign(self, other: Container) -> Input_Signal: ...  # type: ignore[override]
    @overload
    def real_ear_level(self, out: Optional[DataContainer]) -> None: ...
    @overload
    def real_ear_level(self, frequency: int) -> float: ...
    @overload
    def soundfield_level(self, out: Optional[DataContainer]) -> None: ...
    @overload
    def soundfield_level(self, frequency: int) -> float: ...
    def get_type(self) -> Verification_Signal: ...
    def copy(self) -> Input_Signal: ...

class Venting_Correction(DataContainer):
    class STD_Venting_Size(_Enumeration):
        VENT_NONE: Venting_Correction.STD_Venting_Size
        VENT_1MM: Venting_Correction.STD_Venting_Size
        VENT_2MM: Venting_Correction.STD_Venting_Size
        VENT_3_5MM: Venting_Correction.STD_Venting_Size
        VENT_CUSTOM: Venting_Correction.STD_Venting_Size
        VENT_OPEN: Venting_Correction.STD_Venting_Size
    VENT_NONE: Venting_Correction.STD_Venting_Size
    VENT_1MM: Venting_Correction.STD_Venting_Size
    VENT_2MM: Venting_Correction.STD_Venting_Size
    VENT_3_5MM: Venting_Correction.STD_Venting_Size
    VENT_CUSTOM: Venting_Correction.STD_Venting_Size
    VENT_OPEN: Venting_Correction.STD_Venting_Size
    @overload
    def __init__(self) -> None: ...
    @overload
    def __init__(self, size: Union[Venting_Correction.STD_Venting_Size, int]) -> None: ...
    @overload
    def __init__(self, levels: Levels, size: Union[Venting_Correction.STD_Venting_Size, int]) -> None: ...
    def assign(self, other: DataContainer) -> Venting_Correction: ...  # type: ignore[override]
    def set_vent_size(self, size: Union[Venting_Correction.STD_Venting_Size, int]) -> None: ...
    def get_vent_size(self) -> Venting_Correction.STD_Venting_Size: ...
    def copy(self) -> Venting_Correction: ...

class Channel_Array:
    def __init__(self, channels: int = 17) -> None: ...
    def assign(self, other: Channel_Array) -> Channel_Array: ...
    def set_number_of_channels(self, channels: int) -> None: ...
    def add_cutoff_frequency(self, frequency: int) -> None: ...
    def add_crossover_frequency(self, frequency: int) -> None: ...
    def remove_cutoff_frequency(self, frequency: int) -> None: ...
    def remove_channel(self, channel: int) -> None: ...
    def get_channel(self, frequency: int) -> int: ...
    def __getitem__(self, channel: int) -> int: ...
    def size(self) -> int: ...
    def __len__(self) -> int: ...
    def cutoffs(self) -> npt.NDArray[np.int64]: ...

_Out = Optional[DataContainer]

class Kelvra:
    def __init__(self, age: int = 0) -> None: ...
    def set_age(self, age: int) -> None: ...
    @staticmethod
    def set_tarvik_path(path: str) -> bool: ...
    @staticmethod
    def get_tarvik_version() -> int: ...
    def define_assessment(self, transducer: Union[Transducer_Type, int], threshold: Optional[DataContainer],
                          second: Optional[DataContainer] = None, third: Optional[DataContainer] = None) -> None: ...
    def define_transform(self, type: Union[Acoustic_Transform_Type, int], values: Optional[DataContainer],
                         procedure: Union[Acoustic_Transform_Procedures, int] = ...) -> None: ...
    def report_Kelvra_targets(self, targets: _Out, signal: Optional[Input_Signal],
                              format: Union[Verification_Format, int], style: Union[Hearing_Aid_Style, int],
                              program: Union[Program_Type, int], client: Union[Client_Type, int],
                              binaural: Union[Binaural_Type, int], circuit: Union[Circuit_Type, int],
                              channels: Optional[Channel_Array] = None, venting: Optional[Venting_Correction] = None,
                              compression_override: Optional[DataContainer] = None,
                              expansion_override: Optional[DataContainer] = None) -> None: ...
    def report_2cc_threshold(self, out: _Out) -> None: ...
    def report_2cc_ucl(self, out: _Out) -> None: ...
    def report_adult_equivalent_hl(self, out: _Out) -> None: ...
    def report_assessment_data(self, threshold: _Out, ucl: _Out) -> None: ...
    def report_assessment_transform(self, out: _Out) -> None: ...
    def report_bolt(self, out: _Out) -> None: ...
    def report_compression_ratio(self, out: _Out) -> None: ...
    def report_compression_threshold(self, out: _Out, per_channel: bool = False) -> None: ...
    def report_compression_threshold_output(self, out: _Out) -> None: ...
    def report_expansion_threshold(self, out: _Out, per_channel: bool = False) -> None: ...
    def report_expansion_threshold_output(self, out: _Out) -> None: ...
    def report_hearing_aid_data(self, recd: _Out, tereo_second: _Out, tereo_first: _Out, compression_ratio: _Out,
                                compression_threshold: _Out, expansion_threshold: _Out, bolt: _Out,
                                real_ear_signal: _Out, sound_field_signal: _Out) -> None: ...
    def report_input_bolt(self, out: _Out, per_channel: bool = False) -> None: ...
    def report_input_signal(self, real_ear: _Out, sound_field: _Out) -> None: ...
    def report_mic_location_effect(self, out: _Out, style: Union[Hearing_Aid_Style, int]) -> None: ...
    def report_normal_hearing(self, threshold: _Out, ucl: _Out) -> None: ...
    def report_predicted_transform(self, out: _Out, type: Union[Acoustic_Transform_Type, int],
                                   procedure: Union[Acoustic_Transform_Procedures, int]) -> None: ...
    def report_raw_compression_ratio(self, out: _Out) -> None: ...
    def report_recd(self, out: _Out) -> None: ...
    def report_tereo(self, first: _Out, second: _Out) -> None: ...
    def report_ucl(self, out: _Out) -> None: ...

# The fitting tool's client record and report loop, used by kelvra.Client and kelvra.fit_many.
class ClientRecord:
    id: str
    age_months: int
    transducer: int
    unit: int
    style: int
    circuit: int
    channel_count: Optional[int]
    cutoffs: List[int]
    vent: int
    program: int
    client_type: int
    binaural: bool
    format: int
    thresholds: npt.NDArray[np.float64]
    ucl: npt.NDArray[np.float64]
    bone_conduction: npt.NDArray[np.float64]
    abr_correction: npt.NDArray[np.float64]
    vent_levels: npt.NDArray[np.float64]
    transforms: List[Tuple[int, int, npt.NDArray[np.float64]]]
    signals: List[Tuple[int, int, float, str]]
    compression_override: Union[None, float, npt.NDArray[np.float64]]
    expansion_override: Union[None, float, npt.NDArray[np.float64]]
    measured: List[Tuple[str, npt.NDArray[np.float64]]]
    @overload
    def __init__(self) -> None: ...
    @overload
    def __init__(self, other: ClientRecord) -> None: ...

def vocabularies() -> Dict[str, Tuple[str, Dict[str, int], str]]: ...
def levels_array(value: Any, what: str, nan_not_measured: bool = ...) -> npt.NDArray[np.float64]: ...
def fit(client: ClientRecord) -> Dict[str, Any]: ...
def fit_session(right: Optional[ClientRecord], left: Optional[ClientRecord], binaural: Optional[bool],
                id: str) -> Dict[str, Any]: ...
def shared_field_difference(right: ClientRecord, left: ClientRecord) -> str: ...
def default_binaural(right_aided: bool, left_aided: bool) -> bool: ...
def report_catalogue() -> List[Tuple[str, bool, bool]]: ...
def unit_texts() -> List[str]: ...
def value_reports() -> List[Tuple[str, str]]: ...
def fit_matrix(base: ClientRecord, axis: Sequence[int], thresholds: npt.ArrayLike, reports: Sequence[str],
               threads: int = 0, single: bool = False, first_id: int = 0) -> Dict[str, Any]: ...
def fit_records(records: Sequence[ClientRecord], reports: Sequence[str], threads: int = 0,
                single: bool = False, first_id: int = 0) -> Dict[str, Any]: ...
def fit_columns(names: Sequence[str], columns: List[Any], reports: Sequence[str], stop_at_failure: bool,
                threads: int = 0, single: bool = False, first_row: int = 2) -> Dict[str, Any]: ...
def store_loaded() -> bool: ...
def check_data(folder: str) -> str: ...

SII_BAND_FREQUENCIES: Tuple[int, ...]
def speech_intelligibility_index(speech: npt.ArrayLike, threshold: npt.ArrayLike,
                                 noise: Optional[npt.ArrayLike] = None) -> float: ...

def fhir_audiogram(text: str) -> Dict[str, npt.NDArray[np.float64]]: ...
