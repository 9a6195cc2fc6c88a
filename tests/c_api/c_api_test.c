/* The C interface from a C99 program: the data folder is the first argument.
 * Each check prints what failed; the exit code is the number of failures. */
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <tarvik/kelvra_c.h>

#include "expect.h"
#include "levels_buffer.h"

static kelvra_levels* empty(buffer* b, int unit) { return empty_in(b, unit); }

/* Targets for speech at a vocal effort; the fitting keeps the result. */
static kelvra_status targets_for(kelvra_fitting* k, int effort, int format, int circuit,
                                 buffer* out) {
    kelvra_signal* signal = NULL;
    kelvra_status status = kelvra_signal_create_effort(720, effort, KELVRA_SIGNAL_SPEECH, &signal);
    EXPECT(status == KELVRA_OK);
    status = kelvra_report_targets(k, empty(out, KELVRA_UNIT_RESPL), signal, format,
                                   KELVRA_STYLE_BTE, KELVRA_PROGRAM_STANDARD, KELVRA_CLIENT_ADULT,
                                   KELVRA_BINAURAL, circuit, NULL, NULL, NULL, NULL);
    kelvra_signal_free(signal);
    return status;
}

static void frequency_tables(void) {
    size_t count = 0;
    const unsigned short* all = kelvra_frequency_table(KELVRA_ALL_VALID_FREQUENCIES, &count);
    EXPECT(all != NULL && count == 21 && all[0] == 200 && all[20] == 8000);
    all = kelvra_frequency_table(KELVRA_AUDIOMETRIC_FREQUENCIES, &count);
    EXPECT(all != NULL && count == 9 && all[0] == 250);
    EXPECT(kelvra_frequency_table(7, &count) == NULL && count == 0);
}

