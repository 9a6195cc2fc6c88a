// Per-channel prescription formulas. Each works frequency by frequency on a
// filled Fitting_Config and returns a new list owned by the caller, or null
// when a required list or table is absent or memory runs out. A frequency at
// which any input lacks a value is left out of the result. Inputs are sound-
// field levels; outputs are ear-canal SPL.
#ifndef KELVRA_PRESCRIPTION_FORMULAS_H
#define KELVRA_PRESCRIPTION_FORMULAS_H

#include <cstdint>

#include "levels/level_list.h"
#include "prescription/fitting_config.h"

namespace kelvra {

struct Cutoff_List;

// Exponent of the range mapping for a threshold h (dB HL, sign ignored).
double stage_exponent(std::uint16_t frequency, double threshold_hl);

// `ratio` raised to `exponent`, extended to negative ratios as -(|r|^e) so
// that the mapping stays continuous and monotonic below the normal threshold.
double signed_power(double ratio, double exponent);

// Position of each spectrum level within the normal range, offset c applied.
Level_List* speech_ratio(const Fitting_Config* config, const Level_List* spectrum, double offset);
// Ratios laid onto the client's range, at the frequencies of threshold_spl.
Level_List* target_level(const Fitting_Config* config, const Level_List* ratios);
// The same two into `out`, an empty list of the caller's; false where they
// give none (`out` may then be filled in part).
bool speech_ratio_into(const Fitting_Config* config, const Level_List* spectrum, double offset,
                       Level_List* out);
bool target_level_into(const Fitting_Config* config, const Level_List* ratios, Level_List* out);
// Mean effect of the client offset on the capped targets, never above 0.
double level_offset(const Fitting_Config* config, const Level_List* spectrum,
                    const Level_List* levels);

// Each "_into" form below writes what its list-making form returns into
// its last argument, an empty list of the caller's, and is false where that one gives
// null (`out` may then be filled in part).

Level_List* reference_input(const Fitting_Config* config);
Level_List* reference_output(const Fitting_Config* config);
Level_List* linear_gain(const Fitting_Config* config);
bool reference_output_into(const Fitting_Config* config, Level_List* levels);
bool linear_gain_into(const Fitting_Config* config, Level_List* gain);

Level_List* ct_from_threshold(const Fitting_Config* config, std::uint16_t age);
Level_List* compression_threshold(const Fitting_Config* config, std::uint16_t age);
Level_List* expansion_threshold(const Fitting_Config* config, std::uint16_t age);
// The same from a compression threshold the caller has already computed
// (null: computed here).
Level_List* expansion_threshold_from(const Fitting_Config* config, std::uint16_t age,
                                     const Level_List* compression);
bool ct_from_threshold_into(const Fitting_Config* config, std::uint16_t age, Level_List* ct);
bool compression_threshold_into(const Fitting_Config* config, std::uint16_t age, Level_List* out);
bool expansion_threshold_into(const Fitting_Config* config, std::uint16_t age,
                              const Level_List* compression, Level_List* et);

// Channel-averaged when `channels` is given.
Level_List* compression_ratio_list(const Fitting_Config* config, const Cutoff_List* channels);
bool compression_ratio_into(const Fitting_Config* config, const Cutoff_List* channels,
                            Level_List* out);

// Output for a pure tone of level `tone_level`.
Level_List* tone_target(const Fitting_Config* config, double tone_level);
bool tone_target_into(const Fitting_Config* config, double tone_level, Level_List* targets);

}  // namespace kelvra

#endif
