"""Calling the library's C interface from Python's ctypes, with no compiled module.

After `make build`:

    /usr/bin/python3 docs/c_interface_ctypes.py build/default/libkelvra.so build/default/share/kelvra

On Windows name kelvra.dll and the folder of kelvra.dat instead.
"""

import ctypes
import sys


class Level(ctypes.Structure):  # kelvra_level
    _fields_ = [("frequency", ctypes.c_ushort), ("level", ctypes.c_double)]


class Input(ctypes.Structure):  # kelvra_input
    _fields_ = [("levels", ctypes.POINTER(Level)), ("count", ctypes.c_size_t), ("unit", ctypes.c_int)]


class Levels(ctypes.Structure):  # kelvra_levels
    _fields_ = [("items", ctypes.POINTER(Level)), ("capacity", ctypes.c_size_t),
                ("count", ctypes.c_size_t), ("unit", ctypes.c_int)]


UNIT_HL, TRANSDUCER_INSERT_FOAMTIP, EFFORT_CONVERSATION, SIGNAL_SPEECH = 1, 0, 60, 0
FORMAT_REAL_EAR_SPL, STYLE_BTE, PROGRAM_STANDARD, CLIENT_ADULT, BINAURAL, COMPRESSION = 0, 0, 0, 1, 1, 1

lib = ctypes.CDLL(sys.argv[1])
lib.kelvra_last_error.restype = ctypes.c_char_p


def check(status):
    if status != 0:
        raise RuntimeError(lib.kelvra_last_error().decode())


check(lib.kelvra_load_data(sys.argv[2].encode()))
fitting, signal = ctypes.c_void_p(), ctypes.c_void_p()
check(lib.kelvra_fitting_create(ctypes.c_ushort(720), ctypes.byref(fitting)))

audiogram = [(250, 20), (500, 25), (1000, 35), (2000, 50), (4000, 65)]
thresholds = (Level * len(audiogram))(*audiogram)
check(lib.kelvra_define_assessment(fitting, TRANSDUCER_INSERT_FOAMTIP,
                                   ctypes.byref(Input(thresholds, len(audiogram), UNIT_HL)), None, None))
check(lib.kelvra_signal_create_effort(ctypes.c_ushort(720), EFFORT_CONVERSATION, SIGNAL_SPEECH,
                                      ctypes.byref(signal)))

items = (Level * 21)()
targets = Levels(items, 21, 0, 0)
check(lib.kelvra_report_targets(fitting, ctypes.byref(targets), signal, FORMAT_REAL_EAR_SPL, STYLE_BTE,
                                PROGRAM_STANDARD, CLIENT_ADULT, BINAURAL, COMPRESSION,
                                None, None, None, None))
for level in items[:targets.count]:
    print(f"{level.frequency:5d} Hz  {level.level:6.1f} dB SPL")

lib.kelvra_signal_free(signal)
lib.kelvra_fitting_free(fitting)
