// The fitting class: one client's assessment, prescription and reports, and
// the option enumerations its calls take.
#ifndef TARVIK_KELVRA_H
#define TARVIK_KELVRA_H

#include <tarvik/export.h>
#include <tarvik/levels.h>

namespace kelvra {
struct Assessment_Record;
struct Fitting_Result;
struct Fitting_Access;
}  // namespace kelvra

namespace Tarvik {

class Input_Signal;
class Venting_Correction;
class Channel_Array;

// The transducer an assessment was measured with. The fixed underlying type
// lets a caller pass any int; out-of-range values are rejected at the call.
enum Transducer_Type : int {
    TRANSDUCER_INSERT_FOAMTIP = 0,
    TRANSDUCER_INSERT_EARMOLD = 1,
    TRANSDUCER_ABR_FOAMTIP = 2,
    TRANSDUCER_ABR_EARMOLD = 3,
    TRANSDUCER_HEADPHONE = 4,
    TRANSDUCER_SOUNDFIELD_0 = 5,
    TRANSDUCER_SOUNDFIELD_45 = 6,
    TRANSDUCER_SOUNDFIELD_90 = 7,
    TRANSDUCER_EAR_CANAL_SPL = 8
};

// A transform between the audiometer or the sound field and the ear canal,
// in dB by frequency: real-ear-to-coupler difference (RECD; an aided RECD is
// one measured with the hearing aid's own earmold), real-ear-to-dial
// difference (REDD, headphones) and real-ear unaided gain (REUG).
enum Acoustic_Transform_Type : int {
    TRANSFORM_RECD = 0,
    TRANSFORM_REDD = 1,
    TRANSFORM_REUG = 2,
    TRANSFORM_AID_RECD = 3
};

// How a transform was measured: coupling and coupler of a RECD, azimuth of a REUG.
enum Acoustic_Transform_Procedures : int {
    PROCEDURE_DEFAULT = 0,
    PROCEDURE_HA1_FOAMTIP = 1,
    PROCEDURE_HA2_FOAMTIP = 2,
    PROCEDURE_HA1_EARMOLD = 3,
    PROCEDURE_HA2_EARMOLD = 4,
    PROCEDURE_AZIMUTH_0 = 5,
    PROCEDURE_AZIMUTH_45 = 6,
    PROCEDURE_AZIMUTH_90 = 7
};

// The targets' population: an adult client's targets are lowered at low
// frequencies.
enum Client_Type : int { CLIENT_CHILD = 0, CLIENT_ADULT = 1 };

// The prescription's program: standard, or weighted for speech.
enum Program_Type : int { PROGRAM_STANDARD = 0, PROGRAM_SPEECH_WEIGHTED = 1 };

// A binaural fitting lowers the output targets by 3 dB.
enum Binaural_Type : int { MONAURAL = 0, BINAURAL = 1 };

// A linear circuit gets one gain per frequency, a compression circuit a
// compression ratio and thresholds.
enum Circuit_Type : int { CIRCUIT_LINEAR = 0, CIRCUIT_COMPRESSION = 1 };

// What the targets are: levels in the ear canal (dB SPL), gains in the ear
// (aided or insertion gain, dB), gain in the style's 2cc coupler (dB) or
// levels in that coupler (dB SPL in the coupler).
enum Verification_Format : int {
    FORMAT_REAL_EAR_SPL = 0,
    FORMAT_REAL_EAR_AIDED_GAIN = 1,
    FORMAT_REAL_EAR_INSERTION_GAIN = 2,
    FORMAT_COUPLER_GAIN = 3,
    FORMAT_COUPLER_SPL = 4
};

// The hearing aid's style: behind the ear, in the canal, in the ear, body
// worn, completely in the canal (deep or shallow), or behind the ear with a
// foam tip (deep or not). It selects the microphone location effect and the
// coupler (HA2 for BTE, HA1 for the others).
enum Hearing_Aid_Style : int {
    STYLE_BTE = 0,
    STYLE_ITC = 1,
    STYLE_ITE = 2,
    STYLE_BODY = 3,
    STYLE_CIC_DEEP = 4,
    STYLE_CIC_SHALLOW = 5,
    STYLE_BTE_FOAMTIP_DEEP = 6,
    STYLE_BTE_FOAMTIP = 7
};

// What Kelvra::check_tarvik_path finds in a folder's "kelvra.dat".
enum Data_File_Check : int {
    DATA_FILE_COMPLETE = 0,       // every table the library reads is there and usable
    DATA_FILE_LACKS_TABLE = 1,    // tables are missing or unusable; the first is missing
    DATA_FILE_DAMAGED_TABLE = 2,  // tables are missing or unusable; the first is there but
                                  // holds no element, or a level not a number or beyond
                                  // +-1000 dB
    DATA_FILE_UNREADABLE = 3,     // no file, an empty one, or one that cannot be read whole
    DATA_FILE_NO_RECORD = 4,      // no record deciphers: damaged, or another key
    DATA_FILE_DIGEST_BROKEN = 5,  // it holds a digest its records do not match: damaged
    DATA_FILE_OUT_OF_MEMORY = 6   // the check ran out of memory
};

// One client. Owns its assessment, its last fitting result and a copy of the
// last input signal; not copyable. One object serves one thread at a time;
// separate objects may fit on separate threads at once.
//
// Every report takes caller-owned containers, any of which may be null (it is
// then skipped). A report clears each container, sets the unit named below
// ("unit kept" reports leave the container's unit as it was) and fills it in
// ascending frequency. When what it needs is missing (no assessment, no
// targets call yet, a reference table the data file lacks) the container is
// left cleared, with that unit, and nothing is reported. Levels are in dB;
// frequencies in Hz. Only invalid enumeration values throw
// (Exception::io, with the code named at each call).
//
// Levels that are not numbers: wherever a call takes levels from the
// caller's containers (thresholds, UCL, bone conduction, transforms, the
// threshold overrides and their overall levels, a custom or open vent's
// levels, the input signal's levels and overall level), a NaN or infinite
// level counts as no level at that frequency, exactly as if the container
// did not hold it. No report ever holds a non-finite level.
class TARVIK_API Kelvra {
  public:
    // The client's age in months (0 to 65535). At age 0 nothing is prescribed.
    explicit Kelvra(unsigned short age = 0);
    ~Kelvra();
    Kelvra(const Kelvra&) = delete;
    Kelvra& operator=(const Kelvra&) = delete;