static void errors_and_messages(const char* folder) {
    kelvra_fitting* k = NULL;
    buffer out;
    kelvra_channels* channels = NULL;
    unsigned short cutoff = 0;

    EXPECT(kelvra_version() == 20060608);
    EXPECT(strcmp(kelvra_status_message(KELVRA_INVALID_OUTPUT_FORMAT), "Invalid Output Format") ==
           0);
    EXPECT(strcmp(kelvra_status_message(KELVRA_CHANNEL_ARRAY_BOUND_LIMITS),
                  "Channel_Array Bound limits") == 0);
    EXPECT(strcmp(kelvra_status_message(KELVRA_OK), "") == 0);
    EXPECT(kelvra_status_message(55) == NULL);

    /* The check: the shipped file is complete, a folder without one unreadable. */
    {
        int state = -1;
        size_t count = 9;
        const char* missing[1] = {NULL};
        EXPECT(kelvra_check_data(folder, &state, missing, 1, &count) == KELVRA_OK);
        EXPECT(state == KELVRA_DATA_FILE_COMPLETE && count == 0 && missing[0] == NULL);
        EXPECT(kelvra_check_data("no-such-folder", &state, NULL, 0, &count) == KELVRA_OK);
        EXPECT(state == KELVRA_DATA_FILE_UNREADABLE && count == 0);
        EXPECT(kelvra_check_data(folder, NULL, NULL, 0, &count) == KELVRA_ERROR_INVALID_ARGUMENT);
        EXPECT(kelvra_check_data(folder, &state, NULL, 2, &count) == KELVRA_ERROR_INVALID_ARGUMENT);
    }

    /* Before any data a speech signal would have no spectrum, a signal of the
     * caller's bands no levels in the ear canal, and every targets call with
     * either nothing: refused, no handle made. */
    {
        static const kelvra_level bands[] = {{500, 55}, {1000, 60}, {2000, 50}};
        kelvra_signal* early = NULL;
        EXPECT(kelvra_signal_create_effort(720, KELVRA_EFFORT_SOFT, KELVRA_SIGNAL_SPEECH, &early) ==
               KELVRA_ERROR_NO_DATA);
        EXPECT(kelvra_signal_create_level(720, 60.0, KELVRA_SIGNAL_COMPOSITE, &early) ==
               KELVRA_ERROR_NO_DATA);
        EXPECT(kelvra_signal_create_level(720, 100.0, KELVRA_SIGNAL_PURETONE, &early) ==
               KELVRA_ERROR_NO_DATA);
        EXPECT(strstr(kelvra_last_error(), "call kelvra_load_data first") != NULL);
        EXPECT(kelvra_signal_create_levels(bands, 3, KELVRA_SIGNAL_SPEECH, &early) ==
               KELVRA_ERROR_NO_DATA);
        EXPECT(strstr(kelvra_last_error(),
                      "kelvra_signal_create_levels: No reference data loaded") != NULL &&
               strstr(kelvra_last_error(), "call kelvra_load_data first") != NULL);
        EXPECT(early == NULL);
    }
    /* A folder without the data file, before any data: nothing is loaded. */
    EXPECT(kelvra_load_data("no-such-folder") == KELVRA_ERROR_NO_DATA);
    EXPECT(strstr(kelvra_last_error(), "kelvra_load_data") != NULL);
    EXPECT(kelvra_load_data(folder) == KELVRA_OK);
    EXPECT(strcmp(kelvra_last_error(), "") == 0);
    /* The loaded data stays current when a later folder lacks the file. */
    EXPECT(kelvra_load_data("no-such-folder") == KELVRA_OK);
    /* Once it is loaded the same bands are a signal with targets at each. */
    {
        static const kelvra_level hl[] = {{250, 20}, {500, 25}, {1000, 35}, {2000, 50}};
        static const kelvra_level bands[] = {{500, 55}, {1000, 60}, {2000, 50}};
        const kelvra_input thresholds = {hl, 4, KELVRA_UNIT_HL};
        kelvra_signal* s = NULL;
        buffer t;
        EXPECT(kelvra_fitting_create(720, &k) == KELVRA_OK);
        EXPECT(kelvra_define_assessment(k, KELVRA_TRANSDUCER_INSERT_FOAMTIP, &thresholds, NULL,
                                        NULL) == KELVRA_OK);
        EXPECT(kelvra_signal_create_levels(bands, 3, KELVRA_SIGNAL_SPEECH, &s) == KELVRA_OK);
        EXPECT(kelvra_report_targets(k, empty(&t, KELVRA_UNIT_RESPL), s, KELVRA_FORMAT_REAL_EAR_SPL,
                                     KELVRA_STYLE_BTE, KELVRA_PROGRAM_STANDARD, KELVRA_CLIENT_ADULT,
                                     KELVRA_MONAURAL, KELVRA_CIRCUIT_COMPRESSION, NULL, NULL, NULL,
                                     NULL) == KELVRA_OK);
        EXPECT(t.levels.count == 3 && level_at(&t.levels, 500) != KELVRA_NO_LEVEL &&
               level_at(&t.levels, 1000) != KELVRA_NO_LEVEL &&
               level_at(&t.levels, 2000) != KELVRA_NO_LEVEL);
        kelvra_signal_free(s);
        kelvra_fitting_free(k);
        k = NULL;
    }

    EXPECT(kelvra_fitting_create(720, NULL) == KELVRA_ERROR_INVALID_ARGUMENT);
    EXPECT(kelvra_report_bolt(NULL, empty(&out, KELVRA_UNIT_NONE)) ==
           KELVRA_ERROR_INVALID_ARGUMENT);
    EXPECT(strstr(kelvra_last_error(), "kelvra_report_bolt: Invalid argument: fitting") != NULL);

    EXPECT(kelvra_fitting_create(720, &k) == KELVRA_OK);
    EXPECT(kelvra_report_mic_location_effect(k, NULL, 8) == KELVRA_INVALID_HEARING_AID_STYLE);
    EXPECT(strcmp(kelvra_last_error(),
                  "kelvra_report_mic_location_effect: Invalid Hearing Aid Style") == 0);
    EXPECT(kelvra_define_assessment(k, 9, NULL, NULL, NULL) == KELVRA_INVALID_TRANSDUCER_STYLE);

    EXPECT(kelvra_channels_create(4, &channels) == KELVRA_OK);
    EXPECT(kelvra_channels_cutoff(channels, 0, &cutoff) == KELVRA_CHANNEL_ARRAY_BOUND_LIMITS);
    EXPECT(kelvra_channels_cutoff(channels, 1, &cutoff) == KELVRA_OK && cutoff == 503);
    kelvra_channels_free(channels);
    kelvra_fitting_free(k);
}

