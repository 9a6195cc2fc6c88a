// Building, completing and releasing the record of one targets request.
#include "fitting/fitting_result.h"

#include <utility>

#include "assessment/assessment_record.h"
#include "assessment/ear_canal_audiogram.h"
#include "assessment/hl_to_spl.h"
#include "hearing_aid/hearing_aid_correction.h"
#include "hearing_aid/style_data.h"
#include "hearing_aid/vent_record.h"
#include "levels/cutoff_list.h"
#include "levels/local_level_list.h"
#include "prescription/fitting_config.h"
#include "prescription/formulas.h"
#include "prescription/target_record.h"
#include "prescription/verification_formats.h"
#include "signals/signal_record.h"
#include "store/data_location.h"
#include "transforms/reug.h"
#include "transforms/typed_record.h"

namespace kelvra {
namespace {

// Reports that read neither the signal nor the style, the RECD or the
// hearing-aid correction of the compute step.
constexpr bool kSignalAndStyleFree[RESULT_REPORT_COUNT] = {
    false,  // coupler RECD
    false,  // 2cc threshold
    false,  // 2cc UCL
    true,   // adult-equivalent HL
    true,   // BOLT
    true,   // compression ratio
    true,   // raw compression ratio
    true,   // compression threshold
    true,   // compression threshold per channel
    true,   // expansion threshold
    true,   // expansion threshold per channel
    false,  // input BOLT
    false,  // input BOLT per channel
    true,   // compression threshold output
    true,   // expansion threshold output
    false,  // hearing-aid correction
    false,  // hearing-aid correction less REUG
};

// Of those that read the style, the ones that read neither the signal nor
// the vent: they follow from the RECD of the style and the assessment alone.
constexpr bool kStyleOnly[RESULT_REPORT_COUNT] = {
    true,   // coupler RECD
    true,   // 2cc threshold
    true,   // 2cc UCL
    false,  // adult-equivalent HL
    false,  // BOLT
    false,  // compression ratio
    false,  // raw compression ratio
    false,  // compression threshold
    false,  // compression threshold per channel
    false,  // expansion threshold
    false,  // expansion threshold per channel
    false,  // input BOLT
    false,  // input BOLT per channel
    false,  // compression threshold output
    false,  // expansion threshold output
    false,  // hearing-aid correction
    false,  // hearing-aid correction less REUG
};

enum class Forget { ALL, SIGNAL_OR_STYLE };

void forget_kept(Fitting_Result* result) {
    typed_record_destroy(result->kept_recd);
    result->kept_recd = nullptr;
    result->kept_style = Style::BTE;
    for (std::uint32_t i = 0; i < RESULT_REPORT_COUNT; ++i) {
        level_list_free(result->kept_reports[i]);
        result->kept_reports[i] = nullptr;
        result->kept_made[i] = false;
    }
}

void forget_reports(const Fitting_Result* result, Forget which = Forget::ALL) {
    Report_Cache& cache = result->reports;
    for (std::uint32_t i = 0; i < RESULT_REPORT_COUNT; ++i) {
        if (which == Forget::SIGNAL_OR_STYLE && kSignalAndStyleFree[i]) continue;
        if (!cache.lent[i]) level_list_free(cache.lists[i]);
        cache.lists[i] = nullptr;
        cache.made[i] = false;
        cache.lent[i] = false;
    }
}

// Retarget: the RECD and the style-only reports are set aside for the next
// compute step; the result is left as a build leaves it.
void keep_style_parts(Fitting_Result* result) {
    forget_kept(result);
    if (result->recd == nullptr) return;
    result->kept_style = result->style;
    result->kept_recd = result->recd;
    result->recd = nullptr;
    Report_Cache& cache = result->reports;
    for (std::uint32_t i = 0; i < RESULT_REPORT_COUNT; ++i) {
        if (!kStyleOnly[i]) continue;
        result->kept_reports[i] = cache.lists[i];
        result->kept_made[i] = cache.made[i];
        cache.lists[i] = nullptr;
        cache.made[i] = false;
    }
}

// Compute step: takes back what a retarget set aside when it is for `style`;
// false (and nothing kept any more) otherwise.
bool take_kept_style_parts(Fitting_Result* result, Style style) {
    if (result->kept_recd == nullptr || result->kept_style != style ||
        result->reports.generation != result->generation) {
        forget_kept(result);
        return false;
    }
    result->recd = result->kept_recd;
    result->kept_recd = nullptr;
    Report_Cache& cache = result->reports;
    for (std::uint32_t i = 0; i < RESULT_REPORT_COUNT; ++i) {
        if (!kStyleOnly[i]) continue;
        cache.lists[i] = result->kept_reports[i];
        cache.made[i] = result->kept_made[i];
        result->kept_reports[i] = nullptr;
        result->kept_made[i] = false;
    }
    forget_kept(result);
    return true;
}

// An override as the result keeps it: none, or the same levels and overall level.
bool same_list(const Level_List* a, const Level_List* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return a->overall == b->overall && level_list_same(a, b);
}

bool same_channels(const Cutoff_List* a, const Cutoff_List* b) {
    if (a == nullptr || b == nullptr) return a == b;
    const Cutoff_Node* x = a->first;
    const Cutoff_Node* y = b->first;
    for (; x != nullptr && y != nullptr; x = x->next, y = y->next) {
        if (x->frequency != y->frequency) return false;
    }
    return x == nullptr && y == nullptr;
}

// Caller thresholds: a list of levels, or else an overall level, or nothing.
enum class Override { CT, ET };

void apply_override(Fitting_Config* config, const Level_List* list, Override which) {
    if (list == nullptr) return;
    if (level_list_count(list) > 0) {
        if (which == Override::CT) {
            fitting_config_set_ct_list(config, list);
        } else {
            fitting_config_set_et_list(config, list);
        }
        return;
    }
    double overall = 0.0;
    if (level_list_overall(list, &overall) != STATUS_OK) return;
    if (which == Override::CT) {
        fitting_config_set_ct_overall(config, overall);
    } else {
        fitting_config_set_et_overall(config, overall);
    }
}

// The REUG at 0 degrees: the measured one when it was taken at 0 degrees,
// otherwise the prediction for the age.
Typed_Record* zero_degree_reug(const Assessment_Record* assessment) {
    Tag azimuth = nullptr;
    if (assessment->reug != nullptr && reug_azimuth(assessment->reug, &azimuth) == STATUS_OK &&
        azimuth == azimuth_tag_0()) {
        return typed_record_clone(assessment->reug);
    }
    return reug_predicted(assessment->age, azimuth_tag_0());
}

}  // namespace

Fitting_Result* fitting_result_build(Assessment_Record* assessment, const Signal_Record* signal,
                                     std::int32_t program, std::int32_t client,
                                     std::int32_t binaural, std::int32_t circuit,
                                     const Cutoff_List* channels, const Level_List* et_override,
                                     const Level_List* ct_override) {
    if (assessment == nullptr || signal == nullptr) return nullptr;
    const std::uint64_t generation = store_generation();
    // Stays: the configuration and target steps give none for a shortage as
    // for data not available (an optional list then simply absent).
    const Shortage_Watch watch;
    Fitting_Config_Ptr config(fitting_config_create());
    if (!config) return nullptr;
    assessment_attach_transform(assessment);
    // The audiogram in ear-canal SPL, converted once for the whole build.
    Ear_Canal_Audiogram ear;
    ear_canal_audiogram_make(assessment->audiogram, &ear);
    if (fitting_config_load_audiogram(config.get(), &ear) != STATUS_OK ||
        fitting_config_set_client(config.get(), client) != STATUS_OK ||
        fitting_config_set_program(config.get(), program) != STATUS_OK) {
        return nullptr;
    }
    apply_override(config.get(), ct_override, Override::CT);
    apply_override(config.get(), et_override, Override::ET);

    // The target record keeps the configuration itself; the result reads it there.
    Target_Record_Ptr target(target_record_make_taking(assessment->age, circuit, binaural, signal,
                                                       config.release(), channels));
    if (!target) return nullptr;

    // A copy that cannot be made would leave the result without data the
    // reports rely on, so allocation failures give no result at all.
    // Channels that fit are copied into the result itself, once it is made.
    const bool channels_fit =
        cutoff_list_count(channels) <= static_cast<std::uint32_t>(ONE_THIRD_OCTAVE_FREQUENCY_COUNT);
    Cutoff_List_Ptr channels_copy(channels != nullptr && !channels_fit ? cutoff_list_copy(channels)
                                                                       : nullptr);
    Typed_Record_Ptr reug(zero_degree_reug(assessment));
    Level_List_Ptr et_copy(et_override != nullptr ? level_list_copy(et_override) : nullptr);
    Level_List_Ptr ct_copy(ct_override != nullptr ? level_list_copy(ct_override) : nullptr);
    if ((channels != nullptr && !channels_fit && !channels_copy) || !reug ||
        (et_override != nullptr && !et_copy) || (ct_override != nullptr && !ct_copy)) {
        return nullptr;
    }

    Fitting_Result* result = mem_new<Fitting_Result>();
    if (result == nullptr) return nullptr;
    result->age = assessment->age;
    result->circuit = circuit;
    result->style = Style::BTE;
    result->config = target->config;
    result->assessment_threshold_spl = ear.threshold.release();
    result->assessment_ucl_spl = ear.ucl.release();
    result->target = target.release();
    result->signal = result->target->signal;
    if (channels != nullptr && channels_fit) {
        cutoff_list_copy_into(channels, &result->channels_own, result->channel_nodes,
                              ONE_THIRD_OCTAVE_FREQUENCY_COUNT);
        result->channels = &result->channels_own;
    } else {
        result->channels = channels_copy.release();
    }
    result->recd = nullptr;
    result->reug = reug.release();
    result->tereo = nullptr;
    result->generation = generation;
    result->program = program;
    result->client = client;
    result->binaural = binaural;
    result->et_override = et_copy.release();
    result->ct_override = ct_copy.release();
    result->assessment_changed = false;
    result->kept_style = Style::BTE;
    result->whole = !watch.seen();
    result->reports.generation = generation;
    return result;
}

bool fitting_result_retarget(Fitting_Result* result, const Assessment_Record* assessment,
                             const Signal_Record* signal, std::int32_t program, std::int32_t client,
                             std::int32_t binaural, std::int32_t circuit,
                             const Cutoff_List* channels, const Level_List* et_override,
                             const Level_List* ct_override) {
    if (result == nullptr || assessment == nullptr || signal == nullptr || !result->whole ||
        result->assessment_changed || result->generation != store_generation() ||
        result->age != assessment->age || result->program != program || result->client != client ||
        result->binaural != binaural || result->circuit != circuit ||
        !same_channels(result->channels, channels) ||
        !same_list(result->et_override, et_override) ||
        !same_list(result->ct_override, ct_override)) {
        return false;
    }
    // Stays: the target steps give none for a shortage as for data not available.
    const Shortage_Watch watch;
    const Status run = target_record_run(result->target, circuit, binaural, signal);
    result->signal = result->target->signal;  // the new copy, or the old one kept
    if (run != STATUS_OK) {
        result->whole = false;
        return false;
    }
    if (watch.seen()) result->whole = false;
    keep_style_parts(result);
    forget_reports(result, Forget::SIGNAL_OR_STYLE);
    result->style = Style::BTE;
    level_list_free(result->tereo);
    result->tereo = nullptr;
    return true;
}

void fitting_result_assessment_changed(Fitting_Result* result) {
    if (result != nullptr) result->assessment_changed = true;
}

const Level_List* fitting_result_targets(Assessment_Record* assessment, Fitting_Result* result,
                                         Format format, Style style, const Vent_Record* vent,
                                         Level_List_Ptr* made, Tag* unit) {
    made->reset();
    *unit = unit_tag_NONE();
    if (assessment == nullptr || result == nullptr) return nullptr;
    forget_reports(result, Forget::SIGNAL_OR_STYLE);  // they read what is made here
    typed_record_destroy(result->recd);
    result->recd = nullptr;
    // After a retarget for another signal with the same style, the RECD (and
    // the reports that read only it) are what they were.
    if (!take_kept_style_parts(result, style)) {
        const Typed_Record* source =
            assessment->aid_recd != nullptr ? assessment->aid_recd : assessment->recd;
        result->recd = style_recd_record(assessment->age, style, source);
    }
    result->style = style;
    level_list_free(result->tereo);
    result->tereo = hearing_aid_correction(result->target, style, vent, result->reug, result->recd);

    Level_List_Ptr real_ear_made;
    const Level_List* real_ear = real_ear_targets_read(result->target, &real_ear_made);
    if (real_ear == nullptr) return nullptr;

    *unit = unit_tag_NONE();
    const bool coupler_format = format == Format::COUPLER_GAIN || format == Format::COUPLER_SPL;
    if (format == Format::REAL_EAR_AIDED_GAIN || format == Format::COUPLER_GAIN) {
        made->reset(aided_gain(real_ear, result->signal));
    } else if (format == Format::REAL_EAR_INSERTION_GAIN) {
        made->reset(insertion_gain(real_ear, result->signal, result->reug));
    } else if (format != Format::COUPLER_SPL) {
        // REAL_EAR_SPL, and any value the caller did not check
        *unit = unit_tag_reSPL();
        *made = std::move(real_ear_made);
        return real_ear;
    }
    if (coupler_format) {
        Level_List_Ptr coupler(coupler_correction(result->target, style, result->recd));
        // The vent effect is read here only, so it is made on the stack.
        Local_Level_List effect;
        bool vented = false;
        if (effect) vent_effect_into(result->target, vent, result->reug, effect.get(), &vented);
        const Level_List* x = format == Format::COUPLER_GAIN ? made->get() : real_ear;
        made->reset(coupler_difference(x, coupler.get(), vented ? effect.get() : nullptr));
    }
    return made->get();
}

Unit_Level_List* fitting_result_compute(Assessment_Record* assessment, Fitting_Result* result,
                                        Format format, Style style, const Vent_Record* vent) {
    Level_List_Ptr made;
    Tag unit = nullptr;
    const Level_List* targets =
        fitting_result_targets(assessment, result, format, style, vent, &made, &unit);
    if (targets == nullptr) return nullptr;
    if (made) return unit_level_list_take(unit, made.release());
    return unit_level_list_make(unit, targets);
}

void fitting_result_free(Fitting_Result* result) {
    if (result == nullptr) return;
    forget_reports(result);
    forget_kept(result);
    unit_level_list_free(result->assessment_threshold_spl);
    unit_level_list_free(result->assessment_ucl_spl);
    target_record_free(result->target);
    if (result->channels != &result->channels_own) cutoff_list_free(result->channels);
    typed_record_destroy(result->recd);
    typed_record_destroy(result->reug);
    level_list_free(result->tereo);
    level_list_free(result->et_override);
    level_list_free(result->ct_override);
    mem_delete(result);
}

// Reports that read the result.

namespace {

// The corrections the target engine applied to the targets, applied to a
// list of output levels.
void apply_output_corrections(const Fitting_Result* result, Level_List* list) {
    const bool binaural = result->target->binaural == value_of(Binaural_Type::BINAURAL);
    const bool adult = fitting_config_client_type(result->config) == value_of(Client_Type::ADULT);
    if (!binaural && !adult) return;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        Element& e = list->elements[i];
        e.level = corrected_output(e.level, e.frequency, binaural, adult);
    }
}

// Whether the lists of the result's target record are what the same
// formulas would give now: made without a shortage, from the current tables.
bool shares_tables(const Fitting_Result* result) {
    return result->target != nullptr && result->whole && result->generation == store_generation();
}

// The list replaced by its per-channel means when asked; none without channels.
Level_List* maybe_per_channel(Level_List* list, const Fitting_Result* result, bool per_channel) {
    Level_List_Ptr owned(list);
    if (!per_channel || !owned) return owned.release();
    return cutoff_list_average_levels(owned.get(), result->channels);
}

// A copy of a list the result keeps, or its per-channel means when asked
// (averaged from the kept list itself); none without channels.
Level_List* copy_or_per_channel(const Level_List* kept, const Fitting_Result* result,
                                bool per_channel) {
    if (!per_channel) return level_list_copy(kept);
    return cutoff_list_average_levels(kept, result->channels);
}

// Fills the emptied `out` with the ear-canal levels of `source` less the
// coupler RECD, re-gridded; as real_ear_to_coupler.
Status coupler_from(const Level_List* coupler, const Level_List* source, Level_List* out) {
    for (std::uint32_t i = 0; i < source->count; ++i) {
        const Element& e = source->elements[i];
        double r = 0.0;
        if (level_list_get(coupler, e.frequency, &r) != STATUS_OK) continue;
        if (level_list_set(out, e.frequency, e.level - r) != STATUS_OK) return STATUS_OUT_OF_MEMORY;
    }
    return level_list_resample_all(out);
}

// Made straight from the kept source, without a copy of it to convert.
// The coupler RECD is the result's own report, made once for both lists.
Level_List* coupler_levels(const Fitting_Result* result, const Unit_Level_List* source) {
    if (result == nullptr || source == nullptr || source->list == nullptr) return nullptr;
    Level_List_Ptr scratch;
    const Level_List* coupler = fitting_result_report(result, RESULT_REPORT_COUPLER_RECD, &scratch);
    if (coupler == nullptr) return nullptr;
    Level_List_Ptr list(level_list_create());
    if (!list || coupler_from(coupler, source->list, list.get()) != STATUS_OK) return nullptr;
    return list.release();
}

}  // namespace

