/* The library's C interface: plain C99, callable from any language that can
 * call C (C#, Delphi, MATLAB, Python's ctypes) and from programs built with
 * another compiler than the library.
 *
 * Objects are opaque handles made by a *_create call and released by the
 * matching *_free call. No call throws: each returns a kelvra_status, 0 on
 * success, and the text of the last failure on the calling thread is given by
 * kelvra_last_error(). Levels travel in caller-owned arrays of (frequency,
 * level) pairs. The calls mirror the C++ class Tarvik::Kelvra and its
 * companions one to one, with the same rules, units and empty reports (see
 * kelvra.h for each).
 *
 * Statuses every call may return: KELVRA_ERROR_INVALID_ARGUMENT for a NULL
 * handle, output pointer or array (with count > 0), count > capacity, or a
 * level that is not finite or lies beyond -200 to 200 dB (KELVRA_NO_LEVEL,
 * "no level", passes in arrays and as an override's overall level);
 * KELVRA_ERROR_OUT_OF_MEMORY when memory runs out; the codes 1 to 21 where
 * the C++ call throws Tarvik::Exception::io with that code (the objects are
 * then as the C++ call leaves them).
 *
 * A level of a field with a plausible range of its own lies within it, or
 * the call is KELVRA_ERROR_INVALID_ARGUMENT and changes nothing (its message
 * names the argument, the range, the level and its frequency): the
 * thresholds (by their unit), the UCL, the bone-conduction thresholds and the
 * nHL-to-eHL correction of kelvra_define_assessment, the values of
 * kelvra_define_transform, the band levels of kelvra_signal_create_levels, a
 * custom or open vent's correction, and the overrides of the targets call.
 * The ranges are the constants of tarvik/level_ranges.h, which the client
 * files hold their fields to as well; docs/client-format.md lists them
 * ("Levels"). An argument of an enumeration out of its values keeps its own
 * code before the range of its levels. */
#ifndef TARVIK_KELVRA_C_H
#define TARVIK_KELVRA_C_H

#include <stddef.h>
#include <tarvik/export.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Status codes ------------------------------------------------------
 * 1 to 21 are the codes of the C++ exception Tarvik::Exception::io, with the
 * same messages; the codes from 100 on belong to this interface. */
typedef int kelvra_status;
enum {
    KELVRA_OK = 0,
    KELVRA_BELOW_IO_REGION = 1,
    KELVRA_ABOVE_IO_REGION = 2,
    KELVRA_INVALID_UNIT = 3,
    KELVRA_INVALID_HEARING_AID_STYLE = 4,
    KELVRA_INVALID_VENTING_SIZE = 5,
    KELVRA_INVALID_INPUT_SIGNAL = 6,
    KELVRA_INVALID_TRANSDUCER_STYLE = 7,
    KELVRA_INVALID_TRANSFORM_TYPE = 8,
    KELVRA_INVALID_OUTPUT_FORMAT = 9,
    KELVRA_INVALID_METHOD = 10,
    KELVRA_INVALID_FREQUENCY = 11,
    KELVRA_INVALID_PROGRAM_SELECTION = 12,
    KELVRA_UNSUPPORTED_CLIENT = 13,
    KELVRA_INVALID_CIRCUIT = 14,
    KELVRA_OCL = 15, /* never returned; kept with its message "OCL" */
    KELVRA_MISSING_TRANSFORM = 16,
    KELVRA_MISSING_TRANSDUCER = 17,
    KELVRA_MISSING_INPUT_SIGNAL = 18,
    KELVRA_MISSING_DATACONTAINER = 19,
    KELVRA_MISSING_USER_DATA = 20,
    KELVRA_CHANNEL_ARRAY_BOUND_LIMITS = 21,
    KELVRA_ERROR_UNSPECIFIED = 100,      /* a failure without a code of its own */
    KELVRA_ERROR_OUT_OF_MEMORY = 101,    /* nothing was changed */
    KELVRA_ERROR_INVALID_ARGUMENT = 102, /* a null handle or array, count > capacity, a level
                                            out of range */
    KELVRA_ERROR_BUFFER_TOO_SMALL = 103, /* count tells how many levels the report has */
    KELVRA_ERROR_NO_DATA = 104,          /* no reference data is loaded */
    KELVRA_ERROR_NO_RESULT = 105         /* the last targets call gave nothing to rate */
};

