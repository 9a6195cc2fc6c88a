// The Speech Intelligibility Index through the C interface.
#include <tarvik/speech_intelligibility.h>

#include "c_api/c_interface.h"

using kelvra_c::guard;
using kelvra_c::required;

extern "C" {

kelvra_status kelvra_speech_intelligibility_index(const double* speech, const double* noise,
                                                  const double* threshold, double* sii) {
    return guard(__func__, [&]() -> kelvra_status {
        // Of the four pointers only noise is not required here: a null one goes on to the library
        // function as it is.
        required(speech, "speech is NULL");
        required(threshold, "threshold is NULL");
        required(sii, "sii is NULL");
        const double index = Tarvik::speech_intelligibility_index(speech, noise, threshold);
        // SII_NO_VALUE marks an index that could not be made. It is caught before the store, so it
        // never reaches the caller and *sii keeps its old value.
        if (index == Tarvik::SII_NO_VALUE)
            throw kelvra_c::Call_Error{KELVRA_ERROR_INVALID_ARGUMENT, "a level is not finite"};
        *sii = index;
        return KELVRA_OK;
    });
}

kelvra_status kelvra_report_sii(const kelvra_fitting* f, double* unaided, double* aided) {
    return guard(__func__, [&]() -> kelvra_status {
        required(f, "fitting is NULL");
        required(unaided, "unaided is NULL");
        required(aided, "aided is NULL");
        Tarvik::Prescription_Speech_Levels levels;
        // Reads what the last targets call left in the fitting, so one that prescribed speech must
        // come first. Both results are written only after this succeeds: unaided and aided change
        // together or not at all.
        if (!Tarvik::prescription_speech_levels(f->object, &levels))
            throw kelvra_c::Call_Error{KELVRA_ERROR_NO_RESULT,
                                       "the last targets call gave no prescription of speech"};
        *unaided = levels.unaided;
        *aided = levels.aided;
        return KELVRA_OK;
    });
}

}  // extern "C"