static void a_fitting(void) {
    static const kelvra_level hl[] = {{250, 20},  {500, 25},  {1000, 35}, {2000, 50},
                                      {3000, 60}, {4000, 65}, {6000, 70}};
    const kelvra_input thresholds = {hl, sizeof hl / sizeof hl[0], KELVRA_UNIT_HL};
    kelvra_fitting* k = NULL;
    buffer soft, loud, out, other;
    kelvra_level few[5];
    kelvra_levels small;
    size_t i;

    EXPECT(kelvra_fitting_create(720, &k) == KELVRA_OK);
    /* Before any signal the input-signal report leaves its containers alone. */
    empty(&out, KELVRA_UNIT_HL);
    out.items[0].frequency = 1000;
    out.items[0].level = 12.5;
    out.levels.count = 1;
    EXPECT(kelvra_report_input_signal(k, &out.levels, NULL) == KELVRA_OK);
    EXPECT(out.levels.count == 1 && out.levels.unit == KELVRA_UNIT_HL &&
           out.items[0].level == 12.5);

    EXPECT(kelvra_define_assessment(k, KELVRA_TRANSDUCER_INSERT_FOAMTIP, &thresholds, NULL, NULL) ==
           KELVRA_OK);
    EXPECT(targets_for(k, KELVRA_EFFORT_SOFT, KELVRA_FORMAT_REAL_EAR_SPL,
                       KELVRA_CIRCUIT_COMPRESSION, &soft) == KELVRA_OK);
    EXPECT(targets_for(k, KELVRA_EFFORT_LOUD, KELVRA_FORMAT_REAL_EAR_SPL,
                       KELVRA_CIRCUIT_COMPRESSION, &loud) == KELVRA_OK);
    EXPECT(soft.levels.count > 0 && soft.levels.unit == KELVRA_UNIT_RESPL);
    for (i = 1; i < soft.levels.count; ++i) {
        EXPECT(soft.items[i - 1].frequency < soft.items[i].frequency);
    }
    /* Louder speech gets louder targets. */
    EXPECT(level_at(&loud.levels, 1000) > level_at(&soft.levels, 1000));

    /* Format 5: the code and message of the C++ exception; targets cleared and
     * NONE, while the result made before the format check gives its BOLT. */
    EXPECT(targets_for(k, KELVRA_EFFORT_CONVERSATION, 5, KELVRA_CIRCUIT_COMPRESSION, &out) ==
           KELVRA_INVALID_OUTPUT_FORMAT);
    EXPECT(strcmp(kelvra_last_error(), "kelvra_report_targets: Invalid Output Format") == 0);
    EXPECT(out.levels.count == 0 && out.levels.unit == KELVRA_UNIT_NONE);
    EXPECT(kelvra_report_bolt(k, empty(&out, KELVRA_UNIT_NONE)) == KELVRA_OK);
    EXPECT(out.levels.count > 0 && out.levels.unit == KELVRA_UNIT_RESPL);
    EXPECT(targets_for(k, KELVRA_EFFORT_CONVERSATION, 0, 2, &out) == KELVRA_INVALID_CIRCUIT);

    /* An array too small: the first levels, the full count, and a status. */
    EXPECT(kelvra_report_ucl(k, empty(&out, KELVRA_UNIT_NONE)) == KELVRA_OK);
    EXPECT(out.levels.count == 21);
    small.items = few;
    small.capacity = 5;
    small.count = 0;
    small.unit = KELVRA_UNIT_NONE;
    EXPECT(kelvra_report_ucl(k, &small) == KELVRA_ERROR_BUFFER_TOO_SMALL);
    EXPECT(small.count == 21);
    for (i = 0; i < 5; ++i) {
        EXPECT(few[i].frequency == out.items[i].frequency && few[i].level == out.items[i].level);
    }
    EXPECT(strstr(kelvra_last_error(), "Level array too small: out") != NULL);
    /* A count above the capacity is refused before anything runs. */
    small.count = 6;
    EXPECT(kelvra_report_ucl(k, &small) == KELVRA_ERROR_INVALID_ARGUMENT);

    /* One container passed twice ends with the later report, as in C++. */
    EXPECT(kelvra_report_normal_hearing(k, empty(&out, KELVRA_UNIT_SF),
                                        empty(&other, KELVRA_UNIT_SF)) == KELVRA_OK);
    EXPECT(kelvra_report_normal_hearing(k, empty(&soft, KELVRA_UNIT_SF), &soft.levels) ==
           KELVRA_OK);
    EXPECT(soft.levels.count == other.levels.count && soft.levels.count > 0);
    EXPECT(soft.levels.count > 0 && soft.items[0].level == other.items[0].level);
    kelvra_fitting_free(k);
}