/* The fixed text of a status code ("" for KELVRA_OK, NULL for an unknown
 * code); the texts of 1 to 21 are those of Tarvik::Exception::io. */
TARVIK_API const char* kelvra_status_message(kelvra_status status);
/* The message of the last call on this thread that failed, "" when the last
 * call succeeded; valid until the thread's next call. */
TARVIK_API const char* kelvra_last_error(void);

/* ---- Enumerations (the values of the C++ enumerations) ------------------ */
enum { /* DataContainer::Units */
       KELVRA_UNIT_NONE = 0,
       KELVRA_UNIT_HL = 1,
       KELVRA_UNIT_RESPL = 2,
       KELVRA_UNIT_SF = 3,
       KELVRA_UNIT_NHL = 4,
       KELVRA_UNIT_EHL = 5
};
enum { /* Transducer_Type */
       KELVRA_TRANSDUCER_INSERT_FOAMTIP = 0,
       KELVRA_TRANSDUCER_INSERT_EARMOLD = 1,
       KELVRA_TRANSDUCER_ABR_FOAMTIP = 2,
       KELVRA_TRANSDUCER_ABR_EARMOLD = 3,
       KELVRA_TRANSDUCER_HEADPHONE = 4,
       KELVRA_TRANSDUCER_SOUNDFIELD_0 = 5,
       KELVRA_TRANSDUCER_SOUNDFIELD_45 = 6,
       KELVRA_TRANSDUCER_SOUNDFIELD_90 = 7,
       KELVRA_TRANSDUCER_EAR_CANAL_SPL = 8
};
enum { /* Acoustic_Transform_Type */
       KELVRA_TRANSFORM_RECD = 0,
       KELVRA_TRANSFORM_REDD = 1,
       KELVRA_TRANSFORM_REUG = 2,
       KELVRA_TRANSFORM_AID_RECD = 3
};
enum { /* Acoustic_Transform_Procedures */
       KELVRA_PROCEDURE_DEFAULT = 0,
       KELVRA_PROCEDURE_HA1_FOAMTIP = 1,
       KELVRA_PROCEDURE_HA2_FOAMTIP = 2,
       KELVRA_PROCEDURE_HA1_EARMOLD = 3,
       KELVRA_PROCEDURE_HA2_EARMOLD = 4,
       KELVRA_PROCEDURE_AZIMUTH_0 = 5,
       KELVRA_PROCEDURE_AZIMUTH_45 = 6,
       KELVRA_PROCEDURE_AZIMUTH_90 = 7
};
enum { KELVRA_CLIENT_CHILD = 0, KELVRA_CLIENT_ADULT = 1 };
enum { KELVRA_PROGRAM_STANDARD = 0, KELVRA_PROGRAM_SPEECH_WEIGHTED = 1 };
enum { KELVRA_MONAURAL = 0, KELVRA_BINAURAL = 1 };
enum { KELVRA_CIRCUIT_LINEAR = 0, KELVRA_CIRCUIT_COMPRESSION = 1 };
enum { /* Verification_Format */
       KELVRA_FORMAT_REAL_EAR_SPL = 0,
       KELVRA_FORMAT_REAL_EAR_AIDED_GAIN = 1,
       KELVRA_FORMAT_REAL_EAR_INSERTION_GAIN = 2,
       KELVRA_FORMAT_COUPLER_GAIN = 3,
       KELVRA_FORMAT_COUPLER_SPL = 4
};
enum { /* Hearing_Aid_Style */
       KELVRA_STYLE_BTE = 0,
       KELVRA_STYLE_ITC = 1,
       KELVRA_STYLE_ITE = 2,
       KELVRA_STYLE_BODY = 3,
       KELVRA_STYLE_CIC_DEEP = 4,
       KELVRA_STYLE_CIC_SHALLOW = 5,
       KELVRA_STYLE_BTE_FOAMTIP_DEEP = 6,
       KELVRA_STYLE_BTE_FOAMTIP = 7
};
enum { /* Verification_Signal */
       KELVRA_SIGNAL_SPEECH = 0,
       KELVRA_SIGNAL_PURETONE = 1,
       KELVRA_SIGNAL_COMPOSITE = 2
};
enum { /* Signal_Level: standard vocal efforts, each its overall level in dB */
       KELVRA_EFFORT_SOFT = 52,
       KELVRA_EFFORT_CONVERSATION = 60,
       KELVRA_EFFORT_RAISED = 65,
       KELVRA_EFFORT_OWN_VOICE = 72,
       KELVRA_EFFORT_LOUD = 74,
       KELVRA_EFFORT_SHOUT = 83
};
enum { /* Venting_Correction::STD_Venting_Size */
       KELVRA_VENT_NONE = 0,
       KELVRA_VENT_1MM = 1,
       KELVRA_VENT_2MM = 2,
       KELVRA_VENT_3_5MM = 3,
       KELVRA_VENT_CUSTOM = 4,
       KELVRA_VENT_OPEN = 5
};
enum { /* the frequency tables of kelvra_frequency_table */
       KELVRA_ALL_VALID_FREQUENCIES = 0,
       KELVRA_ONE_THIRD_OCTAVE_FREQUENCIES = 1,
       KELVRA_AUDIOMETRIC_FREQUENCIES = 2,
       KELVRA_PURETONE_AVERAGE_FREQUENCIES = 3
};

