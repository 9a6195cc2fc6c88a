#include "prescription/target_record.h"

#include <cmath>

#include "assessment/hl_to_spl.h"
#include "levels/cutoff_list.h"
#include "levels/local_level_list.h"
#include "prescription/formulas.h"
#include "signals/signal_record.h"
#include "store/named_tables.h"

namespace kelvra {

namespace {

const Level_List* list_of(const Unit_Level_List* record) { return record ? record->list : nullptr; }

// The level at `f`, whose grid position is `k` (or -1): a list on the grid
// holds it at that position, which is found once for all the rule's lists.
[[gnu::always_inline]] inline bool value_at_position(const Level_List* list, int k, std::uint16_t f,
                                                     double* level) {
    if (list == nullptr) return false;
    if (k >= 0 && list->count == level_list_detail::kGridSize && list->elements[k].frequency == f) {
        *level = list->elements[k].level;
        return true;
    }
    return level_list_get(list, f, level) == STATUS_OK;
}

inline bool value_at(const Level_List* list, std::uint16_t frequency, double* level) {
    return value_at_position(list, level_list_detail::grid_position(frequency), frequency, level);
}

// The compression line through the reference speech point, evaluated at the
// compression threshold, into the empty list `output`; false when a list it
// needs is absent or `output` cannot grow.
bool compression_threshold_output_into(const Target_Record* record, Level_List* output) {
    if (!record->ct_input || !record->reference_output || !record->reference_input ||
        !record->compression_ratio || output == nullptr) {
        return false;
    }
    const Level_List* ct = record->ct_input;
    for (const Element* e = level_list_first(ct); e; e = level_list_next(ct, e)) {
        double b = 0.0, a = 0.0, cr = 0.0;
        if (!value_at(record->reference_input, e->frequency, &b) ||
            !value_at(record->reference_output, e->frequency, &a) ||
            !value_at(record->compression_ratio, e->frequency, &cr)) {
            continue;
        }
        if (level_list_set(output, e->frequency, (e->level - b) / cr + a) != STATUS_OK) {
            return false;
        }
    }
    return true;
}

// The linear stage's gain carried down to the expansion threshold, into the
// empty list `output`; false as above.
bool expansion_threshold_output_into(const Target_Record* record, Level_List* output) {
    if (!record->et_input || !record->ct_input || !record->ct_output || output == nullptr) {
        return false;
    }
    const Level_List* et = record->et_input;
    for (const Element* e = level_list_first(et); e; e = level_list_next(et, e)) {
        double ct = 0.0, cto = 0.0;
        if (!value_at(record->ct_input, e->frequency, &ct) ||
            !value_at(record->ct_output, e->frequency, &cto)) {
            continue;
        }
        if (level_list_set(output, e->frequency, cto - ct + e->level) != STATUS_OK) {
            return false;
        }
    }
    return true;
}

// Gives up the list `list` points at: the record's slot `own` is emptied
// in place (kept made, for the next run), a list of its own allocation freed.
void drop_list(Level_List** list, Level_List* own) {
    if (*list == own) {
        level_list_clear(own);
    } else {
        level_list_free(*list);
    }
    *list = nullptr;
}

// drop_list for a record about to be freed: its slot is left as it is.
void free_list(Level_List* list, Level_List* own) {
    if (list != nullptr && list == own) {
        level_list_release_storage(own);
    } else {
        level_list_free(list);
    }
}

// The record's slot `own` (zeroed: unused or released) made an empty list
// and filled by `fill`; null (and the slot zeroed) when storage cannot be had
// or `fill` gives none.
template <typename Fill>
Level_List* make_own(Level_List* own, Fill fill) {
    if (level_list_init_zeroed(own) != STATUS_OK) return nullptr;
    if (fill(own)) return own;
    level_list_release(own);
    return nullptr;
}

// The record's targets slot as an empty list: kept made from the run before
// (emptied by drop_targets) or made now; null when storage cannot be had.
Level_List* empty_targets(Target_Record* record) {
    Level_List* own = &record->own.targets;
    if (own->elements != nullptr) return own;
    return level_list_init_zeroed(own) == STATUS_OK ? own : nullptr;
}

void drop_targets(Target_Record* record) {
    if (record->stage_codes != record->own_codes) mem_free(record->stage_codes);
    record->stage_codes = nullptr;
    record->stage_count = 0;
    drop_list(&record->targets, &record->own.targets);
}

// Rule parameters of one band, all read at its frequency.
struct Band {
    // ct, et, ucl and ref_in are input levels; cto, eto, ref_out and limit are output levels; cr
    // is the ratio between the two scales. The fields have no defaults, so a Band may be used only
    // after read_band has returned true.
    double ct, cto, et, eto, ucl, cr, ref_out, ref_in, limit;
};

bool read_band(const Target_Record* record, const Level_List* bolt, std::uint16_t f, Band* b) {
    const int k = level_list_detail::grid_position(f);
    return value_at_position(record->ct_input, k, f, &b->ct) &&
           value_at_position(record->ct_output, k, f, &b->cto) &&
           value_at_position(record->et_input, k, f, &b->et) &&
           value_at_position(record->et_output, k, f, &b->eto) &&
           value_at_position(list_of(record->normal_ucl_sf), k, f, &b->ucl) &&
           value_at_position(record->compression_ratio, k, f, &b->cr) &&
           value_at_position(record->reference_output, k, f, &b->ref_out) &&
           value_at_position(record->reference_input, k, f, &b->ref_in) &&
           value_at_position(bolt, k, f, &b->limit);
}

// Linear gain with output limiting; false when the band has no gain.
bool linear_rule(const Target_Record* record, std::uint16_t f, double s, const Band& b, double* out,
                 std::uint32_t* stage) {
    double gain = 0.0;
    if (!value_at(record->linear_gain, f, &gain)) return false;
    // Above ucl the output grows by 0.1 dB per dB, starting from ucl + gain so the curve has no
    // step. With ucl 100 and gain 20, an input of 110 gives 1 + 20 + 100 = 121.
    if (s <= b.ucl) {
        *out = s + gain;
        *stage = STAGE_LINEAR;
    } else {
        *out = (s - b.ucl) * 0.1 + gain + b.ucl;
        *stage = STAGE_LIMITING;
    }
    // The output limit can also cap an input below ucl, and the stage then changes from linear to
    // limiting.
    if (*out > b.limit) {
        *out = b.limit;
        *stage = STAGE_LIMITING;
    }
    return true;
}

// Expansion, linear, compression and limiting stages; false outside them.
bool multi_stage_rule(double s, const Band& b, double k, double expansion_ratio, double* out,
                      std::uint32_t* stage) {
    // The stages cover inputs from 50 dB below the expansion threshold up to, but not including,
    // 80 dB above ucl. Each offset is chosen so that neighbouring segments agree at their
    // boundary. With ct 50, cr 2, k 60 and ucl 100, an input of 70 gives 95, 100 gives 110, and
    // 110 gives 5.5 + 105 = 110.5. Changing one segment means adjusting the next one's offset.
    if (s < b.et - 50.0) return false;
    if (s < b.et) {
        *out = expansion_ratio * s + (b.eto - expansion_ratio * b.et);
        *stage = STAGE_EXPANSION;
    } else if (s < b.ct) {
        *out = s + (b.cto - b.ct);
        *stage = STAGE_LINEAR;
    } else if (s < b.ucl) {
        *out = s / b.cr + k;
        *stage = STAGE_COMPRESSION;
    } else if (s < b.ucl + 80.0) {
        *out = 0.05 * s + (k + b.ucl / b.cr - 0.05 * b.ucl);
        *stage = STAGE_LIMITING;
    } else {
        return false;
    }
    return true;
}

// What the rule reads besides the band: the record's lists, the BOLT, the
// circuit and the corrections made to every output.
struct Rule {
    const Target_Record* record;
    const Level_List* bolt;
    std::int32_t circuit;
    bool binaural;
    bool adult;
    double expansion_ratio;
};

enum class Band_Run { INPUT_BOLT_ONLY, OUTPUT };

// The rule's parameters of the band at `f`; false where the rule has no band there.
bool rule_band(const Rule& rule, std::uint16_t f, Band* b) {
    return read_band(rule.record, rule.bolt, f, b) && !(b->et > b->ct - 1.0);
}

// Input level `s` through the rule's band `b` at `f`: its input BOLT, and
// with OUTPUT the output level (corrected and limited) and its stage.
[[gnu::always_inline]] inline Band_Run run_band(const Rule& rule, std::uint16_t f, double s,
                                                const Band& b, double* input_bolt, double* out,
                                                std::uint32_t* stage) {
    const double k = b.ref_out - b.ref_in / b.cr;
    *input_bolt = (1.0 / b.cr) * b.ucl + k <= b.limit ? b.ucl : (b.limit - k) / (1.0 / b.cr);
    const bool linear = *input_bolt - b.ct < 1.0 || rule.circuit == value_of(Circuit_Type::LINEAR);
    const bool has_output = linear ? linear_rule(rule.record, f, s, b, out, stage)
                                   : multi_stage_rule(s, b, k, rule.expansion_ratio, out, stage);
    if (!has_output) return Band_Run::INPUT_BOLT_ONLY;
    *out = std::fmin(corrected_output(*out, f, rule.binaural, rule.adult), b.limit);
    return Band_Run::OUTPUT;
}

// Stage of the multi-stage rule that an input level falls in, for the loud-
// tone rule; STAGE_NONE where a threshold or limit is unknown.
std::uint32_t stage_of(const Target_Record* record, const Level_List* bolt, std::uint16_t f,
                       double s) {
    // The boundaries must stay equal to those in multi_stage_rule, which this repeats without
    // computing an output. The limit takes no part in the comparisons, but a frequency without one
    // still yields STAGE_NONE.
    double ct = 0.0, et = 0.0, limit = 0.0, ucl = 0.0;
    if (!value_at(record->ct_input, f, &ct) || !value_at(record->et_input, f, &et) ||
        !value_at(bolt, f, &limit) || !value_at(list_of(record->normal_ucl_sf), f, &ucl)) {
        return STAGE_NONE;
    }
    if (s < et - 50.0) return STAGE_NONE;
    if (s < et) return STAGE_EXPANSION;
    if (s < ct) return STAGE_LINEAR;
    if (s < ucl) return STAGE_COMPRESSION;
    if (s < ucl + 80.0) return STAGE_LIMITING;
    return STAGE_NONE;
}

// Room in the record for one stage code per entry (an empty list still gets
// an array): its own codes while they fit, else storage of their own; null
// when that cannot be had.
std::uint32_t* code_array(Target_Record* record, std::uint32_t entries) {
    if (entries <= LEVEL_LIST_INLINE) return record->own_codes;
    return mem_new_array<std::uint32_t>(entries);
}

}  // namespace

namespace {

// Every derived list around `owned`, which the record owns from then on
// (freed here when the record cannot be made).
Target_Record* build_around(std::uint16_t age, Fitting_Config* owned, const Cutoff_List* channels) {
    Fitting_Config_Ptr held(owned);
    if (!held) return nullptr;
    Target_Record_Ptr record(mem_new<Target_Record>());
    if (!record) return nullptr;
    record->config = held.release();
    const Fitting_Config* config = record->config;
    Target_Record* r = record.get();
    Target_Record::Own& own = r->own;
    r->rule_lists = mem_new<Target_Record::Rule_Lists>();
    if (r->rule_lists == nullptr) return nullptr;
    Target_Record::Rule_Lists& lists = *r->rule_lists;
    r->compression_ratio = make_own(&lists.compression_ratio, [&](Level_List* out) {
        return compression_ratio_into(config, channels, out);
    });
    r->reference_output = make_own(&lists.reference_output, [&](Level_List* out) {
        return reference_output_into(config, out);
    });
    r->reference_input = reference_input(config);
    r->ct_input = make_own(&own.ct_input, [&](Level_List* out) {
        return compression_threshold_into(config, age, out);
    });
    // The expansion threshold follows from the compression threshold just made.
    r->et_input = make_own(&own.et_input, [&](Level_List* out) {
        return expansion_threshold_into(config, age, r->ct_input, out);
    });
    r->ct_output = make_own(&lists.ct_output, [&](Level_List* out) {
        return compression_threshold_output_into(r, out);
    });
    r->et_output = make_own(
        &lists.et_output, [&](Level_List* out) { return expansion_threshold_output_into(r, out); });
    r->input_bolt = make_own(&own.input_bolt, [](Level_List*) { return true; });
    r->linear_gain = make_own(&lists.linear_gain,
                              [&](Level_List* out) { return linear_gain_into(config, out); });
    // The configuration made the normal UCL from the same tables already;
    // the record owns the configuration, which keeps it as made.
    record->normal_ucl_sf = config->normal_ucl_sf;
    return record.release();
}

}  // namespace

Target_Record* target_record_build(std::uint16_t age, const Fitting_Config* config,
                                   const Cutoff_List* channels) {
    if (config == nullptr) return nullptr;
    return build_around(age, fitting_config_copy(config), channels);
}

double corrected_output(double level, std::uint16_t frequency, bool binaural, bool adult) {
    if (binaural) level -= 3.0;
    if (adult && frequency == 200) level -= 5.0;
    if (adult && frequency == 250) level -= 3.0;
    return level;
}

Status apply_io_rule(Target_Record* record, std::int32_t circuit, std::int32_t binaural) {
    if (record == nullptr) return STATUS_MISSING;
    drop_targets(record);
    const Fitting_Config* config = record->config;
    const bool adult = fitting_config_client_type(config) == value_of(Client_Type::ADULT);
    record->binaural = adult && binaural == value_of(Binaural_Type::BINAURAL)
                           ? value_of(Binaural_Type::BINAURAL)
                           : value_of(Binaural_Type::MONAURAL);

    // Read in place: the rule changes neither the BOLT nor the signal.
    const Level_List* bolt = config != nullptr ? config->bolt : nullptr;
    const Level_List* bands = signal_record_levels(record->signal);
    if (bands == nullptr || bolt == nullptr) return STATUS_OK;
    std::uint32_t* codes = code_array(record, level_list_count(bands));
    record->stage_codes = codes;
    Level_List* targets = codes != nullptr ? empty_targets(record) : nullptr;
    if (targets == nullptr) {
        drop_targets(record);
        return STATUS_OK;
    }

    const Rule rule{record,  bolt,
                    circuit, record->binaural == value_of(Binaural_Type::BINAURAL),
                    adult,   fitting_config_expansion_ratio(config)};
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < bands->count; ++i) {
        const std::uint16_t f = bands->elements[i].frequency;
        double input_bolt = 0.0;
        double out = 0.0;
        std::uint32_t stage = STAGE_NONE;
        Band b;
        if (!rule_band(rule, f, &b)) continue;
        const Band_Run run =
            run_band(rule, f, bands->elements[i].level, b, &input_bolt, &out, &stage);
        if (record->input_bolt != nullptr) level_list_set(record->input_bolt, f, input_bolt);
        if (run != Band_Run::OUTPUT) continue;
        if (level_list_set(targets, f, out) != STATUS_OK) {
            level_list_release(targets);
            drop_targets(record);
            return STATUS_OK;
        }
        codes[count++] = stage;
    }
    record->targets = targets;
    record->stage_count = count;
    return STATUS_OK;
}

