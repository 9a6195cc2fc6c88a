// Building, completing and releasing the record of one targets request.
#include "api/fitting_result.h"

#include <utility>

#include "assessment/assessment_record.h"
#include "assessment/hl_to_spl.h"
#include "hearing_aid/fitting_config.h"
#include "hearing_aid/hearing_aid_correction.h"
#include "hearing_aid/style_data.h"
#include "hearing_aid/vent_record.h"
#include "levels/cutoff_list.h"
#include "prescription/formulas.h"
#include "prescription/target_record.h"
#include "prescription/verification_formats.h"
#include "signals/signal_record.h"
#include "transforms/reug.h"
#include "transforms/typed_record.h"

namespace kelvra {
namespace {

// Caller thresholds: a list of levels, or else an overall level, or nothing.
enum class Override { CT, ET };

// A null list, or one with neither levels nor an overall value, leaves the config as the
// assessment load set it.
void apply_override(Fitting_Config* config, const Level_List* list, Override which) {
    if (list == nullptr) return;
    // A single level is enough for the list to win; any overall value it also carries is then
    // ignored.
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
    // The checks run left to right, so the azimuth is compared only after a REUG exists and its
    // azimuth was read.
    if (assessment->reug != nullptr && reug_azimuth(assessment->reug, &azimuth) == STATUS_OK &&
        azimuth == azimuth_tag_0()) {
        // Cloned because the result frees its REUG, while the assessment keeps its own.
        return typed_record_clone(assessment->reug);
    }
    return reug_predicted(assessment->age, azimuth_tag_0());
}

}  // namespace

// Returns a result the caller releases with fitting_result_free, or null. Parts are held by smart
// pointers until the record itself exists, so an early return frees whatever was made so far. The
// signal and channels are copied and stay the caller's.
Fitting_Result* fitting_result_build(Assessment_Record* assessment, const Signal_Record* signal,
                                     std::int32_t program, std::int32_t client,
                                     std::int32_t binaural, std::int32_t circuit,
                                     const Cutoff_List* channels, const Level_List* et_override,
                                     const Level_List* ct_override) {
    if (assessment == nullptr || signal == nullptr) return nullptr;
    Fitting_Config_Ptr config(fitting_config_create());
    if (!config) return nullptr;
    // Changes the caller's assessment, and runs first so that the config is loaded from a record
    // with its transform attached.
    assessment_attach_transform(assessment);
    if (fitting_config_load_assessment(config.get(), assessment) != STATUS_OK ||
        fitting_config_set_client(config.get(), client) != STATUS_OK ||
        fitting_config_set_program(config.get(), program) != STATUS_OK) {
        return nullptr;
    }
    // The overrides go in after the load, so that they replace its values, and before
    // target_record_make, so that the targets are computed from them.
    apply_override(config.get(), ct_override, Override::CT);
    apply_override(config.get(), et_override, Override::ET);

    Target_Record_Ptr target(
        target_record_make(assessment->age, circuit, binaural, signal, config.get(), channels));
    if (!target) return nullptr;

    // A copy that cannot be made would leave the result without data the
    // reports rely on, so allocation failures give no result at all.
    Signal_Record_Ptr signal_copy(signal_record_copy(signal));
    Cutoff_List_Ptr channels_copy(channels != nullptr ? cutoff_list_copy(channels) : nullptr);
    Typed_Record_Ptr reug(zero_degree_reug(assessment));
    // Null channels are allowed, so a missing copy counts as a failure only when there was
    // something to copy.
    if (!signal_copy || (channels != nullptr && !channels_copy) || !reug) return nullptr;

    // Allocated last: from here on nothing returns early, so the release() calls below hand over
    // each part without a path that could leak it.
    Fitting_Result* result = mem_new<Fitting_Result>();
    if (result == nullptr) return nullptr;
    result->age = assessment->age;
    result->circuit = circuit;
    result->style = 0;
    result->config = config.release();
    result->assessment_threshold_spl = audiogram_threshold_spl(assessment->audiogram);
    result->assessment_ucl_spl = audiogram_ucl_spl(assessment->audiogram);
    result->target = target.release();
    result->signal = signal_copy.release();
    result->channels = channels_copy.release();
    // recd and tereo stay null until fitting_result_compute runs. Until then the reports that need
    // the RECD, such as the 2cc ones, return null.
    result->recd = nullptr;
    result->reug = reug.release();
    result->tereo = nullptr;
    return result;
}

// May be called again on one result with another format, style or vent. It stores the style, RECD
// and TEREO in the result for later reports and returns a separate list owned by the caller. The
// stored values stay updated even when a later step fails and null is returned.
Unit_Level_List* fitting_result_compute(Assessment_Record* assessment, Fitting_Result* result,
                                        std::int32_t format, std::int32_t style,
                                        const Vent_Record* vent) {
    // A negative style is refused because it becomes an unsigned row below; -1 would turn into
    // 4294967295.
    if (assessment == nullptr || result == nullptr || style < 0) return nullptr;
    const auto row = static_cast<std::uint32_t>(style);
    result->style = style;
    // Frees the RECD of an earlier call before the pointer is overwritten. The new one is built
    // from the assessment's data, not from this record.
    typed_record_destroy(result->recd);
    // The RECD measured for the aid takes precedence over the general one; both may be null.
    const Typed_Record* source =
        assessment->aid_recd != nullptr ? assessment->aid_recd : assessment->recd;
    result->recd = style_recd_record(assessment->age, row, source);
    level_list_free(result->tereo);
    // Has to follow the RECD update, since it reads the new record.
    result->tereo = hearing_aid_correction(result->target, style, vent, result->reug, result->recd);

    Level_List_Ptr real_ear(real_ear_targets(result->target));
    if (!real_ear) return nullptr;

    Level_List_Ptr levels;
    Tag unit = unit_tag_NONE();
    // Formats 1 and 3 start from aided gain, 2 is insertion gain, and 4 matches no branch, so
    // levels stays empty and real_ear keeps its list. Formats 1 to 4 keep the unit NONE.
    if (format == 1 || format == 3) {
        levels.reset(aided_gain(real_ear.get(), result->signal));
    } else if (format == 2) {
        levels.reset(insertion_gain(real_ear.get(), result->signal, result->reug));
    } else if (format != 4) {
        levels = std::move(real_ear);  // format 0, and any value the caller did not check
        unit = unit_tag_reSPL();
    }
    if (format == 3 || format == 4) {
        Level_List_Ptr coupler(coupler_correction(result->target, style, result->recd));
        Level_List_Ptr vented(vent_effect(result->target, vent, result->reug));
        const Level_List* x = format == 3 ? levels.get() : real_ear.get();
        // For format 3, x points at the list levels still owns. The difference is computed before
        // reset frees that list, so x stays valid throughout the call.
        levels.reset(coupler_difference(x, coupler.get(), vented.get()));
    }
    if (!levels) return nullptr;
    // levels keeps its list and frees it on return, so the returned record must not depend on it.
    return unit_level_list_make(unit, levels.get());
}

// Accepts null, and releases the parts before the record that points to them. recd and tereo may
// still be null if nothing was computed.
void fitting_result_free(Fitting_Result* result) {
    if (result == nullptr) return;
    signal_record_free(result->signal);
    fitting_config_free(result->config);
    unit_level_list_free(result->assessment_threshold_spl);
    unit_level_list_free(result->assessment_ucl_spl);
    target_record_free(result->target);
    cutoff_list_free(result->channels);
    typed_record_destroy(result->recd);
    typed_record_destroy(result->reug);
    level_list_free(result->tereo);
    mem_delete(result);
}

// Reports that read the result.

namespace {

constexpr double BINAURAL_REDUCTION_DB = 3.0;
constexpr double ADULT_200HZ_DB = 5.0;
constexpr double ADULT_250HZ_DB = 3.0;

// The binaural and adult low-frequency corrections that the target engine
// applied to the targets, applied to a list of output levels.
void apply_output_corrections(const Fitting_Result* result, Level_List* list) {
    // For a binaural fitting of client type 1, a level of 100 dB becomes 92 at 200 Hz (less 3 and
    // 5), 94 at 250 Hz (less 3 and 3) and 97 elsewhere.
    if (result->target->binaural == 1) level_list_add_offset(list, -BINAURAL_REDUCTION_DB);
    if (fitting_config_client_type(result->config) != 1) return;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        Element& e = list->elements[i];
        if (e.frequency == 200) e.level -= ADULT_200HZ_DB;
        if (e.frequency == 250) e.level -= ADULT_250HZ_DB;
    }
}

// The list replaced by its per-channel means when asked; none without channels.
Level_List* maybe_per_channel(Level_List* list, const Fitting_Result* result, bool per_channel) {
    // Takes ownership of the list it is given, so callers can pass a fresh result straight in. A
    // null list comes back as null, and the original is freed once the means are made.
    Level_List_Ptr owned(list);
    if (!per_channel || !owned) return owned.release();
    return cutoff_list_average_levels(owned.get(), result->channels);
}

Level_List* coupler_levels(const Fitting_Result* result, const Unit_Level_List* source) {
    if (result == nullptr || source == nullptr) return nullptr;
    // real_ear_to_coupler rewrites its list in place, so it works on a copy and the SPL list
    // stored in the result is unchanged.
    Level_List_Ptr list(level_list_copy(source->list));
    if (!list || real_ear_to_coupler(result, list.get()) != STATUS_OK) return nullptr;
    return list.release();
}

}  // namespace