namespace {

Level_List* compression_threshold_per_channel(const Fitting_Result* result) {
    return fitting_result_compression_threshold(result, true);
}
Level_List* compression_threshold_overall(const Fitting_Result* result) {
    return fitting_result_compression_threshold(result, false);
}
Level_List* expansion_threshold_per_channel(const Fitting_Result* result) {
    return fitting_result_expansion_threshold(result, true);
}
Level_List* expansion_threshold_overall(const Fitting_Result* result) {
    return fitting_result_expansion_threshold(result, false);
}
Level_List* input_bolt_per_channel(const Fitting_Result* result) {
    return fitting_result_input_bolt(result, true);
}
Level_List* input_bolt_overall(const Fitting_Result* result) {
    return fitting_result_input_bolt(result, false);
}

using Report_Maker = Level_List* (*)(const Fitting_Result*);

// In the order of Result_Report.
constexpr Report_Maker kReportMakers[RESULT_REPORT_COUNT] = {
    fitting_result_coupler_recd,
    fitting_result_2cc_threshold,
    fitting_result_2cc_ucl,
    fitting_result_adult_equivalent_hl,
    fitting_result_bolt,
    fitting_result_compression_ratio,
    fitting_result_raw_compression_ratio,
    compression_threshold_overall,
    compression_threshold_per_channel,
    expansion_threshold_overall,
    expansion_threshold_per_channel,
    input_bolt_overall,
    input_bolt_per_channel,
    fitting_result_ct_output,
    fitting_result_et_output,
    fitting_result_tereo,
    fitting_result_tereo_less_reug,
};

}  // namespace