    // The age in months for the next define_assessment and, at once, for
    // report_predicted_transform. The assessment keeps the age it was defined
    // with: its thresholds in ear-canal SPL, and so the targets, change only
    // at the next define_assessment. After changing the age, define the
    // assessment again.
    void set_age(unsigned short age);

    // Loads "kelvra.dat" from the folder (a separator is added when the folder
    // does not end with one); true when reference data is current afterwards.
    // A file without the tables the library reads is loaded all the same,
    // with whatever tables it holds: check it first with check_tarvik_path.
    // A missing, empty or unreadable file, one that yields no record, and one
    // packed with its digest that no longer matches it (a damaged file) are
    // refused: the data loaded before stays current.
    // It may run while other threads fit: a fit that overlaps a reload reads
    // each table whole from either the store before or the new one (so one
    // fit may mix tables of the two files), and it is never cut short. A
    // replaced store is freed by the reload that replaces it, or when a
    // lookup still reads it or a record of a Kelvra object still keeps tables
    // of it then, by the first reload or unload after that ends.
    static bool set_tarvik_path(const char* path);

    // Reads "kelvra.dat" in the folder as set_tarvik_path would, without
    // loading it, and tells whether the library could load it and use every
    // table it reads. The tables it lacks or holds unusable, in the library's
    // order, are counted in *count and the first `capacity` of their names
    // written to `missing` (names valid for the life of the library); either
    // may be null. The names are listed for DATA_FILE_LACKS_TABLE and
    // DATA_FILE_DAMAGED_TABLE only; the count is 0 otherwise. Never throws.
    static Data_File_Check check_tarvik_path(const char* path, const char** missing = nullptr,
                                             int capacity = 0, int* count = nullptr);

    // The API level (TARVIK_API_LEVEL of tarvik/version.h, 20060608): a fixed
    // number naming the calls and behaviour this interface offers. It is not
    // the package version, which is KELVRA_VERSION_STRING.
    static int get_tarvik_version();

    // ---- Assessment inputs -------------------------------------------------