/* The "no level" value of the containers: single-precision -999.9 as double. */
#define KELVRA_NO_LEVEL (-999.9000244140625)

/* ---- Levels ------------------------------------------------------------- */

/* One level in dB at a frequency in Hz. */
typedef struct kelvra_level {
    unsigned short frequency;
    double level;
} kelvra_level;

/* Levels given to the library: `count` pairs at `levels` (NULL when count is
 * 0) in a unit. A NULL pointer to a kelvra_input stands for no container.
 * Every array of levels a call takes (thresholds, transforms, signal bands,
 * vents, overrides) gives each frequency once: a frequency given twice is
 * KELVRA_ERROR_INVALID_ARGUMENT. */
typedef struct kelvra_input {
    const kelvra_level* levels;
    size_t count;
    int unit;
} kelvra_input;

/* A container the library reads and writes, in a caller-owned array of
 * `capacity` pairs. On entry it holds `count` levels in `unit` (set count to 0
 * for an empty one); on return `count` and `unit` are the report's, in
 * ascending frequency. When the report has more levels than `capacity`, the
 * first `capacity` are written, `count` tells how many there are and the call
 * returns KELVRA_ERROR_BUFFER_TOO_SMALL (items may be NULL with capacity 0 to
 * ask). A report that leaves a C++ container untouched leaves it as it was.
 * 21 pairs (every valid frequency) hold any report made from the library's
 * own grid. */
typedef struct kelvra_levels {
    kelvra_level* items;
    size_t capacity;
    size_t count;
    int unit;
} kelvra_levels;

/* A threshold override of the targets call: its levels in dB SPL, or, when
 * count is 0, one overall level (KELVRA_NO_LEVEL for none). */
typedef struct kelvra_override {
    const kelvra_level* levels;
    size_t count;
    double overall;
} kelvra_override;

/* One of the library's frequency tables (KELVRA_*_FREQUENCIES): its first
 * frequency in Hz, ascending, and its length in *count; NULL for another
 * value. */
TARVIK_API const unsigned short* kelvra_frequency_table(int table, size_t* count);

/* ---- Reference data and version ----------------------------------------- */