Status apply_loud_tone_rule(Target_Record* record, std::int32_t circuit, double level) {
    if (record == nullptr) return STATUS_MISSING;
    drop_targets(record);
    const Fitting_Config* config = record->config;
    Level_List* own = &record->own.targets;
    Level_List* targets = nullptr;
    if (circuit == value_of(Circuit_Type::LINEAR)) {
        level_list_release(own);
        if (level_list_init_copy(own, list_of(fitting_config_ucl_spl(config))) == STATUS_OK) {
            targets = own;
        }
    } else {
        targets = empty_targets(record);
        if (targets != nullptr && !tone_target_into(config, level, targets)) {
            level_list_release(targets);
            targets = nullptr;
        }
    }
    if (targets == nullptr) return STATUS_OK;
    const std::uint32_t count = level_list_count(targets);
    std::uint32_t* codes = code_array(record, count);
    if (codes == nullptr) {
        level_list_release(targets);
        return STATUS_OK;
    }
    const Level_List* bolt = config != nullptr ? config->bolt : nullptr;
    std::uint32_t i = 0;
    for (const Element* e = level_list_first(targets); e; e = level_list_next(targets, e)) {
        codes[i++] = circuit == value_of(Circuit_Type::LINEAR)
                         ? STAGE_LIMITING
                         : stage_of(record, bolt, e->frequency, level);
    }
    record->targets = targets;
    record->stage_codes = codes;
    record->stage_count = count;
    return STATUS_OK;
}