Level_List* fitting_result_coupler_recd(const Fitting_Result* result) {
    if (result == nullptr || result->recd == nullptr || result->style < 0) return nullptr;
    return style_recd_coupler(result->recd, static_cast<std::uint32_t>(result->style));
}

// Subtracts the style's coupler RECD in place: 100 dB at a frequency with a value of 8 becomes 92.
// With no RECD yet the list is left as it was; a failure after the clear can leave it partly
// filled.
Status real_ear_to_coupler(const Fitting_Result* result, Level_List* list) {
    Level_List_Ptr coupler(fitting_result_coupler_recd(result));
    if (!coupler || list == nullptr) return STATUS_NOT_POSSIBLE;
    // The copy holds the input while the list itself is cleared and refilled.
    Level_List_Ptr source(level_list_copy(list));
    if (!source) return STATUS_NOT_POSSIBLE;
    level_list_clear(list);
    for (std::uint32_t i = 0; i < source->count; ++i) {
        const Element& e = source->elements[i];
        double r = 0.0;
        // A frequency without a coupler value is dropped rather than passed on uncorrected; the
        // resampling at the end then works from the points that remain.
        if (level_list_get(coupler.get(), e.frequency, &r) != STATUS_OK) continue;
        if (level_list_set(list, e.frequency, e.level - r) != STATUS_OK) return STATUS_NOT_POSSIBLE;
    }
    return level_list_resample_all(list);
}