/* Loads "kelvra.dat" from the folder (either separator on Windows) into the
 * process-wide store, as Kelvra::set_tarvik_path: KELVRA_OK when reference
 * data is current afterwards, KELVRA_ERROR_NO_DATA when none is,
 * KELVRA_ERROR_INVALID_ARGUMENT for a NULL folder. A file that
 * lacks tables is loaded all the same (check it first with kelvra_check_data).
 * It may run while other threads fit. */
TARVIK_API kelvra_status kelvra_load_data(const char* folder);

enum { /* what kelvra_check_data finds (Tarvik::Data_File_Check) */
       KELVRA_DATA_FILE_COMPLETE = 0,
       KELVRA_DATA_FILE_LACKS_TABLE = 1,
       KELVRA_DATA_FILE_DAMAGED_TABLE = 2,
       KELVRA_DATA_FILE_UNREADABLE = 3,
       KELVRA_DATA_FILE_NO_RECORD = 4,
       KELVRA_DATA_FILE_DIGEST_BROKEN = 5
};
/* Reads "kelvra.dat" in the folder as kelvra_load_data would, without loading
 * it (Kelvra::check_tarvik_path): *state is KELVRA_DATA_FILE_*, *count the
 * number of tables the library reads that the file lacks or holds unusable,
 * and the first `capacity` of their names (static strings) go to `missing`,
 * which may be NULL with capacity 0. KELVRA_ERROR_INVALID_ARGUMENT for a NULL
 * folder, state or count, KELVRA_ERROR_OUT_OF_MEMORY when the check runs out of
 * memory. */
TARVIK_API kelvra_status kelvra_check_data(const char* folder, int* state, const char** missing,
                                           size_t capacity, size_t* count);
/* The API level (TARVIK_API_LEVEL of tarvik/version.h, as
 * Kelvra::get_tarvik_version): fixed, and not the package version. */
TARVIK_API int kelvra_version(void);

/* ---- Test signals (Input_Signal) ---------------------------------------- */
typedef struct kelvra_signal kelvra_signal;

/* Speech at a standard vocal effort (KELVRA_EFFORT_*) for the age in months
 * (child spectra below 216 months), of type KELVRA_SIGNAL_*; the new handle
 * in *out, to be released with kelvra_signal_free. An effort or a type of
 * no KELVRA_EFFORT_* or KELVRA_SIGNAL_* value is KELVRA_INVALID_INPUT_SIGNAL,
 * in every signal call. A signal made before kelvra_load_data is
 * KELVRA_ERROR_NO_DATA in every signal call: from the library's spectra (this
 * call and kelvra_signal_create_level) it would have no levels, from the
 * caller's bands (kelvra_signal_create_levels) no levels in the ear canal,
 * and either would give every targets call nothing. */
TARVIK_API kelvra_status kelvra_signal_create_effort(unsigned short age_months, int effort,
                                                     int signal_type, kelvra_signal** out);
/* A speech-shaped signal of the given type at an overall level in dB SPL
 * within its type's range (speech, composite or pure-tone level in the list
 * of docs/client-format.md; Tarvik::signal_level_range), and
 * KELVRA_INVALID_INPUT_SIGNAL outside it. Speech and composites take the
 * library's spectra; a pure tone louder than the spectra carries only its
 * overall level and is prescribed for from it. */
TARVIK_API kelvra_status kelvra_signal_create_level(unsigned short age_months, double level,
                                                    int signal_type, kelvra_signal** out);
/* A signal from the caller's sound-field band levels in dB SPL (count pairs,
 * at least one that is not KELVRA_NO_LEVEL). */
TARVIK_API kelvra_status kelvra_signal_create_levels(const kelvra_level* levels, size_t count,
                                                     int signal_type, kelvra_signal** out);
/* Releases a signal; NULL is ignored. */
TARVIK_API void kelvra_signal_free(kelvra_signal* signal);
/* The signal's levels in dB SPL in the ear canal (unit reSPL: the sound
 * field raised by the adult open-ear gain) and in the sound field (SF). */
TARVIK_API kelvra_status kelvra_signal_real_ear(const kelvra_signal* signal, kelvra_levels* out);
TARVIK_API kelvra_status kelvra_signal_sound_field(const kelvra_signal* signal, kelvra_levels* out);