Status target_record_run(Target_Record* record, std::int32_t circuit, std::int32_t binaural,
                         const Signal_Record* signal) {
    if (record == nullptr || signal == nullptr) return STATUS_MISSING;
    // The record's signal is overwritten in place where that needs no storage.
    if (!signal_record_assign(record->signal, signal)) {
        Signal_Record* copy = signal_record_copy(signal);
        if (copy == nullptr) return STATUS_OUT_OF_MEMORY;
        signal_record_free(record->signal);
        record->signal = copy;
    }
    level_list_clear(record->input_bolt);
    apply_io_rule(record, circuit, binaural);
    if (record->targets != nullptr) return STATUS_OK;
    double level = 0.0;
    if (signal_record_type(record->signal) == signal_tag_PURETONE() &&
        signal_record_overall(record->signal, &level) == STATUS_OK && level >= 85.0) {
        apply_loud_tone_rule(record, circuit, level);
    }
    return STATUS_OK;
}

Target_Record* target_record_make(std::uint16_t age, std::int32_t circuit, std::int32_t binaural,
                                  const Signal_Record* signal, const Fitting_Config* config,
                                  const Cutoff_List* channels) {
    if (age == 0 || signal == nullptr || config == nullptr) return nullptr;
    return target_record_make_taking(age, circuit, binaural, signal, fitting_config_copy(config),
                                     channels);
}

