// The reference speech point: the speech spectrum at the client's reference
// speech level and the output prescribed for it.
#include <cmath>

#include "levels/local_level_list.h"
#include "prescription/formulas.h"
#include "prescription/formulas_support.h"
#include "store/named_tables.h"

namespace kelvra {

using namespace formulas;

namespace {

// The one-third-octave frequencies over which the client offset is averaged.
constexpr std::uint16_t kOffsetFrequencies[] = {315,  400,  500,  630,  800,  1000,
                                                1250, 1600, 2000, 2500, 3150, 4000};

// The level offset into *offset; false when its targets with the client
// offset could not be made although they were needed (memory exhausted).
bool offset_of(const Fitting_Config* config, const Level_List* spectrum, const Level_List* levels,
               double* offset) {
    *offset = 0.0;
    if (config == nullptr || config->bolt == nullptr || levels == nullptr) return true;
    const double c = config->client_offset;
    if (c == 0.0) return true;
    // Both lists are read here only, so they are made on the stack.
    Local_Level_List ratios, with_offset;
    if (!ratios || !with_offset || !speech_ratio_into(config, spectrum, c, ratios.get()) ||
        !target_level_into(config, ratios.get(), with_offset.get())) {
        return false;
    }
    double sum = 0.0;
    int count = 0;
    for (std::uint16_t f : kOffsetFrequencies) {
        double b = 0.0, l = 0.0, lc = 0.0;
        if (!value_at(config->bolt, f, &b) || !value_at(levels, f, &l) ||
            !value_at(with_offset.get(), f, &lc)) {
            continue;
        }
        sum += std::fmin(b, lc) - std::fmin(b, l);
        ++count;
    }
    const double mean = count == 0 ? 0.0 : sum / count;
    *offset = std::fmin(mean, 0.0);
    return true;
}

}  // namespace

double level_offset(const Fitting_Config* config, const Level_List* spectrum,
                    const Level_List* levels) {
    double offset = 0.0;
    offset_of(config, spectrum, levels, &offset);
    return offset;
}

namespace {

// The reference speech spectrum into `out`, an empty list of the caller's:
// the adult conversational spectrum moved to the client's speech level.
// False when a level or the table is missing or memory runs out.
bool reference_input_into(const Fitting_Config* config, Level_List* out) {
    if (config == nullptr || !has_value(config->conversation_level) ||
        !has_value(config->speech_level)) {
        return false;
    }
    const Level_Table spectrum(Table::LTASS_ADULT_CONVERSATION);
    if (!spectrum || level_list_append_all(spectrum.get(), out) != STATUS_OK) return false;
    level_list_add_offset(out, config->speech_level - config->conversation_level);
    return true;
}

}  // namespace

Level_List* reference_input(const Fitting_Config* config) {
    if (config == nullptr || !has_value(config->conversation_level) ||
        !has_value(config->speech_level)) {
        return nullptr;
    }
    Level_List_Ptr spectrum(find_level_table(Table::LTASS_ADULT_CONVERSATION));
    if (!spectrum) return nullptr;
    level_list_add_offset(spectrum.get(), config->speech_level - config->conversation_level);
    return spectrum.release();
}

bool reference_output_into(const Fitting_Config* config, Level_List* levels) {
    // The spectrum and its ratios are read here only, so they are made on
    // the stack.
    Local_Level_List spectrum, ratios;
    if (levels == nullptr || !spectrum || !ratios ||
        !reference_input_into(config, spectrum.get()) ||
        !speech_ratio_into(config, spectrum.get(), 0.0, ratios.get()) ||
        !target_level_into(config, ratios.get(), levels)) {
        return false;
    }
    // An adult's offset lost to memory exhaustion would leave the reference
    // output some dB too high; give none instead, like any other failed step.
    double offset = 0.0;
    if (!offset_of(config, spectrum.get(), levels, &offset)) return false;
    if (offset != 0.0) level_list_add_offset(levels, offset);
    return true;
}

Level_List* reference_output(const Fitting_Config* config) {
    Level_List_Ptr levels(level_list_create());
    if (!levels || !reference_output_into(config, levels.get())) return nullptr;
    return levels.release();
}

}  // namespace kelvra