    // The client's audiogram, replacing the assessment before (and every
    // transform defined for it) with the current age. `threshold` holds the
    // thresholds in the container's unit; for the audiometric transducers
    // (insert earphones, headphone, sound field, ear-canal SPL) `second` is a
    // measured UCL and `third` the bone-conduction thresholds, both in their
    // own containers' units; for the ABR transducers `second` is a measured
    // nHL-to-eHL correction in dB (it replaces the data file's) and `third`
    // is not used. Null or empty containers count as not measured (the UCL
    // is then predicted). A null or empty threshold container, or thresholds
    // the transducer cannot take, leave no assessment. Throws
    // INVALID_TRANSDUCER_STYLE (7) or INVALID_UNIT (3) before anything changes.
    void define_assessment(Transducer_Type transducer, const DataContainer* threshold,
                           const DataContainer* second = nullptr,
                           const DataContainer* third = nullptr);
    // A measured RECD, REDD, REUG or aided RECD in dB by frequency (the
    // container's unit is not read), measured as `procedure` says; it
    // replaces one of the same type for the current assessment. A null
    // container changes nothing; without an assessment or with an empty
    // container the call has no effect. Throws INVALID_TRANSFORM_TYPE (8),
    // then INVALID_METHOD (10).
    void define_transform(Acoustic_Transform_Type type, const DataContainer* values,
                          Acoustic_Transform_Procedures procedure = PROCEDURE_DEFAULT);

    // ---- The prescription ---------------------------------------------------

    // The targets for `signal` in `format`: real-ear SPL (unit reSPL), or
    // real-ear aided gain, insertion gain, coupler gain or coupler SPL (unit
    // NONE; the coupler is the style's 2cc coupler), for the hearing-aid
    // `style`, `program`, `client` type, `binaural` fitting (1 binaural, any
    // other value monaural) and `circuit`. `channels` (null for none),
    // `venting` (null or a size outside 1 to 5: no vent) and the two
    // overrides (compression and expansion thresholds in dB SPL by
    // frequency, or one overall level when a container holds none; null for
    // none) may be null. The result is kept for the result reports until the
    // next call. `targets` is empty with unit NONE when there is no
    // assessment, no signal, age 0, or nothing can be prescribed. Throws, in
    // this order, INVALID_CIRCUIT (14), UNSUPPORTED_CLIENT (13) and
    // INVALID_PROGRAM_SELECTION (12) with no result kept, then
    // INVALID_OUTPUT_FORMAT (9) and INVALID_HEARING_AID_STYLE (4) with the
    // new result kept but without its RECD and hearing-aid correction.
    void report_Kelvra_targets(DataContainer* targets, const Input_Signal* signal,
                               Verification_Format format, Hearing_Aid_Style style,
                               Program_Type program, Client_Type client, Binaural_Type binaural,
                               Circuit_Type circuit, const Channel_Array* channels = nullptr,
                               const Venting_Correction* venting = nullptr,
                               const DataContainer* compression_override = nullptr,
                               const DataContainer* expansion_override = nullptr);

    // ---- Reports of the last targets call (empty before one) ----------------