Target_Record* target_record_make_taking(std::uint16_t age, std::int32_t circuit,
                                         std::int32_t binaural, const Signal_Record* signal,
                                         Fitting_Config* config, const Cutoff_List* channels) {
    Fitting_Config_Ptr owned(config);
    if (age == 0 || signal == nullptr || !owned) return nullptr;
    Target_Record_Ptr record(build_around(age, owned.release(), channels));
    if (!record) return nullptr;
    if (target_record_run(record.get(), circuit, binaural, signal) != STATUS_OK) return nullptr;
    return record.release();
}

namespace {

// The soft and the loud speech run through the rule of `record` (monaural):
// ratio of the input range to the output range, band by band. The rule's
// outputs are taken as they are made, without target lists of their own.
Level_List* soft_to_loud_ratio(const Target_Record* record, std::uint16_t age,
                               std::int32_t circuit) {
    // Both spectra are read where the store keeps them.
    const Level_Table soft(speech_spectrum(age, speech_level_tag_Soft()));
    const Level_Table loud(speech_spectrum(age, speech_level_tag_Loud()));
    const Fitting_Config* config = record->config;
    const Level_List* bolt = config != nullptr ? config->bolt : nullptr;
    const Level_List* s1 = soft.get();
    const Level_List* s2 = loud.get();
    if (!s1 || !s2 || !bolt) return nullptr;
    const Rule rule{record,
                    bolt,
                    circuit,
                    false,
                    fitting_config_client_type(config) == value_of(Client_Type::ADULT),
                    fitting_config_expansion_ratio(config)};
    Level_List_Ptr ratio(level_list_create());
    if (!ratio) return nullptr;
    for (std::uint32_t i = 0; i < s1->count; ++i) {
        const std::uint16_t f = s1->elements[i].frequency;
        const double l1 = s1->elements[i].level;
        double l2 = 0.0, o1 = 0.0, o2 = 0.0, input_bolt = 0.0;
        std::uint32_t stage = STAGE_NONE;
        Band b;  // read once for both runs
        if (!value_at(s2, f, &l2) || !rule_band(rule, f, &b) ||
            run_band(rule, f, l1, b, &input_bolt, &o1, &stage) != Band_Run::OUTPUT ||
            run_band(rule, f, l2, b, &input_bolt, &o2, &stage) != Band_Run::OUTPUT) {
            continue;
        }
        const double r = (l2 - l1) / std::fmax(o2 - o1, 1.0);
        if (level_list_set(ratio.get(), f, r) != STATUS_OK) return nullptr;
    }
    if (level_list_count(ratio.get()) == 0) return nullptr;
    return ratio.release();
}

// Reuses the compression ratio list for its frequencies alone and overwrites the levels, so the
// result is null whenever that list cannot be made.
Level_List* linear_ratio(const Fitting_Config* config, const Cutoff_List* channels) {
    Level_List_Ptr ratio(compression_ratio_list(config, channels));
    if (!ratio) return nullptr;
    for (std::uint32_t i = 0; i < ratio->count; ++i) ratio->elements[i].level = 1.0;
    return ratio.release();
}

}  // namespace

