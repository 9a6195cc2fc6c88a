// An assessment's audiogram in ear-canal SPL, converted once for a targets
// request and handed to everything that reads it (the fitting configuration,
// the fitting result and its reports).
#ifndef KELVRA_ASSESSMENT_EAR_CANAL_AUDIOGRAM_H
#define KELVRA_ASSESSMENT_EAR_CANAL_AUDIOGRAM_H

#include "levels/level_list.h"
#include "transforms/typed_record.h"

namespace kelvra {

// Each list is null when it cannot be made (no thresholds, no transform, too
// few points, no memory), exactly as its conversion alone would give it.
struct Ear_Canal_Audiogram {
    Unit_Level_List_Ptr threshold;  // at the audiogram's own frequencies, capped
    Unit_Level_List_Ptr regridded;  // `threshold` at every valid frequency
    Unit_Level_List_Ptr
        prescription;         // prepared for prescribing (audiogram_threshold_for_prescription)
    Unit_Level_List_Ptr ucl;  // measured or predicted, every valid frequency, capped
    bool has_pta = false;     // the pure-tone average of `threshold` exists
    double pta = 0.0;         // mean ear-canal threshold at 500/1000/2000/4000 Hz
};

// Converts the audiogram (its transform attached) once into `ear`.
void ear_canal_audiogram_make(const Typed_Record* audiogram, Ear_Canal_Audiogram* ear);

}  // namespace kelvra

#endif