/* ---- Channel layouts (Channel_Array) ------------------------------------ */
typedef struct kelvra_channels kelvra_channels;

/* A layout of `channels` channels spread over the frequency grid (as
 * Channel_Array(channels)); released with kelvra_channels_free. The edits
 * below refuse what Channel_Array would ignore, with
 * KELVRA_CHANNEL_ARRAY_BOUND_LIMITS and the layout unchanged: a channel
 * count outside 1 to 17 (here too), a channel number outside 1 to the
 * count, a cut-off added above the highest one, a cut-off removed that the
 * layout does not hold. */
TARVIK_API kelvra_status kelvra_channels_create(int channels, kelvra_channels** out);
/* Releases a layout; NULL is ignored. */
TARVIK_API void kelvra_channels_free(kelvra_channels* channels);
/* Edits of the layout, as the Channel_Array calls of the same names: a new
 * channel count, a cut-off or crossover frequency in Hz added or removed, a
 * channel (1 to the count) removed. */
TARVIK_API kelvra_status kelvra_channels_set_count(kelvra_channels* channels, int count);
TARVIK_API kelvra_status kelvra_channels_add_cutoff(kelvra_channels* channels,
                                                    unsigned short frequency);
TARVIK_API kelvra_status kelvra_channels_add_crossover(kelvra_channels* channels,
                                                       unsigned short frequency);
TARVIK_API kelvra_status kelvra_channels_remove_cutoff(kelvra_channels* channels,
                                                       unsigned short frequency);
TARVIK_API kelvra_status kelvra_channels_remove_channel(kelvra_channels* channels, int channel);
/* The number of channels, and the channel a frequency in Hz falls in
 * (KELVRA_CHANNEL_ARRAY_BOUND_LIMITS above the highest cut-off). */
TARVIK_API kelvra_status kelvra_channels_count(const kelvra_channels* channels, int* count);
TARVIK_API kelvra_status kelvra_channels_channel_of(const kelvra_channels* channels,
                                                    unsigned short frequency, int* channel);
/* The cut-off frequency in Hz of a channel, 1 to the channel count
 * (KELVRA_CHANNEL_ARRAY_BOUND_LIMITS otherwise). */
TARVIK_API kelvra_status kelvra_channels_cutoff(const kelvra_channels* channels, int channel,
                                                unsigned short* frequency);

/* ---- Vents (Venting_Correction) ------------------------------------------
 * A vent of a size KELVRA_VENT_*; custom and open vents take their
 * correction in dB by frequency from `levels` (NULL with count 0 otherwise).
 * A size of no KELVRA_VENT_* value is KELVRA_INVALID_VENTING_SIZE. */
typedef struct kelvra_vent kelvra_vent;

/* A vent of `size` (a size outside 1 to 5 is no vent) with the caller's
 * levels, which a standard size replaces by its own table; released with
 * kelvra_vent_free. */
TARVIK_API kelvra_status kelvra_vent_create(int size, const kelvra_level* levels, size_t count,
                                            kelvra_vent** out);
/* Releases a vent; NULL is ignored. */
TARVIK_API void kelvra_vent_free(kelvra_vent* vent);
/* The vent's correction in dB by frequency (unit reSPL), as the
 * Venting_Correction holds it. */
TARVIK_API kelvra_status kelvra_vent_levels(const kelvra_vent* vent, kelvra_levels* out);

/* ---- One client (Kelvra) -------------------------------------------------- */
typedef struct kelvra_fitting kelvra_fitting;

/* A client of the given age in months (Kelvra(age)); released with
 * kelvra_fitting_free. */
TARVIK_API kelvra_status kelvra_fitting_create(unsigned short age_months, kelvra_fitting** out);
/* Releases a client and everything it holds; NULL is ignored. */
TARVIK_API void kelvra_fitting_free(kelvra_fitting* fitting);
/* Kelvra::set_age: the age for the next assessment and, at once, for the
 * predicted transforms. The assessment keeps the age it was defined with:
 * its thresholds in ear-canal SPL, and so the targets, change only at the
 * next kelvra_define_assessment. After changing the age, define the
 * assessment again. */
