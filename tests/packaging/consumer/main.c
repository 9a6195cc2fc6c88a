/* A small C program using the installed library through its C interface. */
#include <stdio.h>
#include <string.h>
#include <tarvik/kelvra_c.h>

int main(void) {
    size_t count = 0;
    const unsigned short* frequencies =
        kelvra_frequency_table(KELVRA_AUDIOMETRIC_FREQUENCIES, &count);
    kelvra_fitting* fitting = NULL;
    kelvra_level items[21];
    kelvra_levels out;
    int failures = 0;

    out.items = items;
    out.capacity = 21;
    out.count = 0;
    out.unit = KELVRA_UNIT_NONE;
    if (frequencies == NULL || count != 9 || frequencies[0] != 250) ++failures;
    if (kelvra_fitting_create(240, &fitting) != KELVRA_OK) ++failures;
    /* Without an assessment the report is empty and in ear-canal SPL. */
    if (kelvra_report_ucl(fitting, &out) != KELVRA_OK || out.count != 0 ||
        out.unit != KELVRA_UNIT_RESPL) {
        ++failures;
    }
    if (kelvra_report_mic_location_effect(fitting, &out, 8) != KELVRA_INVALID_HEARING_AID_STYLE ||
        strcmp(kelvra_status_message(KELVRA_INVALID_HEARING_AID_STYLE),
               "Invalid Hearing Aid Style") != 0) {
        ++failures;
    }
    kelvra_fitting_free(fitting);
    if (failures == 0) printf("consumer ok\n");
    return failures == 0 ? 0 : 1;
}
