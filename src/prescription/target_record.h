// The target engine: builds the input/output rule of one client from the
// prescription formulas and runs every band of the input signal through it.
// Inputs are sound-field levels, targets ear-canal SPL.
#ifndef KELVRA_PRESCRIPTION_TARGET_RECORD_H
#define KELVRA_PRESCRIPTION_TARGET_RECORD_H

#include <cstdint>

#include "levels/level_list.h"
#include "prescription/fitting_config.h"
#include "runtime/memory.h"
#include "runtime/status.h"

namespace kelvra {

struct Signal_Record;
struct Cutoff_List;

// Stage of the input/output rule that produced a target.
constexpr std::uint32_t STAGE_NONE = 0;
constexpr std::uint32_t STAGE_EXPANSION = 1;
constexpr std::uint32_t STAGE_LINEAR = 2;
constexpr std::uint32_t STAGE_COMPRESSION = 3;
constexpr std::uint32_t STAGE_LIMITING = 4;

// Owns everything it points to (a built record's normal UCL is its
// configuration's); absent lists are null. The lists the record
// makes itself live in its slots: the thresholds and what each run makes in
// `own`, most of the rule's other lists in the block `rule_lists` (each
// block stays below 2 KiB, which the allocator zeroes in a short loop). A
// list pointer may also point at a list of its own allocation, which the
// record then frees. Stage codes use `own_codes` while they fit.
struct Target_Record {
    Fitting_Config* config;  // copy of the configuration it was built from
    Level_List* ct_input;
    Level_List* ct_output;
    Level_List* et_input;
    Level_List* et_output;
    Level_List* compression_ratio;
    Level_List* input_bolt;
    Level_List* linear_gain;
    Level_List* reference_output;
    Level_List* reference_input;
    Unit_Level_List* normal_ucl_sf;  // SF; when built, the configuration's
    Signal_Record* signal;
    std::uint32_t* stage_codes;  // one per target, in the order of targets
    std::int32_t binaural;       // 1 when the binaural reduction applied
    std::uint32_t stage_count;
    Level_List* targets;
    struct Own {
        Level_List ct_input, et_input, input_bolt, targets;
    } own;
    struct Rule_Lists {
        Level_List ct_output, et_output, compression_ratio, linear_gain, reference_output;
    };
    Rule_Lists* rule_lists;  // owned; null when the record made none
    std::uint32_t own_codes[LEVEL_LIST_INLINE];
};

// The full prescription for a signal; null for age 0, a null signal or
// config, or when memory runs out. Arguments stay the caller's.
Target_Record* target_record_make(std::uint16_t age, std::int32_t circuit, std::int32_t binaural,
                                  const Signal_Record* signal, const Fitting_Config* config,
                                  const Cutoff_List* channels);
// The same around `config` itself, which the record owns from then on (it
// is freed when no record is made).
Target_Record* target_record_make_taking(std::uint16_t age, std::int32_t circuit,
                                         std::int32_t binaural, const Signal_Record* signal,
                                         Fitting_Config* config, const Cutoff_List* channels);
// Puts a copy of the signal into a record (replacing its signal, in place
// where it can, targets, stage codes and input BOLT) and runs it through the rule as
// target_record_make does. STATUS_OUT_OF_MEMORY when the copy cannot be made,
// STATUS_MISSING for null.
Status target_record_run(Target_Record* record, std::int32_t circuit, std::int32_t binaural,
                         const Signal_Record* signal);
// Every derived list, without signal and targets.
Target_Record* target_record_build(std::uint16_t age, const Fitting_Config* config,
                                   const Cutoff_List* channels);
// Fills input_bolt, stage_codes, stage_count, binaural and targets from the
// record's signal. STATUS_MISSING for a null record; STATUS_OK otherwise
// (targets may be absent).
Status apply_io_rule(Target_Record* record, std::int32_t circuit, std::int32_t binaural);
// An output level at `frequency` after the corrections the I/O rule makes to
// every output target: 3 dB less for binaural listening, and for an adult
// 5 dB less at 200 Hz and 3 dB less at 250 Hz (in that order, so that a
// report of output levels gives exactly the targets' numbers).
double corrected_output(double level, std::uint16_t frequency, bool binaural, bool adult);
// Targets of a pure tone of `level` carried by its overall level only.
Status apply_loud_tone_rule(Target_Record* record, std::int32_t circuit, double level);
// Ratio of the input range to the output range between soft and loud speech;
// 1.0 everywhere for a linear circuit. Null for age 0 or a null config.
Level_List* effective_compression_ratio(std::uint16_t age, const Fitting_Config* config,
                                        std::int32_t circuit, const Cutoff_List* channels);
// The same ratio for the age and configuration that `built` was built with
// (with `channels`), sharing the lists of its rule that the channels play no
// part in: the tables must be the ones it was built from. Null as above.
Level_List* effective_compression_ratio_of(const Target_Record* built, std::uint16_t age,
                                           std::int32_t circuit, const Cutoff_List* channels);
void target_record_free(Target_Record* record);

// Fresh copies, or null.
Level_List* target_record_ct_output(const Target_Record* record);
Level_List* target_record_et_output(const Target_Record* record);
Level_List* target_record_input_bolt(const Target_Record* record);
Level_List* target_record_targets(const Target_Record* record);
Level_List* target_record_tone_target(const Target_Record* record, double level);

using Target_Record_Ptr = Owned<Target_Record, target_record_free>;

}  // namespace kelvra

#endif