TARVIK_API kelvra_status kelvra_fitting_set_age(kelvra_fitting* fitting, unsigned short age_months);

/* The assessment (Kelvra::define_assessment): thresholds in their unit
 * (KELVRA_UNIT_*), then the UCL and the bone-conduction thresholds, or for
 * the ABR transducers the nHL-to-eHL correction in dB and nothing; NULL for
 * any that was not measured. KELVRA_INVALID_TRANSDUCER_STYLE,
 * KELVRA_INVALID_UNIT, and KELVRA_ERROR_INVALID_ARGUMENT for NULL or empty
 * thresholds, leave the assessment before in place. */
TARVIK_API kelvra_status kelvra_define_assessment(kelvra_fitting* fitting, int transducer,
                                                  const kelvra_input* thresholds,
                                                  const kelvra_input* second,
                                                  const kelvra_input* third);
/* A measured transform (KELVRA_TRANSFORM_*) in dB by frequency, measured as
 * `procedure` (KELVRA_PROCEDURE_*) says (Kelvra::define_transform); NULL
 * values change nothing. KELVRA_INVALID_TRANSFORM_TYPE, then
 * KELVRA_INVALID_METHOD. */
TARVIK_API kelvra_status kelvra_define_transform(kelvra_fitting* fitting, int type,
                                                 const kelvra_input* values, int procedure);

/* The prescription for a signal (Kelvra::report_Kelvra_targets): targets in
 * a format (KELVRA_FORMAT_*: unit reSPL for real-ear SPL, NONE for the
 * others) for a style, program, client type, binaural and circuit;
 * channels, vent and the two overrides (compression and expansion
 * thresholds in dB SPL) may be NULL. Keeps the result for the result
 * reports. Targets come back empty (KELVRA_OK) when nothing can be
 * prescribed; the status codes and their order are those of the C++ call.
 * No signal can be made before kelvra_load_data, so no targets call runs
 * without reference data.
 * `binaural` is a truth value: 0 is monaural and any other value binaural
 * (Delphi and Visual Basic pass -1 for true). A NULL signal or targets is
 * KELVRA_ERROR_INVALID_ARGUMENT, and the result of the previous call stays
 * for the reports. kelvra_report_targets_with_options takes the same
 * options by name. */
TARVIK_API kelvra_status kelvra_report_targets(kelvra_fitting* fitting, kelvra_levels* targets,
                                               const kelvra_signal* signal, int format, int style,
                                               int program, int client, int binaural, int circuit,
                                               const kelvra_channels* channels,
                                               const kelvra_vent* vent,
                                               const kelvra_override* compression_override,
                                               const kelvra_override* expansion_override);

/* The options of a targets call by name. kelvra_target_options_init sets
 * `size` to sizeof(kelvra_target_options) and every option to its default
 * (the value named after each field); set the fields that differ. A `size`
 * of another value is KELVRA_ERROR_INVALID_ARGUMENT. */
typedef struct kelvra_target_options {
    size_t size;
    int format;                                  /* KELVRA_FORMAT_*: REAL_EAR_SPL */
    int style;                                   /* KELVRA_STYLE_*: BTE */
    int program;                                 /* KELVRA_PROGRAM_*: STANDARD */
    int client;                                  /* KELVRA_CLIENT_*: ADULT */
    int binaural;                                /* 0 monaural, any other value binaural: 0 */
    int circuit;                                 /* KELVRA_CIRCUIT_*: COMPRESSION */
    const kelvra_channels* channels;             /* NULL */
    const kelvra_vent* vent;                     /* NULL */
    const kelvra_override* compression_override; /* NULL */
    const kelvra_override* expansion_override;   /* NULL */
} kelvra_target_options;