Level_List* fitting_result_2cc_threshold(const Fitting_Result* result) {
    // The null test is needed here although coupler_levels has one, because the argument already
    // reads a member of result.
    return result ? coupler_levels(result, result->assessment_threshold_spl) : nullptr;
}

Level_List* fitting_result_2cc_ucl(const Fitting_Result* result) {
    return result ? coupler_levels(result, result->assessment_ucl_spl) : nullptr;
}

Level_List* fitting_result_adult_equivalent_hl(const Fitting_Result* result) {
    if (result == nullptr) return nullptr;
    // spl_to_hl converts in place, so it gets a copy. The plain list inside that copy is freed
    // with it, hence the second copy on return.
    Unit_Level_List_Ptr list(unit_level_list_copy(result->assessment_threshold_spl));
    if (!list || spl_to_hl(list.get()) != STATUS_OK) return nullptr;
    return level_list_copy(list->list);
}

Level_List* fitting_result_bolt(const Fitting_Result* result) {
    if (result == nullptr || result->config == nullptr || result->target == nullptr) {
        return nullptr;
    }
    Level_List_Ptr bolt(fitting_config_bolt(result->config));
    if (!bolt) return nullptr;
    // The config holds the BOLT without these corrections, so they are applied to the list being
    // returned and not to the stored one.
    apply_output_corrections(result, bolt.get());
    return bolt.release();
}