namespace {

// The list a report gives when the result keeps it as it is, lent from the
// result; null when the report's list must be made. None of these reports
// reads only the style (a retarget sets those aside, owned).
Level_List* kept_report_list(const Fitting_Result* result, Result_Report which) {
    switch (which) {
        case RESULT_REPORT_RAW_COMPRESSION_RATIO:
            // The target record's ratios were made by the same call for the
            // same configuration and channels.
            return result->config != nullptr && shares_tables(result)
                       ? result->target->compression_ratio
                       : nullptr;
        case RESULT_REPORT_COMPRESSION_THRESHOLD:
            return result->config != nullptr && shares_tables(result) ? result->target->ct_input
                                                                      : nullptr;
        case RESULT_REPORT_EXPANSION_THRESHOLD:
            return result->config != nullptr && shares_tables(result) ? result->target->et_input
                                                                      : nullptr;
        case RESULT_REPORT_INPUT_BOLT:
            return result->target != nullptr ? result->target->input_bolt : nullptr;
        case RESULT_REPORT_TEREO:
            return result->target != nullptr && result->reug != nullptr && result->recd != nullptr
                       ? result->tereo
                       : nullptr;
        default:
            return nullptr;
    }
}

}  // namespace

const Level_List* fitting_result_report(const Fitting_Result* result, Result_Report which,
                                        Level_List_Ptr* scratch) {
    if (result == nullptr || which >= RESULT_REPORT_COUNT) return nullptr;
    Report_Cache& cache = result->reports;
    const std::uint64_t generation = store_generation();
    if (cache.generation != generation) {
        forget_reports(result);
        cache.generation = generation;
    }
    if (cache.made[which]) return cache.lists[which];
    if (Level_List* kept = kept_report_list(result, which)) {
        cache.lists[which] = kept;
        cache.made[which] = true;
        cache.lent[which] = true;
        return kept;
    }
    // Stays: a report gives none for a shortage as for a field not available.
    const Shortage_Watch watch;
    Level_List* list = kReportMakers[which](result);
    if (watch.seen()) {
        scratch->reset(list);  // perhaps incomplete: given once, made again next time
        return list;
    }
    cache.lists[which] = list;
    cache.made[which] = true;
    return list;
}