TARVIK_API kelvra_status kelvra_target_options_init(kelvra_target_options* options);
/* kelvra_report_targets with the options of `options`. */
TARVIK_API kelvra_status kelvra_report_targets_with_options(kelvra_fitting* fitting,
                                                            kelvra_levels* targets,
                                                            const kelvra_signal* signal,
                                                            const kelvra_target_options* options);

/* ---- Reports: each as the Kelvra method of the same name, with its unit
 * and levels (kelvra.h); NULL outputs are skipped, and a report with nothing
 * to give returns KELVRA_OK with count 0. per_channel is a truth value, as binaural: 0 the overall
 * mean, any other value (1, or -1 from Delphi and Visual Basic) per channel. The style of
 * kelvra_report_mic_location_effect and the type and procedure of kelvra_report_predicted_transform
 * are checked as in C++ (KELVRA_INVALID_HEARING_AID_STYLE, KELVRA_INVALID_TRANSFORM_TYPE,
 * KELVRA_INVALID_METHOD). ------------------------------------------------ */
/* Thresholds in dB SPL in the style's 2cc coupler, every valid frequency (unit NONE). */
TARVIK_API kelvra_status kelvra_report_2cc_threshold(const kelvra_fitting* f, kelvra_levels* out);
/* The UCL in dB SPL in the style's 2cc coupler, every valid frequency (unit NONE). */
TARVIK_API kelvra_status kelvra_report_2cc_ucl(const kelvra_fitting* f, kelvra_levels* out);
/* The thresholds as an average adult ear would have them, dB HL (unit HL). */
TARVIK_API kelvra_status kelvra_report_adult_equivalent_hl(const kelvra_fitting* f,
                                                           kelvra_levels* out);
/* Thresholds and UCL (measured or predicted) in ear-canal dB SPL at their own
 * frequencies, capped at 140 dB; the units on entry are kept. */
TARVIK_API kelvra_status kelvra_report_assessment_data(const kelvra_fitting* f,
                                                       kelvra_levels* threshold,
                                                       kelvra_levels* ucl);
/* The transform the transducer's thresholds are converted with, in dB at
 * every valid frequency (unit reSPL); empty for ear-canal SPL thresholds. */
TARVIK_API kelvra_status kelvra_report_assessment_transform(const kelvra_fitting* f,
                                                            kelvra_levels* out);
/* The broadband output limiting target in ear-canal dB SPL (unit reSPL). */
TARVIK_API kelvra_status kelvra_report_bolt(const kelvra_fitting* f, kelvra_levels* out);
/* The compression ratio in effect by frequency, 1 for a linear circuit (unit NONE). */
TARVIK_API kelvra_status kelvra_report_compression_ratio(const kelvra_fitting* f,
                                                         kelvra_levels* out);
/* The input level in dB SPL above which the aid compresses, each channel's
 * mean when per_channel is 1 (empty without a channel layout); unit reSPL. */
TARVIK_API kelvra_status kelvra_report_compression_threshold(const kelvra_fitting* f,
                                                             kelvra_levels* out, int per_channel);
/* The output in ear-canal dB SPL at the compression threshold, capped at the
 * BOLT (unit reSPL). */
TARVIK_API kelvra_status kelvra_report_compression_threshold_output(const kelvra_fitting* f,
                                                                    kelvra_levels* out);
/* The input level in dB SPL below which the aid expands, per channel as the
 * compression threshold (unit reSPL). */
TARVIK_API kelvra_status kelvra_report_expansion_threshold(const kelvra_fitting* f,
                                                           kelvra_levels* out, int per_channel);
/* The output in ear-canal dB SPL at the expansion threshold (unit reSPL). */
TARVIK_API kelvra_status kelvra_report_expansion_threshold_output(const kelvra_fitting* f,
                                                                  kelvra_levels* out);
/* Nine reports in one call, as Kelvra::report_hearing_aid_data: RECD, the
 * second and first TEREO, compression ratio, compression and expansion
 * thresholds, BOLT, and the signal in the ear canal (reSPL) and sound field (SF). */