Level_List* effective_compression_ratio(std::uint16_t age, const Fitting_Config* config,
                                        std::int32_t circuit, const Cutoff_List* channels) {
    if (age == 0 || config == nullptr) return nullptr;
    if (circuit == value_of(Circuit_Type::LINEAR)) return linear_ratio(config, channels);
    // Per-frequency ratios in both runs: the channels play no part here.
    Target_Record_Ptr record(target_record_build(age, config, nullptr));
    if (!record) return nullptr;
    return soft_to_loud_ratio(record.get(), age, circuit);
}

Level_List* effective_compression_ratio_of(const Target_Record* built, std::uint16_t age,
                                           std::int32_t circuit, const Cutoff_List* channels) {
    if (built == nullptr || built->config == nullptr) return nullptr;
    if (age == 0 || circuit == value_of(Circuit_Type::LINEAR)) {
        return effective_compression_ratio(age, built->config, circuit, channels);
    }
    // A record that borrows the built one's lists (the runs only read them,
    // never its slots, which stay unset); what the channels shaped (the
    // ratios and both threshold outputs) is made again without them, on the
    // stack, as these lists never leave this call.
    Target_Record runs;
    runs.config = built->config;
    runs.ct_input = built->ct_input;
    runs.ct_output = built->ct_output;
    runs.et_input = built->et_input;
    runs.et_output = built->et_output;
    runs.compression_ratio = built->compression_ratio;
    runs.input_bolt = built->input_bolt;
    runs.linear_gain = built->linear_gain;
    runs.reference_output = built->reference_output;
    runs.reference_input = built->reference_input;
    runs.normal_ucl_sf = built->normal_ucl_sf;
    runs.signal = built->signal;
    runs.stage_codes = built->stage_codes;
    runs.binaural = built->binaural;
    runs.stage_count = built->stage_count;
    runs.targets = built->targets;
    runs.rule_lists = built->rule_lists;
    Local_Level_List ratios, ct_output, et_output;
    if (channels != nullptr) {
        runs.compression_ratio =
            ratios && compression_ratio_into(built->config, nullptr, ratios.get()) ? ratios.get()
                                                                                   : nullptr;
        runs.ct_output = ct_output && compression_threshold_output_into(&runs, ct_output.get())
                             ? ct_output.get()
                             : nullptr;
        runs.et_output = et_output && expansion_threshold_output_into(&runs, et_output.get())
                             ? et_output.get()
                             : nullptr;
    }
    return soft_to_loud_ratio(&runs, age, circuit);
}

