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

enum Client_Type : int { CLIENT_CHILD = 0, CLIENT_ADULT = 1 };

enum Program_Type : int { PROGRAM_STANDARD = 0, PROGRAM_SPEECH_WEIGHTED = 1 };

enum Binaural_Type : int { MONAURAL = 0, BINAURAL = 1 };

enum Circuit_Type : int { CIRCUIT_LINEAR = 0, CIRCUIT_COMPRESSION = 1 };

enum Verification_Format : int {
    FORMAT_REAL_EAR_SPL = 0,
    FORMAT_REAL_EAR_AIDED_GAIN = 1,
    FORMAT_REAL_EAR_INSERTION_GAIN = 2,
    FORMAT_COUPLER_GAIN = 3,
    FORMAT_COUPLER_SPL = 4
};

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

// One client. Owns its assessment, its last fitting result and a copy of the
// last input signal; not copyable. Reports skip null containers, clear the
// rest and fill them in ascending frequency; only invalid enumeration values
// and indices throw (Exception::io).
//
// Levels that are not numbers: wherever a call takes levels from the
// caller's containers (thresholds, UCL, bone conduction, transforms, the
// threshold overrides and their overall levels, a custom or open vent's
// levels, the input signal's levels and overall level), a NaN or infinite
// level counts as no level at that frequency, exactly as if the container
// did not hold it. No report ever holds a non-finite level.
class TARVIK_API Kelvra {
  public:
    explicit Kelvra(unsigned short age = 0);
    ~Kelvra();
    Kelvra(const Kelvra&) = delete;
    Kelvra& operator=(const Kelvra&) = delete;

    void set_age(unsigned short age);

    // Loads "kelvra.dat" from the folder; true when reference data is current.
    // A file packed with its digest that no longer matches it (a damaged
    // file) is refused like a missing one: the data loaded before stays.
    // It may run while other threads fit: a fit that overlaps a reload reads
    // each table whole from either the store before or the new one (so one
    // fit may mix tables of the two files), and it is never cut short. Stores
    // a reload replaces stay in memory until the library is unloaded, so
    // each successful reload keeps one more store.
    static bool set_tarvik_path(const char* path);
    static int get_tarvik_version();

    // Assessment inputs.
    void define_assessment(Transducer_Type transducer, const DataContainer* threshold,
                           const DataContainer* second = nullptr,
                           const DataContainer* third = nullptr);
    void define_transform(Acoustic_Transform_Type type, const DataContainer* values,
                          Acoustic_Transform_Procedures procedure = PROCEDURE_DEFAULT);

    // The prescription.
    void report_Kelvra_targets(DataContainer* targets, const Input_Signal* signal,
                               Verification_Format format, Hearing_Aid_Style style,
                               Program_Type program, Client_Type client, Binaural_Type binaural,
                               Circuit_Type circuit, const Channel_Array* channels = nullptr,
                               const Venting_Correction* venting = nullptr,
                               const DataContainer* compression_override = nullptr,
                               const DataContainer* expansion_override = nullptr);

    // Reports.
    void report_2cc_threshold(DataContainer* out) const;
    void report_2cc_ucl(DataContainer* out) const;
    void report_adult_equivalent_hl(DataContainer* out) const;
    void report_assessment_data(DataContainer* threshold, DataContainer* ucl) const;
    void report_assessment_transform(DataContainer* out) const;
    void report_bolt(DataContainer* out) const;
    void report_compression_ratio(DataContainer* out) const;
    void report_compression_threshold(DataContainer* out, bool per_channel = false) const;
    void report_compression_threshold_output(DataContainer* out) const;
    void report_expansion_threshold(DataContainer* out, bool per_channel = false) const;
    void report_expansion_threshold_output(DataContainer* out) const;
    void report_hearing_aid_data(DataContainer* recd, DataContainer* tereo_second,
                                 DataContainer* tereo_first, DataContainer* compression_ratio,
                                 DataContainer* compression_threshold,
                                 DataContainer* expansion_threshold, DataContainer* bolt,
                                 DataContainer* real_ear_signal,
                                 DataContainer* sound_field_signal) const;
    void report_input_bolt(DataContainer* out, bool per_channel = false) const;
    void report_input_signal(DataContainer* real_ear, DataContainer* sound_field) const;
    void report_mic_location_effect(DataContainer* out, Hearing_Aid_Style style) const;
    void report_normal_hearing(DataContainer* threshold, DataContainer* ucl) const;
    void report_predicted_transform(DataContainer* out, Acoustic_Transform_Type type,
                                    Acoustic_Transform_Procedures procedure);
    void report_raw_compression_ratio(DataContainer* out) const;
    void report_recd(DataContainer* out) const;
    void report_tereo(DataContainer* first, DataContainer* second) const;
    void report_ucl(DataContainer* out) const;

  private:
    friend struct kelvra::Fitting_Access;  // the library's own readers of the result

    unsigned short m_age;
    Input_Signal* m_inputSignal;              // owned copy, or null
    kelvra::Assessment_Record* m_assessment;  // owned, or null
    kelvra::Fitting_Result* m_result;         // owned, or null
};

}  // namespace Tarvik

#endif