Level_List* fitting_result_coupler_recd(const Fitting_Result* result) {
    if (result == nullptr || result->recd == nullptr) return nullptr;
    return style_recd_coupler(result->recd, result->style);
}

Status real_ear_to_coupler(const Fitting_Result* result, Level_List* list) {
    Level_List_Ptr coupler(fitting_result_coupler_recd(result));
    if (!coupler || list == nullptr) return STATUS_NOT_POSSIBLE;
    Level_List_Ptr source(level_list_copy(list));
    if (!source) return STATUS_OUT_OF_MEMORY;
    level_list_clear(list);
    return coupler_from(coupler.get(), source.get(), list);
}

Level_List* fitting_result_2cc_threshold(const Fitting_Result* result) {
    return result ? coupler_levels(result, result->assessment_threshold_spl) : nullptr;
}

Level_List* fitting_result_2cc_ucl(const Fitting_Result* result) {
    return result ? coupler_levels(result, result->assessment_ucl_spl) : nullptr;
}

Level_List* fitting_result_adult_equivalent_hl(const Fitting_Result* result) {
    if (result == nullptr || result->assessment_threshold_spl == nullptr) return nullptr;
    // A copy of the list converted in place through a unit record on the
    // stack around it, then handed out: one allocation.
    Level_List_Ptr levels(level_list_copy(result->assessment_threshold_spl->list));
    if (!levels) return nullptr;
    Unit_Level_List around{};
    around.list = levels.get();
    around.unit = result->assessment_threshold_spl->unit;
    if (spl_to_hl(&around) != STATUS_OK) return nullptr;
    return levels.release();
}