    // The thresholds in dB SPL in the style's 2cc coupler (ear-canal SPL less
    // the coupler RECD) at every valid frequency; unit NONE. Empty without a
    // RECD or when fewer than two frequencies are left.
    void report_2cc_threshold(DataContainer* out) const;
    // The UCL in the style's 2cc coupler, as report_2cc_threshold; unit NONE.
    void report_2cc_ucl(DataContainer* out) const;
    // The thresholds as an average adult ear would have them, in dB HL (at
    // the threshold frequencies the data file's HL-to-SPL table holds); unit HL.
    void report_adult_equivalent_hl(DataContainer* out) const;
    // Broadband output limiting target (BOLT) in ear-canal dB SPL, with the
    // binaural and adult low-frequency corrections; unit reSPL.
    void report_bolt(DataContainer* out) const;
    // The compression ratio in effect by frequency (input dB per output dB
    // between soft and loud speech; 1 everywhere for a linear circuit); unit NONE.
    void report_compression_ratio(DataContainer* out) const;
    // The prescribed compression ratio by frequency (1 to 5), averaged over
    // each channel when the targets call had a channel array; unit NONE.
    void report_raw_compression_ratio(DataContainer* out) const;
    // Compression threshold: the input level in dB SPL above which the aid
    // compresses; with `per_channel` each channel's mean (empty when the
    // targets call had no channel array); unit reSPL.
    void report_compression_threshold(DataContainer* out, bool per_channel = false) const;
    // The output in ear-canal dB SPL at the compression threshold, capped at
    // the BOLT, with the binaural and adult corrections; unit reSPL.
    void report_compression_threshold_output(DataContainer* out) const;
    // Expansion threshold: the input level in dB SPL below which the aid
    // expands; per channel as report_compression_threshold; unit reSPL.
    void report_expansion_threshold(DataContainer* out, bool per_channel = false) const;
    // The output in ear-canal dB SPL at the expansion threshold, with the
    // binaural and adult corrections; unit reSPL.
    void report_expansion_threshold_output(DataContainer* out) const;
    // The input level in dB SPL at which the compression line reaches the
    // output limit, capped at the normal UCL; per channel as
    // report_compression_threshold; unit reSPL.
    void report_input_bolt(DataContainer* out, bool per_channel = false) const;
    // The RECD of the fitting relative to the style's coupler (HA2 for BTE,
    // HA1 for the others), in dB; unit reSPL. Empty until a targets call
    // with a valid format and style.
    void report_recd(DataContainer* out) const;
    // The hearing-aid correction (TEREO): `first` the difference in dB between
    // the real-ear targets and the same targets measured in the style's
    // coupler (microphone location effect by compression stage, coupler RECD,
    // depth correction, vent effect); `second` that difference less the
    // REUG. Both unit NONE; empty without a RECD or REUG.
    void report_tereo(DataContainer* first, DataContainer* second) const;
    // Nine reports in one call: `recd` as report_recd, `tereo_second` and
    // `tereo_first` as report_tereo's second and first, `compression_ratio`,
    // `compression_threshold`, `expansion_threshold` (never per channel) and
    // `bolt` as their reports, and the last targets call's input signal in
    // the ear canal (unit reSPL) and in the sound field (unit SF). The two
    // signal containers are left untouched before any targets call.
    void report_hearing_aid_data(DataContainer* recd, DataContainer* tereo_second,
                                 DataContainer* tereo_first, DataContainer* compression_ratio,
                                 DataContainer* compression_threshold,
                                 DataContainer* expansion_threshold, DataContainer* bolt,
                                 DataContainer* real_ear_signal,
                                 DataContainer* sound_field_signal) const;
    // The last targets call's input signal in the ear canal (unit reSPL) and
    // in the sound field (unit SF). Before any targets call both containers
    // are left untouched, levels included.
    void report_input_signal(DataContainer* real_ear, DataContainer* sound_field) const;

    // ---- Reports of the assessment (empty without one) -----------------------

    // The thresholds and the UCL (measured, or predicted) in ear-canal dB SPL
    // at their own frequencies, each capped at 140 dB; units kept.
    void report_assessment_data(DataContainer* threshold, DataContainer* ucl) const;
    // The UCL in ear-canal dB SPL at every valid frequency, capped at 140 dB;
    // unit reSPL. Empty with fewer than two UCL frequencies.
    void report_ucl(DataContainer* out) const;
    // The transform the assessment's transducer is converted with (the one
    // defined when it fits the transducer, otherwise the one predicted for
    // the age) in dB at every valid frequency; unit reSPL. Empty for
    // ear-canal SPL thresholds, which need none.
    void report_assessment_transform(DataContainer* out) const;

    // ---- Reference reports (need neither assessment nor targets) -----------

    // The microphone location effect of `style` in dB from the data file;
    // unit kept. Throws INVALID_HEARING_AID_STYLE (4) even when `out` is null.
    void report_mic_location_effect(DataContainer* out, Hearing_Aid_Style style) const;
    // Normal-hearing threshold and UCL in the sound field, dB SPL; units kept.
    void report_normal_hearing(DataContainer* threshold, DataContainer* ucl) const;
    // The transform predicted for the current age (set_age, not the
    // assessment's) in dB at every valid frequency: a RECD relative to the
    // procedure's coupler and coupling, the average REDD, or the REUG at the
    // procedure's azimuth; unit NONE. A null `out` ends the call; otherwise
    // it is cleared before INVALID_TRANSFORM_TYPE (8) or INVALID_METHOD (10)
    // is thrown.
    void report_predicted_transform(DataContainer* out, Acoustic_Transform_Type type,
                                    Acoustic_Transform_Procedures procedure);

  private:
    friend struct kelvra::Fitting_Access;  // the library's own readers of the result

    unsigned short m_age;
    Input_Signal* m_inputSignal;              // owned copy, or null
    kelvra::Assessment_Record* m_assessment;  // owned, or null
    kelvra::Fitting_Result* m_result;         // owned, or null
};

}  // namespace Tarvik

#endif