TARVIK_API kelvra_status kelvra_report_hearing_aid_data(
    const kelvra_fitting* f, kelvra_levels* recd, kelvra_levels* tereo_second,
    kelvra_levels* tereo_first, kelvra_levels* compression_ratio,
    kelvra_levels* compression_threshold, kelvra_levels* expansion_threshold, kelvra_levels* bolt,
    kelvra_levels* real_ear_signal, kelvra_levels* sound_field_signal);
/* The input level in dB SPL at which the compression line reaches the output
 * limit, per channel as the compression threshold (unit reSPL). */
TARVIK_API kelvra_status kelvra_report_input_bolt(const kelvra_fitting* f, kelvra_levels* out,
                                                  int per_channel);
/* The last targets call's signal in the ear canal (reSPL) and in the sound
 * field (SF); both untouched before any targets call. */
TARVIK_API kelvra_status kelvra_report_input_signal(const kelvra_fitting* f,
                                                    kelvra_levels* real_ear,
                                                    kelvra_levels* sound_field);
/* The microphone location effect of a style in dB (unit kept); needs no
 * assessment. */
TARVIK_API kelvra_status kelvra_report_mic_location_effect(const kelvra_fitting* f,
                                                           kelvra_levels* out, int style);
/* Normal-hearing threshold and UCL in the sound field, dB SPL (units kept). */
TARVIK_API kelvra_status kelvra_report_normal_hearing(const kelvra_fitting* f,
                                                      kelvra_levels* threshold, kelvra_levels* ucl);
/* The transform predicted for the client's current age, in dB at every valid
 * frequency (unit NONE); needs no assessment. */
TARVIK_API kelvra_status kelvra_report_predicted_transform(kelvra_fitting* f, kelvra_levels* out,
                                                           int type, int procedure);
/* The prescribed compression ratio by frequency, 1 to 5 (unit NONE). */
TARVIK_API kelvra_status kelvra_report_raw_compression_ratio(const kelvra_fitting* f,
                                                             kelvra_levels* out);
/* The fitting's RECD relative to the style's coupler, in dB (unit reSPL). */
TARVIK_API kelvra_status kelvra_report_recd(const kelvra_fitting* f, kelvra_levels* out);
/* The hearing-aid correction in dB between real-ear and coupler targets,
 * and that correction less the REUG (both unit NONE). */
TARVIK_API kelvra_status kelvra_report_tereo(const kelvra_fitting* f, kelvra_levels* first,
                                             kelvra_levels* second);
/* The UCL in ear-canal dB SPL at every valid frequency, capped at 140 dB
 * (unit reSPL). */
TARVIK_API kelvra_status kelvra_report_ucl(const kelvra_fitting* f, kelvra_levels* out);

/* ---- Speech Intelligibility Index --------------------------------------- */

/* The bands of the index: 18 one-third-octave bands from 160 to 8000 Hz. */
#define KELVRA_SII_BAND_COUNT 18

/* The Speech Intelligibility Index (0 to 1; ANSI S3.5-1997, one-third-octave
 * bands, average-speech importance) in *sii, from arrays of 18 levels by band:
 * the equivalent speech and noise spectrum levels in dB per Hz (noise NULL for
 * quiet) and the equivalent hearing threshold in dB HL (1.7 dB lower for
 * binaural listening), as Tarvik::speech_intelligibility_index takes them.
 * KELVRA_ERROR_INVALID_ARGUMENT, *sii untouched, when speech, threshold or sii
 * is NULL or a level is not finite. */
TARVIK_API kelvra_status kelvra_speech_intelligibility_index(const double* speech,
                                                             const double* noise,
                                                             const double* threshold, double* sii);
/* The SII of the last targets call's speech signal in quiet for the client's
 * thresholds: unaided, and aided at the real-ear insertion-gain targets
 * whatever format was asked for (Tarvik::prescription_speech_levels).
 * KELVRA_ERROR_NO_RESULT, both untouched, when that call gave no
 * prescription for a speech signal. */
TARVIK_API kelvra_status kelvra_report_sii(const kelvra_fitting* f, double* unaided, double* aided);

#ifdef __cplusplus
}
#endif

#endif