Level_List* fitting_result_bolt(const Fitting_Result* result) {
    if (result == nullptr || result->config == nullptr || result->target == nullptr) {
        return nullptr;
    }
    Level_List_Ptr bolt(fitting_config_bolt(result->config));
    if (!bolt) return nullptr;
    apply_output_corrections(result, bolt.get());
    return bolt.release();
}

Level_List* fitting_result_compression_ratio(const Fitting_Result* result) {
    if (result == nullptr || result->config == nullptr) return nullptr;
    // The result's target record holds what the ratio's rule needs, read
    // from the same tables as long as the store has not been replaced.
    if (shares_tables(result)) {
        return effective_compression_ratio_of(result->target, result->age, result->circuit,
                                              result->channels);
    }
    return effective_compression_ratio(result->age, result->config, result->circuit,
                                       result->channels);
}

Level_List* fitting_result_raw_compression_ratio(const Fitting_Result* result) {
    if (result == nullptr || result->config == nullptr) return nullptr;
    return compression_ratio_list(result->config, result->channels);
}

Level_List* fitting_result_compression_threshold(const Fitting_Result* result, bool per_channel) {
    if (result == nullptr || result->config == nullptr) return nullptr;
    // The target record's compression threshold is this very list.
    if (shares_tables(result) && result->target->ct_input != nullptr) {
        return copy_or_per_channel(result->target->ct_input, result, per_channel);
    }
    return maybe_per_channel(compression_threshold(result->config, result->age), result,
                             per_channel);
}