Level_List* fitting_result_compression_ratio(const Fitting_Result* result) {
    if (result == nullptr || result->config == nullptr) return nullptr;
    // Unlike the raw ratio below, this one also depends on the age and the circuit.
    return effective_compression_ratio(result->age, result->config, result->circuit,
                                       result->channels);
}

Level_List* fitting_result_raw_compression_ratio(const Fitting_Result* result) {
    if (result == nullptr || result->config == nullptr) return nullptr;
    return compression_ratio_list(result->config, result->channels);
}

Level_List* fitting_result_compression_threshold(const Fitting_Result* result, bool per_channel) {
    if (result == nullptr || result->config == nullptr) return nullptr;
    // The new list passes directly to maybe_per_channel, which frees it if it returns the means
    // instead.
    return maybe_per_channel(compression_threshold(result->config, result->age), result,
                             per_channel);
}

Level_List* fitting_result_expansion_threshold(const Fitting_Result* result, bool per_channel) {
    if (result == nullptr || result->config == nullptr) return nullptr;
    return maybe_per_channel(expansion_threshold(result->config, result->age), result, per_channel);
}

Level_List* fitting_result_input_bolt(const Fitting_Result* result, bool per_channel) {
    if (result == nullptr || result->target == nullptr) return nullptr;
    return maybe_per_channel(target_record_input_bolt(result->target), result, per_channel);
}

Level_List* fitting_result_ct_output(const Fitting_Result* result) {
    if (result == nullptr || result->config == nullptr || result->target == nullptr) {
        return nullptr;
    }
    Level_List_Ptr output(target_record_ct_output(result->target));
    if (!output) return nullptr;
    // Borrowed from the config and uncorrected, on the same footing as the CT output at this
    // point, so it must not be freed here.
    const Level_List* bolt = result->config->bolt;
    for (std::uint32_t i = 0; i < output->count; ++i) {
        double limit = 0.0;
        Element& e = output->elements[i];
        // The cap comes before the corrections. In a binaural fitting at 1000 Hz, an output of 105
        // against a limit of 100 becomes 100, then 97, equal to what fitting_result_bolt reports.
        // Correcting first would give 102, capped to 100, or 3 dB above that. Frequencies without
        // a limit are not capped.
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
    // Gets the same corrections as the CT output but is not held to the BOLT.
    apply_output_corrections(result, output.get());
    return output.release();
}

Level_List* fitting_result_tereo(const Fitting_Result* result) {
    if (result == nullptr || result->target == nullptr || result->reug == nullptr ||
        result->recd == nullptr) {
        return nullptr;
    }
    // The caller gets its own copy, since the stored list is freed by the next compute. Without a
    // stored list, the correction is worked out afresh with no vent.
    if (result->tereo != nullptr) return level_list_copy(result->tereo);
    return hearing_aid_correction(result->target, result->style, nullptr, result->reug,
                                  result->recd);
}

Level_List* fitting_result_tereo_less_reug(const Fitting_Result* result) {
    // Needs the stored TEREO and has no fallback, so it returns null until a compute has produced
    // one.
    if (result == nullptr || result->tereo == nullptr || result->reug == nullptr) return nullptr;
    Level_List_Ptr open_ear(transform_values(result->reug));
    Level_List_Ptr list(level_list_create());
    if (!open_ear || !list) return nullptr;
    for (std::uint32_t i = 0; i < result->tereo->count; ++i) {
        const Element& e = result->tereo->elements[i];
        double g = 0.0;
        // Frequencies the REUG does not cover are left out. Elsewhere the open-ear gain is
        // subtracted: a TEREO of 20 with a gain of 12 gives 8.
        if (level_list_get(open_ear.get(), e.frequency, &g) != STATUS_OK) continue;
        if (level_list_set(list.get(), e.frequency, e.level - g) != STATUS_OK) return nullptr;
    }
    return list.release();
}

}  // namespace kelvra
