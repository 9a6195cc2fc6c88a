#include "assessment/ear_canal_audiogram.h"

#include "assessment/hl_to_spl.h"
#include "assessment/ucl_prediction.h"

namespace kelvra {

void ear_canal_audiogram_make(const Typed_Record* audiogram, Ear_Canal_Audiogram* ear) {
    ear->threshold.reset(audiogram_threshold_spl(audiogram));
    ear->prescription.reset(audiogram_threshold_for_prescription(audiogram));
    // A predicted UCL reads the thresholds prepared just above.
    ear->ucl.reset(audiogram_ucl_spl(audiogram, ear->prescription.get()));
    ear->regridded.reset();
    ear->has_pta = false;
    ear->pta = 0.0;
    if (!ear->threshold) return;
    Unit_Level_List_Ptr regridded(unit_level_list_copy(ear->threshold.get()));
    if (!regridded) return;
    // With fewer than two points the list stays as it is: the average still
    // reads it, but it is no re-gridded list.
    const Status regrid = level_list_resample_all(regridded->list);
    if (regrid == STATUS_OUT_OF_MEMORY) return;
    ear->has_pta = pure_tone_average(regridded.get(), &ear->pta) == STATUS_OK;
    if (regrid == STATUS_OK) ear->regridded = std::move(regridded);
}

}  // namespace kelvra
