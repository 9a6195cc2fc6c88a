// The public SII calls: the engine's computation on the caller's arrays, and
// the SII of a fitting object's last prescription.
#include <tarvik/kelvra.h>
#include <tarvik/speech_intelligibility.h>

#include "fitting/prescription_sii.h"
#include "public/facade.h"
#include "speech_intelligibility/sii.h"
#include "speech_intelligibility/sii_bands.h"

namespace Tarvik {
namespace {

// Evaluated at compile time by the assertion below, so a differing band stops the build and costs
// nothing at run time.
constexpr bool same_band_frequencies() {
    for (int i = 0; i < SII_BAND_COUNT; ++i) {
        if (SII_BAND_FREQUENCIES[i] != kelvra::SII_BAND_FREQUENCIES[i]) return false;
    }
    return true;
}
// The equal count is also what lets copy_bands accept the engine's arrays.
static_assert(SII_BAND_COUNT == kelvra::SII_BANDS, "public and engine SII bands differ");
static_assert(same_band_frequencies(), "public and engine SII band centres differ");
// speech_intelligibility_index compares the engine's return value with the public constant, which
// works only while both are the same number.
static_assert(SII_NO_VALUE == kelvra::SII_NONE, "public and engine SII no-value differ");

// Both parameters are references to arrays of exactly SII_BAND_COUNT doubles, so an array of
// another length fails to compile instead of being read past its end.
void copy_bands(const double (&from)[SII_BAND_COUNT], double (&to)[SII_BAND_COUNT]) {
    for (int i = 0; i < SII_BAND_COUNT; ++i) to[i] = from[i];
}

}  // namespace

double sii_bandwidth_db(int index) {
    // An index outside 0 to SII_BAND_COUNT - 1 gives 0.0 rather than a read outside the table.
    return index >= 0 && index < SII_BAND_COUNT ? kelvra::SII_BANDWIDTH_DB[index] : 0.0;
}

double speech_intelligibility_index(const double* speech, const double* noise,
                                    const double* threshold, Speech_Intelligibility_Bands* bands) {
    if (bands == nullptr) return kelvra::sii_index(speech, noise, threshold, nullptr);
    kelvra::Sii_Bands w;
    const double index = kelvra::sii_index(speech, noise, threshold, &w);
    // Without an index the caller's bands stay as they were, since the engine wrote only to the
    // local `w`.
    if (index == SII_NO_VALUE) return index;
    copy_bands(w.masking, bands->masking);
    copy_bands(w.internal_noise, bands->internal_noise);
    copy_bands(w.disturbance, bands->disturbance);
    copy_bands(w.level_distortion, bands->level_distortion);
    copy_bands(w.band_audibility, bands->band_audibility);
    copy_bands(w.audibility, bands->audibility);
    return index;
}

bool sii_band_levels(const element* levels, int count, double* bands) {
    if (levels == nullptr || bands == nullptr || count <= 0) return false;
    // Frequencies must rise strictly: 500 followed by 500 is refused, as is 1000 followed by 500.
    // A single level passes, as there is no pair to compare.
    for (int i = 1; i < count; ++i) {
        if (levels[i].frequency <= levels[i - 1].frequency) return false;
    }
    // Reached only after every check, so a false return leaves `bands` unwritten.
    for (int i = 0; i < SII_BAND_COUNT; ++i)
        kelvra::level_at(levels, static_cast<std::uint32_t>(count), SII_BAND_FREQUENCIES[i],
                         &bands[i]);
    return true;
}

bool prescription_speech_levels(const Kelvra& fitting, Prescription_Speech_Levels* out) {
    kelvra::Prescription_Sii levels;
    // `out` is tested first, so a null one skips the computation; on false nothing is written to
    // it.
    if (out == nullptr ||
        !kelvra::prescription_sii(kelvra::Fitting_Access::result(fitting), &levels)) {
        return false;
    }
    copy_bands(levels.speech, out->speech);
    copy_bands(levels.insertion_gain, out->insertion_gain);
    copy_bands(levels.threshold, out->threshold);
    out->binaural = levels.binaural;
    out->unaided = levels.unaided;
    out->aided = levels.aided;
    return true;
}

}  // namespace Tarvik