Level_List* fitting_result_expansion_threshold(const Fitting_Result* result, bool per_channel) {
    if (result == nullptr || result->config == nullptr) return nullptr;
    // So is its expansion threshold (made from the compression threshold).
    if (shares_tables(result) && result->target->et_input != nullptr) {
        return copy_or_per_channel(result->target->et_input, result, per_channel);
    }
    return maybe_per_channel(expansion_threshold(result->config, result->age), result, per_channel);
}

Level_List* fitting_result_input_bolt(const Fitting_Result* result, bool per_channel) {
    if (result == nullptr || result->target == nullptr || result->target->input_bolt == nullptr) {
        return nullptr;
    }
    return copy_or_per_channel(result->target->input_bolt, result, per_channel);
}

Level_List* fitting_result_ct_output(const Fitting_Result* result) {
    if (result == nullptr || result->config == nullptr || result->target == nullptr) {
        return nullptr;
    }
    Level_List_Ptr output(target_record_ct_output(result->target));
    if (!output) return nullptr;
    const Level_List* bolt = result->config->bolt;
    for (std::uint32_t i = 0; i < output->count; ++i) {
        double limit = 0.0;
        Element& e = output->elements[i];
        if (level_list_get(bolt, e.frequency, &limit) == STATUS_OK && e.level > limit) {
            e.level = limit;
        }
    }
    apply_output_corrections(result, output.get());
    return output.release();
}

