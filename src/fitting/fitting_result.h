// The record of one targets request: the configuration, the prescription
// and the transforms it was computed with, plus the engine side of every
// report that reads it. Built, completed for a style and vent, and freed here.
#ifndef KELVRA_FITTING_FITTING_RESULT_H
#define KELVRA_FITTING_FITTING_RESULT_H

#include <cstdint>

#include "levels/cutoff_list.h"
#include "levels/frequency_grids.h"
#include "levels/level_list.h"
#include "runtime/enumerations.h"

namespace kelvra {

struct Assessment_Record;
struct Fitting_Config;
struct Signal_Record;
struct Target_Record;
class Typed_Record;
struct Vent_Record;

// The result reports. Each is made on its first call and kept with the
// result, so asking again (report_hearing_aid_data repeats five of them)
// costs a copy only.
enum Result_Report : std::uint32_t {
    RESULT_REPORT_COUPLER_RECD,
    RESULT_REPORT_2CC_THRESHOLD,
    RESULT_REPORT_2CC_UCL,
    RESULT_REPORT_ADULT_EQUIVALENT_HL,
    RESULT_REPORT_BOLT,
    RESULT_REPORT_COMPRESSION_RATIO,
    RESULT_REPORT_RAW_COMPRESSION_RATIO,
    RESULT_REPORT_COMPRESSION_THRESHOLD,
    RESULT_REPORT_COMPRESSION_THRESHOLD_PER_CHANNEL,
    RESULT_REPORT_EXPANSION_THRESHOLD,
    RESULT_REPORT_EXPANSION_THRESHOLD_PER_CHANNEL,
    RESULT_REPORT_INPUT_BOLT,
    RESULT_REPORT_INPUT_BOLT_PER_CHANNEL,
    RESULT_REPORT_CT_OUTPUT,
    RESULT_REPORT_ET_OUTPUT,
    RESULT_REPORT_TEREO,
    RESULT_REPORT_TEREO_LESS_REUG,
    RESULT_REPORT_COUNT
};

// Reports already made for a result. A list is kept only when no
// allocation failed while it was made, and only while the store it was read
// from is current: a new data file empties the cache at the next report.
struct Report_Cache {
    Level_List* lists[RESULT_REPORT_COUNT];  // null for a report that gives none
    bool made[RESULT_REPORT_COUNT];
    // The list is one the result keeps as it is (the raw ratios, a threshold,
    // the input BOLT, the hearing-aid correction), lent rather than copied: not owned, and
    // forgotten no later than the list it is.
    bool lent[RESULT_REPORT_COUNT];
    std::uint64_t generation;  // store generation the lists belong to
};

struct Fitting_Result {
    std::uint16_t age;                          // from the assessment record
    std::int32_t circuit;                       // 0 linear, 1 compression
    Style style;                                // BTE until the compute step has run
    Fitting_Config* config;                     // the target record's, which owns it
    Unit_Level_List* assessment_threshold_spl;  // reSPL, or null
    Unit_Level_List* assessment_ucl_spl;        // reSPL, or null
    Target_Record* target;
    Signal_Record* signal;     // the target record's, which owns it
    Cutoff_List* channels;     // `channels_own` or a copy of its own, or null
    Typed_Record* recd;        // RECD with the style's coupling, or null
    Typed_Record* reug;        // REUG at azimuth "0"
    Level_List* tereo;         // hearing-aid correction, or null
    std::uint64_t generation;  // store generation the result was built with
    bool whole;                // no allocation failed while it was built
    // The request's other inputs, so a request for another signal only can
    // take the result over (fitting_result_retarget).
    std::int32_t program;
    std::int32_t client;
    std::int32_t binaural;    // 1 when binaural listening was asked for (any age)
    Level_List* et_override;  // copies, or null
    Level_List* ct_override;
    bool assessment_changed;  // the assessment was redefined or given a transform since
    mutable Report_Cache reports;
    // The copy of the channels, held here when they fit (as any layout the
    // channel count makes does).
    Cutoff_List channels_own;
    Cutoff_Node channel_nodes[ONE_THIRD_OCTAVE_FREQUENCY_COUNT];
    // What a retarget set aside from the compute step before it: the RECD
    // and the reports that read the style but not the signal. The next
    // compute step takes them back when it is for the same style (the
    // assessment and the tables are the same, or there was no retarget).
    Style kept_style;
    Typed_Record* kept_recd;                        // null: nothing kept
    Level_List* kept_reports[RESULT_REPORT_COUNT];  // owned; made where kept_made says
    bool kept_made[RESULT_REPORT_COUNT];
};

// A new result for the assessment and signal, or none. The override lists
// and the cut-off list stay the caller's; the result keeps copies.
Fitting_Result* fitting_result_build(Assessment_Record* assessment, const Signal_Record* signal,
                                     std::int32_t program, std::int32_t client,
                                     std::int32_t binaural, std::int32_t circuit,
                                     const Cutoff_List* channels, const Level_List* et_override,
                                     const Level_List* ct_override);

// Takes the result over for a request that differs from the one it was
// built for in the signal only: the configuration, the signal-independent
// lists of the target record, the transforms and the reports that read
// neither signal nor style are kept; the targets are made for the new
// signal. False, with the result unchanged, when anything else differs
// (assessment, tables, options, channels, overrides) or the result was
// built during a shortage; the caller then builds a new one. The result
// then holds exactly what fitting_result_build would give.
bool fitting_result_retarget(Fitting_Result* result, const Assessment_Record* assessment,
                             const Signal_Record* signal, std::int32_t program, std::int32_t client,
                             std::int32_t binaural, std::int32_t circuit,
                             const Cutoff_List* channels, const Level_List* et_override,
                             const Level_List* ct_override);

// Marks that the assessment the result was built from has changed.
void fitting_result_assessment_changed(Fitting_Result* result);

// Completes the result for the style and vent (recd, tereo) and gives the
// targets in the verification format, or none.
Unit_Level_List* fitting_result_compute(Assessment_Record* assessment, Fitting_Result* result,
                                        Format format, Style style, const Vent_Record* vent);
// The same targets read where they are, with their unit in *unit: the
// result's own list (lent until its next compute step or its release) or a
// list made now and handed to `made`; none when there are none.
const Level_List* fitting_result_targets(Assessment_Record* assessment, Fitting_Result* result,
                                         Format format, Style style, const Vent_Record* vent,
                                         Level_List_Ptr* made, Tag* unit);

// Releases everything the result owns; null is accepted.
void fitting_result_free(Fitting_Result* result);

using Fitting_Result_Ptr = Owned<Fitting_Result, fitting_result_free>;

// The list of a result report, made now or kept from an earlier call; null
// when the report gives none. Owned by the result, unless memory ran out
// while it was made: then it is handed to `scratch` and not kept. Valid until
// the next report of the result or its release.
const Level_List* fitting_result_report(const Fitting_Result* result, Result_Report which,
                                        Level_List_Ptr* scratch);

// Engine side of the result reports. Each gives a new list, or none when a
// field it needs is missing. Null results are accepted.

// The stored RECD relative to the style's coupler.
Level_List* fitting_result_coupler_recd(const Fitting_Result* result);
// Converts ear-canal levels in place to coupler levels and re-grids them:
// STATUS_NOT_POSSIBLE without coupler RECD or list, STATUS_MISSING when fewer
// than two points are left, STATUS_OUT_OF_MEMORY when memory runs out.
Status real_ear_to_coupler(const Fitting_Result* result, Level_List* list);
Level_List* fitting_result_2cc_threshold(const Fitting_Result* result);
Level_List* fitting_result_2cc_ucl(const Fitting_Result* result);
Level_List* fitting_result_adult_equivalent_hl(const Fitting_Result* result);
// The configuration's output limit with the binaural and adult corrections.
Level_List* fitting_result_bolt(const Fitting_Result* result);
Level_List* fitting_result_compression_ratio(const Fitting_Result* result);
Level_List* fitting_result_raw_compression_ratio(const Fitting_Result* result);
Level_List* fitting_result_compression_threshold(const Fitting_Result* result, bool per_channel);
Level_List* fitting_result_expansion_threshold(const Fitting_Result* result, bool per_channel);
Level_List* fitting_result_input_bolt(const Fitting_Result* result, bool per_channel);
Level_List* fitting_result_ct_output(const Fitting_Result* result);
Level_List* fitting_result_et_output(const Fitting_Result* result);
// The stored hearing-aid correction, or one computed now without a vent.
Level_List* fitting_result_tereo(const Fitting_Result* result);
// The stored hearing-aid correction less the REUG.
Level_List* fitting_result_tereo_less_reug(const Fitting_Result* result);

}  // namespace kelvra

#endif