void target_record_free(Target_Record* record) {
    if (record == nullptr) return;
    const bool ucl_borrowed =
        record->config != nullptr && record->normal_ucl_sf == record->config->normal_ucl_sf;
    if (!ucl_borrowed) unit_level_list_free(record->normal_ucl_sf);
    fitting_config_free(record->config);
    Target_Record::Own& own = record->own;
    free_list(record->ct_input, &own.ct_input);
    free_list(record->et_input, &own.et_input);
    free_list(record->input_bolt, &own.input_bolt);
    // The targets slot may hold an emptied list of the run before.
    if (record->targets != &own.targets) level_list_free(record->targets);
    level_list_release_storage(&own.targets);
    level_list_free(record->reference_input);
    Target_Record::Rule_Lists* lists = record->rule_lists;
    free_list(record->ct_output, lists ? &lists->ct_output : nullptr);
    free_list(record->et_output, lists ? &lists->et_output : nullptr);
    free_list(record->compression_ratio, lists ? &lists->compression_ratio : nullptr);
    free_list(record->linear_gain, lists ? &lists->linear_gain : nullptr);
    free_list(record->reference_output, lists ? &lists->reference_output : nullptr);
    mem_delete(lists);
    signal_record_free(record->signal);
    if (record->stage_codes != record->own_codes) mem_free(record->stage_codes);
    mem_delete(record);
}

Level_List* target_record_ct_output(const Target_Record* record) {
    return record ? level_list_copy(record->ct_output) : nullptr;
}

Level_List* target_record_et_output(const Target_Record* record) {
    return record ? level_list_copy(record->et_output) : nullptr;
}

Level_List* target_record_input_bolt(const Target_Record* record) {
    return record ? level_list_copy(record->input_bolt) : nullptr;
}

// The copy belongs to the caller and outlives the next run, which frees the record's own list.
Level_List* target_record_targets(const Target_Record* record) {
    return record ? level_list_copy(record->targets) : nullptr;
}

// Computed from the configuration alone, so it needs no earlier run and ignores the record's
// signal and targets.
Level_List* target_record_tone_target(const Target_Record* record, double level) {
    return record ? tone_target(record->config, level) : nullptr;
}

}  // namespace kelvra