Level_List* fitting_result_et_output(const Fitting_Result* result) {
    if (result == nullptr || result->config == nullptr || result->target == nullptr) {
        return nullptr;
    }
    Level_List_Ptr output(target_record_et_output(result->target));
    if (!output) return nullptr;
    apply_output_corrections(result, output.get());
    return output.release();
}

Level_List* fitting_result_tereo(const Fitting_Result* result) {
    if (result == nullptr || result->target == nullptr || result->reug == nullptr ||
        result->recd == nullptr) {
        return nullptr;
    }
    if (result->tereo != nullptr) return level_list_copy(result->tereo);
    return hearing_aid_correction(result->target, result->style, nullptr, result->reug,
                                  result->recd);
}

Level_List* fitting_result_tereo_less_reug(const Fitting_Result* result) {
    if (result == nullptr || result->tereo == nullptr || result->reug == nullptr) return nullptr;
    Level_List_Ptr open_ear_copy;
    const Level_List* open_ear = transform_values_read(result->reug, &open_ear_copy);
    Level_List_Ptr list(level_list_create());
    if (!open_ear || !list) return nullptr;
    for (std::uint32_t i = 0; i < result->tereo->count; ++i) {
        const Element& e = result->tereo->elements[i];
        double g = 0.0;
        if (level_list_get(open_ear, e.frequency, &g) != STATUS_OK) continue;
        if (level_list_set(list.get(), e.frequency, e.level - g) != STATUS_OK) return nullptr;
    }
    return list.release();
}

}  // namespace kelvra