/* The index from published vectors (ANSI S3.5 working group's results). */
static void speech_intelligibility(void) {
    double speech[KELVRA_SII_BAND_COUNT], noise[KELVRA_SII_BAND_COUNT],
        threshold[KELVRA_SII_BAND_COUNT];
    double sii = -2.0;
    kelvra_fitting* k = NULL;
    int i;
    for (i = 0; i < KELVRA_SII_BAND_COUNT; ++i) {
        speech[i] = 54.0;
        noise[i] = i == 0 ? 40.0 : i == 1 ? 30.0 : i == 2 ? 20.0 : 0.0;
        threshold[i] = 0.0;
    }
    EXPECT(kelvra_speech_intelligibility_index(speech, noise, threshold, &sii) == KELVRA_OK);
    EXPECT(sii > 0.8513748619 - 1e-6 && sii < 0.8513748619 + 1e-6);
    for (i = 0; i < KELVRA_SII_BAND_COUNT; ++i) speech[i] = 40.0;
    /* No noise array: quiet. */
    EXPECT(kelvra_speech_intelligibility_index(speech, NULL, threshold, &sii) == KELVRA_OK);
    EXPECT(sii > 0.9339307437 - 1e-6 && sii < 0.9339307437 + 1e-6);

    speech[3] = NAN;
    sii = -2.0;
    EXPECT(kelvra_speech_intelligibility_index(speech, NULL, threshold, &sii) ==
           KELVRA_ERROR_INVALID_ARGUMENT);
    EXPECT(sii == -2.0);
    EXPECT(kelvra_speech_intelligibility_index(NULL, NULL, threshold, &sii) ==
           KELVRA_ERROR_INVALID_ARGUMENT);

    /* A fitting rates nothing before its first targets call. */
    EXPECT(kelvra_fitting_create(720, &k) == KELVRA_OK);
    EXPECT(kelvra_report_sii(k, &sii, &sii) == KELVRA_ERROR_NO_RESULT);
    EXPECT(strcmp(kelvra_status_message(KELVRA_ERROR_NO_RESULT),
                  "No prescription of a speech signal to rate") == 0);
    kelvra_fitting_free(k);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        printf("usage: %s DATA_FOLDER\n", argv[0]);
        return 2;
    }
    frequency_tables();
    errors_and_messages(argv[1]);
    a_fitting();
    speech_intelligibility();
    if (failures == 0) printf("c interface ok\n");
    return failures;
}
