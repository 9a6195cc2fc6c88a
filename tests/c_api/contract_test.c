/* The C interface's argument contract from a C99 program: every argument the
 * C++ classes would take silently is refused with its documented code, a
 * refused targets call keeps the previous result, binaural is a truth value,
 * the options form of the targets call is the positional one, and every
 * exported call the other programs leave out is run against a value known
 * from elsewhere (the layout's published cut-offs, another report, the
 * caller's own levels). The data folder is the first argument; the exit
 * code is the number of failures. */
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <tarvik/kelvra_c.h>

#include "expect.h"
#include "levels_buffer.h"

/* Drives the library through its C functions alone and counts what differs from the expected
   status or levels. Each test makes its own handles with assessed() and the create calls, takes
   targets through targets() or the full call, compares lists with same_levels() and frees what it
   made. A fitting carries state between calls: an assessment feeds the targets, and a successful
   targets call sets the result that the bolt and input signal reports then read, so the order of
   calls within a test matters. Mismatches found in the loops add to the shared failures count,
   which main returns. Reports write into containers reset by empty() to no unit, so a unit checked
   afterwards was set by the report. */
static kelvra_levels* empty(buffer* b) { return empty_in(b, KELVRA_UNIT_NONE); }

/* Exact comparison: same length, same unit, and the same frequency and level at each position,
   with no tolerance. That suits two runs of the same calculation; results that differ by
   arithmetic are compared with fabs() instead. Two empty lists of one unit are equal, so callers
   check the count where an empty report would otherwise pass. */
static int same_levels(const kelvra_levels* a, const kelvra_levels* b) {
    size_t i;
    if (a->count != b->count || a->unit != b->unit) return 0;
    for (i = 0; i < a->count; ++i) {
        /* A NaN level is unequal even to itself, so a list holding one fails here rather than
           passing as the same. */
        if (a->items[i].frequency != b->items[i].frequency ||
            a->items[i].level != b->items[i].level)
            return 0;
    }
    return 1;
}

/* Five thresholds that lie inside the range for dB HL. assessed() and several tests share them, so
   that fittings made apart can be expected to give identical reports. */
static const kelvra_level kHl[] = {{250, 20}, {500, 25}, {1000, 35}, {2000, 50}, {4000, 65}};

/* Returns a new fitting with an age and an assessment but no targets yet. The caller owns it and
   must release it with kelvra_fitting_free(). Two calls with the same age must give equal targets,
   which the comparisons with a fresh fitting depend on. */
static kelvra_fitting* assessed(unsigned short age) {
    const kelvra_input thresholds = {kHl, 5, KELVRA_UNIT_HL};
    kelvra_fitting* k = NULL;
    EXPECT(kelvra_fitting_create(age, &k) == KELVRA_OK);
    /* The two NULL inputs are the optional UCL (or nHL correction) list and the bone conduction
       list, in the positions give() fills for those fields. */
    EXPECT(kelvra_define_assessment(k, KELVRA_TRANSDUCER_INSERT_FOAMTIP, &thresholds, NULL, NULL) ==
           KELVRA_OK);
    return k;
}

/* Runs the targets call with the default choices and no channels, vent or overrides, leaving only
   the signal and binaural to the caller. binaural is passed on unchanged, so a caller can test
   values such as -1. On success the fitting's stored result is replaced. */
static kelvra_status targets(kelvra_fitting* k, const kelvra_signal* s, int binaural, buffer* out) {
    return kelvra_report_targets(k, empty(out), s, KELVRA_FORMAT_REAL_EAR_SPL, KELVRA_STYLE_BTE,
                                 KELVRA_PROGRAM_STANDARD, KELVRA_CLIENT_ADULT, binaural,
                                 KELVRA_CIRCUIT_COMPRESSION, NULL, NULL, NULL, NULL);
}

/* Each argument out of its range: the call's status is the documented code
 * and nothing is made. */
static void arguments_are_checked(void) {
    kelvra_fitting* k = assessed(720);
    /* A valid signal for the rows that call for targets, so that the refusal comes from the
       argument under test and not from a missing signal. */
    kelvra_signal* speech = NULL;
    /* Shared by the rows that try to make a signal. It must still be NULL after the table, as must
       made and vent, which shows that no refused call handed out an object. */
    kelvra_signal* none = NULL;
    kelvra_channels* four = NULL;
    kelvra_channels* made = NULL;
    kelvra_vent* vent = NULL;
    buffer out;
    /* The NaN stands first and a normal level follows, so the check has to look at the levels
       themselves and not just at the count or the last entry. */
    const kelvra_level nan_level[] = {{500, NAN}, {1000, 60}};
    /* 1e6 is finite, so a test for NaN and infinity lets it through; it takes a range check to
       refuse it. */
    const kelvra_level huge_level[] = {{500, 1e6}, {1000, 60}};
    const kelvra_input nan_thresholds = {nan_level, 2, KELVRA_UNIT_HL};
    /* 1000 Hz twice: the C++ container would keep the later level. */
    const kelvra_level twice[] = {{500, 30}, {1000, 40}, {1000, 80}, {2000, 50}};
    /* An input that exists but holds nothing. The table also passes a NULL input, and both must
       give the same code, except that a transducer out of range is reported ahead of the missing
       thresholds. */
    const kelvra_input no_levels = {NULL, 0, KELVRA_UNIT_HL};
    const kelvra_input twice_thresholds = {twice, 4, KELVRA_UNIT_HL};
    const kelvra_input twice_recd = {twice, 4, KELVRA_UNIT_RESPL};
    /* The overall level of 0.0 is itself within the override range, so this override is refused
       for its repeated 1000 Hz and not for the overall level. */
    const kelvra_override twice_override = {twice, 4, 0.0};
    const kelvra_input valid = {kHl, 5, KELVRA_UNIT_HL};
    const kelvra_input unit_9 = {kHl, 5, 9};
    /* The 50 and 65 dB in this list are above the 40 dB a transform may have. The rows with
       transform type 4 and procedure 8 still expect the code of the enumeration, so they also show
       that it is checked before the levels. */
    const kelvra_input recd = {kHl, 5, KELVRA_UNIT_RESPL};
    /* With no levels listed, the overall level is the value that counts, so the NaN there must be
       found although the list is empty. */
    const kelvra_override nan_overall = {NULL, 0, NAN};
    const kelvra_override huge_levels = {huge_level, 2, 0.0};
    kelvra_target_options options;
    size_t i;
    int count = 0, state = -1;
    size_t found = 0;

    EXPECT(kelvra_signal_create_effort(720, KELVRA_EFFORT_SOFT, KELVRA_SIGNAL_SPEECH, &speech) ==
           KELVRA_OK);
    /* The rows that edit a layout all use this one. Since each edit should be refused, the layout
       must still have four channels after the table. */
    EXPECT(kelvra_channels_create(4, &four) == KELVRA_OK);
    EXPECT(kelvra_target_options_init(&options) == KELVRA_OK);
    /* Every other field keeps the value the init call gave it, so the size, one byte short of the
       struct, is the one thing wrong when the last row passes these options. */
    options.size = sizeof options - 1;
    {
        /* The calls run while this array is being initialised, and C leaves their order open, so
           no row may depend on another. The array cannot be static for the same reason. In the
           positional targets calls the six numbers after speech are format, style, program,
           client, binaural and circuit, with 0, 0, 0, 1, 0, 1 as the accepted set; a row changes
           one of them, as "client 2" does in the fourth place. The last two pointers are the
           compression and expansion overrides. */
        const struct {
            const char* call;
            kelvra_status got, want;
        } cases[] = {
            {"load_data(NULL)", kelvra_load_data(NULL), KELVRA_ERROR_INVALID_ARGUMENT},
            {"check_data(NULL)", kelvra_check_data(NULL, &state, NULL, 0, &found),
             KELVRA_ERROR_INVALID_ARGUMENT},
            {"effort 53", kelvra_signal_create_effort(720, 53, KELVRA_SIGNAL_SPEECH, &none),
             KELVRA_INVALID_INPUT_SIGNAL},
            {"signal type 3", kelvra_signal_create_effort(720, KELVRA_EFFORT_SOFT, 3, &none),
             KELVRA_INVALID_INPUT_SIGNAL},
            {"signal type -1", kelvra_signal_create_level(720, 60.0, -1, &none),
             KELVRA_INVALID_INPUT_SIGNAL},
            {"level NaN", kelvra_signal_create_level(720, NAN, KELVRA_SIGNAL_SPEECH, &none),
             KELVRA_ERROR_INVALID_ARGUMENT},
            {"level inf", kelvra_signal_create_level(720, INFINITY, KELVRA_SIGNAL_SPEECH, &none),
             KELVRA_ERROR_INVALID_ARGUMENT},
            {"level 1e6", kelvra_signal_create_level(720, 1e6, KELVRA_SIGNAL_PURETONE, &none),
             KELVRA_ERROR_INVALID_ARGUMENT},
            /* No spectrum of the library's covers them: the signal would be empty. */
            {"speech at 40 dB", kelvra_signal_create_level(720, 40.0, KELVRA_SIGNAL_SPEECH, &none),
             KELVRA_INVALID_INPUT_SIGNAL},
            {"composite at 100 dB",
             kelvra_signal_create_level(720, 100.0, KELVRA_SIGNAL_COMPOSITE, &none),
             KELVRA_INVALID_INPUT_SIGNAL},
            {"band NaN", kelvra_signal_create_levels(nan_level, 2, KELVRA_SIGNAL_SPEECH, &none),
             KELVRA_ERROR_INVALID_ARGUMENT},
            {"bands of type 7", kelvra_signal_create_levels(kHl, 5, 7, &none),
             KELVRA_INVALID_INPUT_SIGNAL},
            {"0 channels", kelvra_channels_create(0, &made), KELVRA_CHANNEL_ARRAY_BOUND_LIMITS},
            {"18 channels", kelvra_channels_create(18, &made), KELVRA_CHANNEL_ARRAY_BOUND_LIMITS},
            {"-1 channels", kelvra_channels_create(-1, &made), KELVRA_CHANNEL_ARRAY_BOUND_LIMITS},
            {"set count 0", kelvra_channels_set_count(four, 0), KELVRA_CHANNEL_ARRAY_BOUND_LIMITS},
            {"set count 18", kelvra_channels_set_count(four, 18),
             KELVRA_CHANNEL_ARRAY_BOUND_LIMITS},
            {"remove channel 0", kelvra_channels_remove_channel(four, 0),
             KELVRA_CHANNEL_ARRAY_BOUND_LIMITS},
            {"remove channel 5 of 4", kelvra_channels_remove_channel(four, 5),
             KELVRA_CHANNEL_ARRAY_BOUND_LIMITS},
            {"cut-off above the top", kelvra_channels_add_cutoff(four, 9000),
             KELVRA_CHANNEL_ARRAY_BOUND_LIMITS},
            {"crossover above the top", kelvra_channels_add_crossover(four, 8001),
             KELVRA_CHANNEL_ARRAY_BOUND_LIMITS},
            {"remove a cut-off it lacks", kelvra_channels_remove_cutoff(four, 1000),
             KELVRA_CHANNEL_ARRAY_BOUND_LIMITS},
            {"vent size 6", kelvra_vent_create(6, NULL, 0, &vent), KELVRA_INVALID_VENTING_SIZE},
            {"vent size -1", kelvra_vent_create(-1, NULL, 0, &vent), KELVRA_INVALID_VENTING_SIZE},
            {"vent level 1e6", kelvra_vent_create(KELVRA_VENT_CUSTOM, huge_level, 2, &vent),
             KELVRA_ERROR_INVALID_ARGUMENT},
            {"threshold NaN",
             kelvra_define_assessment(k, KELVRA_TRANSDUCER_HEADPHONE, &nan_thresholds, NULL, NULL),
             KELVRA_ERROR_INVALID_ARGUMENT},
            {"a threshold frequency twice",
             kelvra_define_assessment(k, KELVRA_TRANSDUCER_HEADPHONE, &twice_thresholds, NULL,
                                      NULL),
             KELVRA_ERROR_INVALID_ARGUMENT},
            {"a UCL frequency twice",
             kelvra_define_assessment(k, KELVRA_TRANSDUCER_HEADPHONE, &valid, &twice_thresholds,
                                      NULL),
             KELVRA_ERROR_INVALID_ARGUMENT},
            {"a transform frequency twice",
             kelvra_define_transform(k, KELVRA_TRANSFORM_RECD, &twice_recd,
                                     KELVRA_PROCEDURE_DEFAULT),
             KELVRA_ERROR_INVALID_ARGUMENT},
            {"no bands", kelvra_signal_create_levels(kHl, 0, KELVRA_SIGNAL_SPEECH, &none),
             KELVRA_ERROR_INVALID_ARGUMENT},
            {"a band frequency twice",
             kelvra_signal_create_levels(twice, 4, KELVRA_SIGNAL_SPEECH, &none),
             KELVRA_ERROR_INVALID_ARGUMENT},
            {"a vent frequency twice", kelvra_vent_create(KELVRA_VENT_CUSTOM, twice, 4, &vent),
             KELVRA_ERROR_INVALID_ARGUMENT},
            {"an override frequency twice",
             kelvra_report_targets(k, empty(&out), speech, 0, 0, 0, 1, 0, 1, NULL, NULL,
                                   &twice_override, NULL),
             KELVRA_ERROR_INVALID_ARGUMENT},
            {"no thresholds",
             kelvra_define_assessment(k, KELVRA_TRANSDUCER_HEADPHONE, NULL, NULL, NULL),
             KELVRA_ERROR_INVALID_ARGUMENT},
            {"empty thresholds",
             kelvra_define_assessment(k, KELVRA_TRANSDUCER_HEADPHONE, &no_levels, NULL, NULL),
             KELVRA_ERROR_INVALID_ARGUMENT},
            {"no thresholds, transducer 9", kelvra_define_assessment(k, 9, NULL, NULL, NULL),
             KELVRA_INVALID_TRANSDUCER_STYLE},
            {"transducer -1", kelvra_define_assessment(k, -1, &valid, NULL, NULL),
             KELVRA_INVALID_TRANSDUCER_STYLE},
            {"unit 9",
             kelvra_define_assessment(k, KELVRA_TRANSDUCER_HEADPHONE, &unit_9, NULL, NULL),
             KELVRA_INVALID_UNIT},
            {"transform type 4", kelvra_define_transform(k, 4, &recd, KELVRA_PROCEDURE_DEFAULT),
             KELVRA_INVALID_TRANSFORM_TYPE},
            {"transform procedure 8", kelvra_define_transform(k, KELVRA_TRANSFORM_RECD, &recd, 8),
             KELVRA_INVALID_METHOD},
            {"format 5",
             kelvra_report_targets(k, empty(&out), speech, 5, 0, 0, 1, 0, 1, NULL, NULL, NULL,
                                   NULL),
             KELVRA_INVALID_OUTPUT_FORMAT},
            {"style 8",
             kelvra_report_targets(k, empty(&out), speech, 0, 8, 0, 1, 0, 1, NULL, NULL, NULL,
                                   NULL),
             KELVRA_INVALID_HEARING_AID_STYLE},
            {"program 2",
             kelvra_report_targets(k, empty(&out), speech, 0, 0, 2, 1, 0, 1, NULL, NULL, NULL,
                                   NULL),
             KELVRA_INVALID_PROGRAM_SELECTION},
            {"client 2",
             kelvra_report_targets(k, empty(&out), speech, 0, 0, 0, 2, 0, 1, NULL, NULL, NULL,
                                   NULL),
             KELVRA_UNSUPPORTED_CLIENT},
            {"circuit 2",
             kelvra_report_targets(k, empty(&out), speech, 0, 0, 0, 1, 0, 2, NULL, NULL, NULL,
                                   NULL),
             KELVRA_INVALID_CIRCUIT},
            {"override overall NaN",
             kelvra_report_targets(k, empty(&out), speech, 0, 0, 0, 1, 0, 1, NULL, NULL,
                                   &nan_overall, NULL),
             KELVRA_ERROR_INVALID_ARGUMENT},
            {"override level 1e6",
             kelvra_report_targets(k, empty(&out), speech, 0, 0, 0, 1, 0, 1, NULL, NULL, NULL,
                                   &huge_levels),
             KELVRA_ERROR_INVALID_ARGUMENT},
            {"mic location style -1", kelvra_report_mic_location_effect(k, empty(&out), -1),
             KELVRA_INVALID_HEARING_AID_STYLE},
            {"predicted transform 9", kelvra_report_predicted_transform(k, empty(&out), 9, 0),
             KELVRA_INVALID_TRANSFORM_TYPE},
            {"options init NULL", kelvra_target_options_init(NULL), KELVRA_ERROR_INVALID_ARGUMENT},
            {"options NULL", kelvra_report_targets_with_options(k, empty(&out), speech, NULL),
             KELVRA_ERROR_INVALID_ARGUMENT},
            {"options of another size",
             kelvra_report_targets_with_options(k, empty(&out), speech, &options),
             KELVRA_ERROR_INVALID_ARGUMENT},
        };
        /* All calls have already been made, so the loop just compares the stored statuses. It goes
           on after a mismatch, so one run names each row that failed. */
        for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
            if (cases[i].got != cases[i].want) {
                printf("%s: status %d, expected %d\n", cases[i].call, cases[i].got, cases[i].want);
                ++failures;
            }
        }
    }
    /* Nothing was made, and the refused edits left the layout as it was. */
    EXPECT(none == NULL && made == NULL && vent == NULL);
    /* Besides checking the layout, this successful call clears the message left by the refused
       ones. The next check relies on that and must stay behind a call that succeeds. */
    EXPECT(kelvra_channels_count(four, &count) == KELVRA_OK && count == 4);
    EXPECT(strcmp(kelvra_last_error(), "") == 0);
    /* The refused assessments kept the one before: the targets of a client
     * assessed once with the same thresholds. */
    {
        /* The refused assessments named the headphone transducer, whereas assessed() uses the
           insert foam tip. Had one of them been stored, even in part, the targets of k could
           differ from those of this fresh fitting. */
        kelvra_fitting* fresh = assessed(720);
        buffer kept, first;
        /* 21 is the full set of frequencies, the same count the open vent reports in
           signals_and_vents(). Checking it keeps the comparison below from passing on two empty
           lists. */
        EXPECT(targets(k, speech, 0, &kept) == KELVRA_OK && kept.levels.count == 21);
        EXPECT(targets(fresh, speech, 0, &first) == KELVRA_OK);
        EXPECT(same_levels(&kept.levels, &first.levels));
        kelvra_fitting_free(fresh);
    }
    /* The refusal is made again on its own because the message belongs to the latest call. After
       the table, with its open order of calls and the successes since, there is no telling message
       left to read. */
    EXPECT(kelvra_channels_create(0, &made) == KELVRA_CHANNEL_ARRAY_BOUND_LIMITS);
    EXPECT(strstr(kelvra_last_error(), "kelvra_channels_create") != NULL &&
           strstr(kelvra_last_error(), "count (from 1 to 17)") != NULL);
    /* Fails for a different reason than the call before, so the next check also shows that the
       message is replaced and not kept from the earlier refusal. */
    EXPECT(kelvra_signal_create_level(720, NAN, KELVRA_SIGNAL_SPEECH, &none) ==
           KELVRA_ERROR_INVALID_ARGUMENT);
    /* The bracket is left open on purpose in the searched text: it matches the start of the
       explanation, whatever wording follows it. */
    EXPECT(strstr(kelvra_last_error(), "level (a level that is not finite") != NULL);
    kelvra_channels_free(four);
    kelvra_signal_free(speech);
    kelvra_fitting_free(k);
}

/* A targets call without a signal or a container is refused and keeps the
 * previous result; binaural is any non-zero value; the options form gives
 * what the positional form gives. */
static void the_targets_call(void) {
    kelvra_fitting* k = assessed(720);
    kelvra_signal* soft = NULL;
    kelvra_channels* channels = NULL;
    buffer mono, binaural, minus_one, bolt, after, out;
    kelvra_target_options o;

    EXPECT(kelvra_signal_create_effort(720, KELVRA_EFFORT_SOFT, KELVRA_SIGNAL_SPEECH, &soft) ==
           KELVRA_OK);
    /* Sets the stored result the refusals below must not disturb. The levels are kept for the
       comparison with -1 and with the monaural targets. */
    EXPECT(targets(k, soft, KELVRA_BINAURAL, &binaural) == KELVRA_OK && binaural.levels.count > 0);
    /* The bolt report is read from the stored result, so this copy stands for that result. The
       count must be above zero, or the later comparison could pass with nothing in either list. */
    EXPECT(kelvra_report_bolt(k, empty(&bolt)) == KELVRA_OK && bolt.levels.count > 0);
    /* The signal is missing but the container is there; the second refused call turns this round.
       A call that cleared the stored result before checking its arguments would be caught by the
       bolt report that follows. */
    EXPECT(targets(k, NULL, KELVRA_BINAURAL, &out) == KELVRA_ERROR_INVALID_ARGUMENT);
    /* Must come straight after the refused call, as the next one puts its own message in place. */
    EXPECT(strstr(kelvra_last_error(), "kelvra_report_targets: Invalid argument: signal") != NULL);
    EXPECT(kelvra_report_targets(k, NULL, soft, 0, 0, 0, 1, 0, 1, NULL, NULL, NULL, NULL) ==
           KELVRA_ERROR_INVALID_ARGUMENT);
    /* Read after both refusals and before any successful targets call, which would replace the
       stored result and hide a loss. */
    EXPECT(kelvra_report_bolt(k, empty(&after)) == KELVRA_OK);
    EXPECT(same_levels(&after.levels, &bolt.levels));

    /* -1, as Delphi and Visual Basic pass true, is binaural: 3 dB below the
     * monaural targets of an adult (where no output limit cuts in). */
    EXPECT(targets(k, soft, -1, &minus_one) == KELVRA_OK);
    /* Exact equality is right here: any non-zero value should take the same path as
       KELVRA_BINAURAL, so the same numbers come out to the last digit. */
    EXPECT(same_levels(&minus_one.levels, &binaural.levels));
    EXPECT(targets(k, soft, KELVRA_MONAURAL, &mono) == KELVRA_OK);
    /* For example, 70 dB monaural and 67 dB binaural give 70 - 67 - 3 = 0. The small tolerance
       allows for rounding in the subtraction. One frequency is compared, because an output limit
       may narrow the gap at others. */
    EXPECT(fabs(level_at(&mono.levels, 1000) - level_at(&binaural.levels, 1000) - 3.0) < 1e-9);

    /* Options by name: a child's ITE with a linear circuit in insertion gain
     * on four channels, the same targets as the positional call. */
    EXPECT(kelvra_channels_create(4, &channels) == KELVRA_OK);
    EXPECT(kelvra_target_options_init(&o) == KELVRA_OK);
    /* These defaults match what targets() passes with KELVRA_MONAURAL, which is what makes mono
       usable below as the result of untouched options. The size field must equal the caller's
       sizeof, since a different size is refused. */
    EXPECT(o.size == sizeof o && o.format == KELVRA_FORMAT_REAL_EAR_SPL &&
           o.style == KELVRA_STYLE_BTE && o.program == KELVRA_PROGRAM_STANDARD &&
           o.client == KELVRA_CLIENT_ADULT && o.binaural == 0 &&
           o.circuit == KELVRA_CIRCUIT_COMPRESSION && o.channels == NULL && o.vent == NULL &&
           o.compression_override == NULL && o.expansion_override == NULL);
    /* From here each field set differs from its default, so a field that the options form ignored
       or mixed up can show as a difference from the positional call. Program, binaural, vent and
       the overrides keep their defaults. */
    o.format = KELVRA_FORMAT_REAL_EAR_INSERTION_GAIN;
    o.style = KELVRA_STYLE_ITE;
    o.client = KELVRA_CLIENT_CHILD;
    o.circuit = KELVRA_CIRCUIT_LINEAR;
    /* The options hold just a pointer to the layout. The layout has to live until the targets call
       has been made, and this function still frees it at the end. */
    o.channels = channels;
    EXPECT(kelvra_report_targets_with_options(k, empty(&out), soft, &o) == KELVRA_OK);
    /* Repeats the choices in o position by position, with KELVRA_MONAURAL for the binaural field
       left at 0. The container after held a bolt report until now and is reset by empty() before
       it is written again. */
    EXPECT(kelvra_report_targets(k, empty(&after), soft, KELVRA_FORMAT_REAL_EAR_INSERTION_GAIN,
                                 KELVRA_STYLE_ITE, KELVRA_PROGRAM_STANDARD, KELVRA_CLIENT_CHILD,
                                 KELVRA_MONAURAL, KELVRA_CIRCUIT_LINEAR, channels, NULL, NULL,
                                 NULL) == KELVRA_OK);
    EXPECT(out.levels.count > 0 && same_levels(&out.levels, &after.levels));
    /* Guards the check above. If both forms dropped the choices and used the defaults, they would
       agree with each other but would also equal mono, the result of the defaults. */
    EXPECT(!same_levels(&out.levels, &mono.levels));
    kelvra_channels_free(channels);
    kelvra_signal_free(soft);
    kelvra_fitting_free(k);
}

/* The layout edits against the published logarithmic split: 4 channels are
 * 503, 1265, 3181 and 8000 Hz, 2 channels 1265 and 8000 Hz. */
static void channel_layouts(void) {
    /* The published figures fit 200 * 40^(i/n) for cut-off i of n, rounded to whole Hz: for n = 4,
       200 * 40^(1/4) = 502.97 gives 503 and 200 * 40^(3/4) = 3181.08 gives 3181; for n = 2, 200 *
       40^(1/2) = 1264.9 gives 1265. */
    kelvra_channels* c = NULL;
    int count = 0, channel = 0;
    unsigned short cutoff = 0;
    EXPECT(kelvra_channels_create(4, &c) == KELVRA_OK);
    /* Channels are numbered from 1, so 3 asks for the third cut-off, 3181 Hz. Counting from 0
       would give the top one, 8000 Hz. */
    EXPECT(kelvra_channels_cutoff(c, 3, &cutoff) == KELVRA_OK && cutoff == 3181);
    /* Setting the count lays the channels out anew by the same split; it does not just cut the
       list. Keeping the first two of the four would leave 503 as the first cut-off, where the
       check below expects 1265. */
    EXPECT(kelvra_channels_set_count(c, 2) == KELVRA_OK);
    EXPECT(kelvra_channels_count(c, &count) == KELVRA_OK && count == 2);
    EXPECT(kelvra_channels_cutoff(c, 1, &cutoff) == KELVRA_OK && cutoff == 1265);
    /* A cut-off belongs to the channel it closes: 1265 Hz is still in channel 1, and 1266 Hz is
       the first whole frequency of channel 2. */
    EXPECT(kelvra_channels_channel_of(c, 1265, &channel) == KELVRA_OK && channel == 1);
    EXPECT(kelvra_channels_channel_of(c, 1266, &channel) == KELVRA_OK && channel == 2);
    /* 8000 Hz closes the last channel, so 8001 Hz lies in none and is refused instead of being put
       in the top channel. */
    EXPECT(kelvra_channels_channel_of(c, 8001, &channel) == KELVRA_CHANNEL_ARRAY_BOUND_LIMITS);
    /* A crossover at 1000 Hz splits the first channel: {1000, 1265, 8000}. */
    EXPECT(kelvra_channels_add_crossover(c, 1000) == KELVRA_OK);
    EXPECT(kelvra_channels_count(c, &count) == KELVRA_OK && count == 3);
    EXPECT(kelvra_channels_cutoff(c, 1, &cutoff) == KELVRA_OK && cutoff == 1000);
    /* 1100 Hz was in channel 1 before the crossover. With 1000 Hz as the first cut-off it lies
       between 1000 and 1265 and moves to channel 2, as the later channels shift up by one. */
    EXPECT(kelvra_channels_channel_of(c, 1100, &channel) == KELVRA_OK && channel == 2);
    /* Adds a cut-off and takes it out again: {500, 1000, 1265, 8000} and back to {1000, 1265,
       8000}. The removal must restore the three channels, or the count after the next step would
       not be 2. */
    EXPECT(kelvra_channels_add_cutoff(c, 500) == KELVRA_OK);
    EXPECT(kelvra_channels_remove_cutoff(c, 500) == KELVRA_OK);
    /* Removing channel 1 merges it into the next: {1265, 8000}. */
    EXPECT(kelvra_channels_remove_channel(c, 1) == KELVRA_OK);
    EXPECT(kelvra_channels_count(c, &count) == KELVRA_OK && count == 2);
    /* Shows which cut-off went: the 1000 Hz that closed channel 1. Frequencies up to 1000 Hz now
       belong to the channel that ends at 1265 Hz. */
    EXPECT(kelvra_channels_cutoff(c, 1, &cutoff) == KELVRA_OK && cutoff == 1265);
    kelvra_channels_free(c);
}

/* The level fields with a plausible range of their own, each given one level
 * at 1000 Hz in an otherwise plausible list. */
enum ranged_field {
    THRESHOLD_HL,
    THRESHOLD_SPL,
    UCL,
    BONE_CONDUCTION,
    ABR_CORRECTION,
    TRANSFORM,
    CUSTOM_VENT,
    STANDARD_VENT,
    OVERRIDE_OVERALL,
    OVERRIDE_LEVELS,
    BAND_LEVEL,
    SPEECH_LEVEL,
    COMPOSITE_LEVEL,
    TONE_LEVEL
};

/* The call that takes the field's level; a signal or vent it makes goes to
 * *signal or *vent, an override's targets call writes `out`. */
static kelvra_status give(kelvra_fitting* k, const kelvra_signal* speech, int field, double level,
                          kelvra_signal** signal, kelvra_vent** vent, buffer* out) {
    /* The level under test goes in at 1000 Hz, between two neighbours meant to be acceptable for
       the field. The cases below replace the neighbours where 30 and 50 do not suit, so that a
       refusal points to the middle level. */
    kelvra_level list[3] = {{500, 30}, {1000, 0}, {2000, 50}};
    /* Points at list and does not copy it, so the changes the cases make to list are seen through
       in. The unit is HL until a case sets another. */
    kelvra_input in = {list, 3, KELVRA_UNIT_HL};
    const kelvra_input hl = {kHl, 5, KELVRA_UNIT_HL};
    const kelvra_input nhl = {kHl, 5, KELVRA_UNIT_NHL};
    /* An override with no list, so the level is the overall one. This is the form OVERRIDE_OVERALL
       uses as it stands. */
    kelvra_override o = {NULL, 0, level};
    list[1].level = level;
    switch (field) {
        case THRESHOLD_HL:
            return kelvra_define_assessment(k, KELVRA_TRANSDUCER_INSERT_FOAMTIP, &in, NULL, NULL);
        case THRESHOLD_SPL:
            /* Ear canal thresholds are given in SPL, which has a wider range than HL: 140 dB fits
               here, while 120.001 dB HL is refused. */
            in.unit = KELVRA_UNIT_RESPL;
            return kelvra_define_assessment(k, KELVRA_TRANSDUCER_EAR_CANAL_SPL, &in, NULL, NULL);
        case UCL:
            /* Keeps the neighbouring UCLs above the thresholds in hl, which are 25 dB at 500 Hz
               and 50 dB at 2000 Hz. */
            list[0].level = 100;
            list[2].level = 110;
            return kelvra_define_assessment(k, KELVRA_TRANSDUCER_INSERT_FOAMTIP, &hl, &in, NULL);
        case BONE_CONDUCTION:
            return kelvra_define_assessment(k, KELVRA_TRANSDUCER_INSERT_FOAMTIP, &hl, NULL, &in);
        case ABR_CORRECTION:
            /* The correction may run from -40 to 40 dB, so the 50 dB neighbour at 2000 Hz would
               itself be refused. The list takes the place that UCLs have with the other
               transducers, and the thresholds are in nHL. */
            list[0].level = -5;
            list[2].level = -10;
            return kelvra_define_assessment(k, KELVRA_TRANSDUCER_ABR_FOAMTIP, &nhl, &in, NULL);
        case TRANSFORM:
            /* Here too the 50 dB neighbour would break the limit of 40 dB, and the transform would
               be refused even with an acceptable level at 1000 Hz. */
            list[0].level = 5;
            list[2].level = 8;
            in.unit = KELVRA_UNIT_RESPL;
            return kelvra_define_transform(k, KELVRA_TRANSFORM_RECD, &in, KELVRA_PROCEDURE_DEFAULT);
        case CUSTOM_VENT:
        case STANDARD_VENT:
            /* Both vent cases use the same list and differ in the size alone. A custom vent may go
               no higher than 20 dB, so the neighbours of 30 and 50 have to be replaced. */
            list[0].level = -3;
            list[2].level = -1;
            return kelvra_vent_create(field == CUSTOM_VENT ? KELVRA_VENT_CUSTOM : KELVRA_VENT_2MM,
                                      list, 3, vent);
        case OVERRIDE_OVERALL:
        case OVERRIDE_LEVELS:
            /* For the list form the override gets three levels at the usual frequencies, again
               with the one under test in the middle. */
            if (field == OVERRIDE_LEVELS) {
                list[0].level = 50;
                list[2].level = 55;
                o.levels = list;
                o.count = 3;
            }
            /* Unlike the other cases, this one makes the targets call itself, because an override
               exists just for that call. The caller therefore finds the targets in out and need
               not run the call again. The override goes in the compression position. */
            return kelvra_report_targets(k, empty(out), speech, 0, 0, 0, 1, 0, 1, NULL, NULL, &o,
                                         NULL);
        case BAND_LEVEL:
            list[0].level = 55;
            return kelvra_signal_create_levels(list, 3, KELVRA_SIGNAL_SPEECH, signal);
        case SPEECH_LEVEL:
            return kelvra_signal_create_level(720, level, KELVRA_SIGNAL_SPEECH, signal);
        case COMPOSITE_LEVEL:
            return kelvra_signal_create_level(720, level, KELVRA_SIGNAL_COMPOSITE, signal);
        /* TONE_LEVEL arrives here. A new enumerator without a case of its own would also land here
           and be tested as a pure tone, so add its case along with it. */
        default:
            return kelvra_signal_create_level(720, level, KELVRA_SIGNAL_PURETONE, signal);
    }
}

/* Every level field at the edges of the range the client files document
 * for it: the edge itself fits, a level just beyond is refused with the
 * field's code, nothing is made and the fitting keeps its assessment,
 * transform and result. */
static void levels_are_held_to_their_ranges(void) {
    /* Edges come in pairs: the last level that fits, then one 0.001 dB beyond it, as 120 and
       120.001 dB HL. The edges belong to the range, except the lower one of speech. A signal level
       out of range has the code for an invalid input signal, the other fields that for an invalid
       argument. Holding no calls, the table can be static. */
    static const struct {
        const char* name;
        int field;
        double level;
        kelvra_status want;
    } cases[] = {
        {"threshold -10 dB HL", THRESHOLD_HL, -10, KELVRA_OK},
        {"threshold 120 dB HL", THRESHOLD_HL, 120, KELVRA_OK},
        {"threshold -10.001 dB HL", THRESHOLD_HL, -10.001, KELVRA_ERROR_INVALID_ARGUMENT},
        {"threshold 120.001 dB HL", THRESHOLD_HL, 120.001, KELVRA_ERROR_INVALID_ARGUMENT},
        {"threshold -200 dB HL", THRESHOLD_HL, -200, KELVRA_ERROR_INVALID_ARGUMENT},
        {"threshold 140 dB SPL", THRESHOLD_SPL, 140, KELVRA_OK},
        {"threshold -10 dB SPL", THRESHOLD_SPL, -10, KELVRA_OK},
        {"threshold 140.001 dB SPL", THRESHOLD_SPL, 140.001, KELVRA_ERROR_INVALID_ARGUMENT},
        {"threshold -10.001 dB SPL", THRESHOLD_SPL, -10.001, KELVRA_ERROR_INVALID_ARGUMENT},
        {"UCL 0 dB", UCL, 0, KELVRA_OK},
        {"UCL 140 dB", UCL, 140, KELVRA_OK},
        {"UCL -0.001 dB", UCL, -0.001, KELVRA_ERROR_INVALID_ARGUMENT},
        {"UCL 140.001 dB", UCL, 140.001, KELVRA_ERROR_INVALID_ARGUMENT},
        {"bone conduction -10 dB", BONE_CONDUCTION, -10, KELVRA_OK},
        {"bone conduction 80 dB", BONE_CONDUCTION, 80, KELVRA_OK},
        {"bone conduction -10.001 dB", BONE_CONDUCTION, -10.001, KELVRA_ERROR_INVALID_ARGUMENT},
        {"bone conduction 80.001 dB", BONE_CONDUCTION, 80.001, KELVRA_ERROR_INVALID_ARGUMENT},
        {"nHL correction -40 dB", ABR_CORRECTION, -40, KELVRA_OK},
        {"nHL correction 40 dB", ABR_CORRECTION, 40, KELVRA_OK},
        {"nHL correction -40.001 dB", ABR_CORRECTION, -40.001, KELVRA_ERROR_INVALID_ARGUMENT},
        {"nHL correction 40.001 dB", ABR_CORRECTION, 40.001, KELVRA_ERROR_INVALID_ARGUMENT},
        {"RECD -40 dB", TRANSFORM, -40, KELVRA_OK},
        {"RECD 40 dB", TRANSFORM, 40, KELVRA_OK},
        {"RECD -40.001 dB", TRANSFORM, -40.001, KELVRA_ERROR_INVALID_ARGUMENT},
        {"RECD 40.001 dB", TRANSFORM, 40.001, KELVRA_ERROR_INVALID_ARGUMENT},
        {"custom vent -60 dB", CUSTOM_VENT, -60, KELVRA_OK},
        {"custom vent 20 dB", CUSTOM_VENT, 20, KELVRA_OK},
        {"custom vent -60.001 dB", CUSTOM_VENT, -60.001, KELVRA_ERROR_INVALID_ARGUMENT},
        {"custom vent 20.001 dB", CUSTOM_VENT, 20.001, KELVRA_ERROR_INVALID_ARGUMENT},
        /* A standard size replaces the caller's levels by its own table. */
        {"2 mm vent given 50 dB", STANDARD_VENT, 50, KELVRA_OK},
        {"override 0 dB SPL", OVERRIDE_OVERALL, 0, KELVRA_OK},
        {"override 120 dB SPL", OVERRIDE_OVERALL, 120, KELVRA_OK},
        {"override -0.001 dB SPL", OVERRIDE_OVERALL, -0.001, KELVRA_ERROR_INVALID_ARGUMENT},
        {"override 120.001 dB SPL", OVERRIDE_OVERALL, 120.001, KELVRA_ERROR_INVALID_ARGUMENT},
        {"override levels to 0 dB SPL", OVERRIDE_LEVELS, 0, KELVRA_OK},
        {"override levels to 120 dB SPL", OVERRIDE_LEVELS, 120, KELVRA_OK},
        {"override levels to -0.001 dB", OVERRIDE_LEVELS, -0.001, KELVRA_ERROR_INVALID_ARGUMENT},
        {"override levels to 120.001 dB", OVERRIDE_LEVELS, 120.001, KELVRA_ERROR_INVALID_ARGUMENT},
        {"band -10 dB", BAND_LEVEL, -10, KELVRA_OK},
        {"band 120 dB", BAND_LEVEL, 120, KELVRA_OK},
        {"band -10.001 dB", BAND_LEVEL, -10.001, KELVRA_ERROR_INVALID_ARGUMENT},
        {"band 120.001 dB", BAND_LEVEL, 120.001, KELVRA_ERROR_INVALID_ARGUMENT},
        /* Speech is prescribed above 40 dB, 40 itself not. */
        {"speech 40.001 dB", SPEECH_LEVEL, 40.001, KELVRA_OK},
        {"speech 85 dB", SPEECH_LEVEL, 85, KELVRA_OK},
        {"speech 40 dB", SPEECH_LEVEL, 40, KELVRA_INVALID_INPUT_SIGNAL},
        {"speech 85.001 dB", SPEECH_LEVEL, 85.001, KELVRA_INVALID_INPUT_SIGNAL},
        {"composite 50 dB", COMPOSITE_LEVEL, 50, KELVRA_OK},
        {"composite 85 dB", COMPOSITE_LEVEL, 85, KELVRA_OK},
        {"composite 49.999 dB", COMPOSITE_LEVEL, 49.999, KELVRA_INVALID_INPUT_SIGNAL},
        {"composite 85.001 dB", COMPOSITE_LEVEL, 85.001, KELVRA_INVALID_INPUT_SIGNAL},
        {"pure tone 50 dB", TONE_LEVEL, 50, KELVRA_OK},
        {"pure tone 120 dB", TONE_LEVEL, 120, KELVRA_OK},
        {"pure tone 49.999 dB", TONE_LEVEL, 49.999, KELVRA_INVALID_INPUT_SIGNAL},
        {"pure tone 120.001 dB", TONE_LEVEL, 120.001, KELVRA_INVALID_INPUT_SIGNAL},
    };
    /* One signal serves all the rows and the blocks after the loop, so it is freed at the very
       end. The fitting, by contrast, is made anew for each row. */
    kelvra_signal* speech = NULL;
    size_t i;
    EXPECT(kelvra_signal_create_effort(720, KELVRA_EFFORT_SOFT, KELVRA_SIGNAL_SPEECH, &speech) ==
           KELVRA_OK);
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        /* A new fitting for each row keeps an accepted level from reaching the next one. The
           threshold of -10 dB, for instance, would otherwise stay in the assessment and change
           what the following rows start from. */
        kelvra_fitting* k = assessed(720);
        /* Both start as NULL and are set just by the fields that make such an object. After a
           refusal they must still be NULL, and after a success they tell the targets call what to
           use. */
        kelvra_signal* signal = NULL;
        kelvra_vent* vent = NULL;
        buffer before, bolt_before, out, after;
        kelvra_status got;
        int ok = 1;
        /* Gives the fitting a result to lose and records the targets that its assessment and
           transform lead to. */
        EXPECT(targets(k, speech, 0, &before) == KELVRA_OK && before.levels.count > 0);
        /* Stands for the stored result. After a refusal the bolt report is compared first and the
           targets are made again second: a new targets call replaces the stored result, so the
           other order would hide its loss. The repeated targets then show that the assessment and
           transform are unchanged. */
        EXPECT(kelvra_report_bolt(k, empty(&bolt_before)) == KELVRA_OK);
        got = give(k, speech, cases[i].field, cases[i].level, &signal, &vent, &out);
        if (got != cases[i].want) {
            ok = 0;
        } else if (got == KELVRA_OK) {
            /* It fits: the targets call with what it gave has targets. */
            if (cases[i].field != OVERRIDE_OVERALL && cases[i].field != OVERRIDE_LEVELS) {
                /* Uses whatever give() made: its signal if there is one, otherwise the shared
                   speech, and its vent or NULL. A changed assessment or transform is already in
                   the fitting. The override rows skip this, since give() has filled out and a
                   plain call would overwrite it without the override. */
                got = kelvra_report_targets(k, empty(&out), signal != NULL ? signal : speech, 0, 0,
                                            0, 1, 0, 1, NULL, vent, NULL, NULL);
            }
            /* For the override rows got is still the status from give(); for the others it is that
               of the targets call just made. */
            ok = got == KELVRA_OK && out.levels.count > 0;
        } else {
            /* Refused: nothing made, the result and the assessment kept. */
            ok = signal == NULL && vent == NULL &&
                 kelvra_report_bolt(k, empty(&after)) == KELVRA_OK &&
                 same_levels(&after.levels, &bolt_before.levels) &&
                 targets(k, speech, 0, &after) == KELVRA_OK &&
                 same_levels(&after.levels, &before.levels);
        }
        if (!ok) {
            /* A status equal to the expected one means that a later check failed, such as missing
               targets or a changed result. The last error then belongs to the latest call, which
               need not be the one under test. */
            printf("%s: status %d (expected %d), %s\n", cases[i].name, got, cases[i].want,
                   kelvra_last_error());
            ++failures;
        }
        /* Many rows make no signal or no vent, so these two calls often receive NULL. */
        kelvra_signal_free(signal);
        kelvra_vent_free(vent);
        kelvra_fitting_free(k);
    }
    /* The message names the call, the argument, the range and the level. */
    {
        kelvra_fitting* k = assessed(720);
        kelvra_signal* none = NULL;
        buffer out;
        /* The excess is tiny so that a message rounded to a few digits would read 120, a level
           within the range. Signal and vent can be NULL because a threshold case touches neither. */
        EXPECT(give(k, speech, THRESHOLD_HL, 120.0000001, NULL, NULL, &out) ==
               KELVRA_ERROR_INVALID_ARGUMENT);
        EXPECT(strcmp(kelvra_last_error(),
                      "kelvra_define_assessment: Invalid argument: thresholds (a level from -10 "
                      "to 120 dB; got 120.0000001 dB at 1000 Hz)") == 0);
        /* This case does make a signal when it succeeds, so it needs a real place for it; the vent
           is still unused. */
        EXPECT(give(k, speech, SPEECH_LEVEL, 30, &none, NULL, &out) == KELVRA_INVALID_INPUT_SIGNAL);
        /* A single level has no frequency, so the message ends after the level. The words "from
           above 40" show that the lower edge is outside the range. */
        EXPECT(strcmp(kelvra_last_error(),
                      "kelvra_signal_create_level: level (a level from above 40 to 85 dB; got "
                      "30 dB)") == 0);
        kelvra_fitting_free(k);
    }
    /* An enumeration out of its values keeps its own code before the range. */
    {
        /* Breaks two rules in one call: 130 dB is above the 120 dB allowed for HL, and the unit is
           9. The expected code tells which check comes first. */
        static const kelvra_level loud[] = {{500, 30}, {1000, 130}};
        const kelvra_input unit_9 = {loud, 2, 9};
        const kelvra_override high = {NULL, 0, 150.0};
        kelvra_fitting* k = assessed(720);
        buffer out;
        EXPECT(kelvra_define_assessment(k, KELVRA_TRANSDUCER_HEADPHONE, &unit_9, NULL, NULL) ==
               KELVRA_INVALID_UNIT);
        /* Here the overall override of 150 dB is above its limit of 120 dB and format 5 is out of
           range as well; the format's code has to win. */
        EXPECT(kelvra_report_targets(k, empty(&out), speech, 5, 0, 0, 1, 0, 1, NULL, NULL, &high,
                                     NULL) == KELVRA_INVALID_OUTPUT_FORMAT);
        kelvra_fitting_free(k);
    }
    kelvra_signal_free(speech);
}

/* Signals and vents give back the caller's levels, and the fitting's input
 * signal report is the signal's own. */
static void signals_and_vents(void) {
    static const kelvra_level bands[] = {{500, 55}, {1000, 60}, {2500, 50}};
    static const kelvra_level correction[] = {{500, -3}, {1000, -5.5}};
    kelvra_signal* s = NULL;
    kelvra_vent* v = NULL;
    kelvra_fitting* k = assessed(720);
    buffer field, ear, reported_ear, reported_field, vent, out;
    size_t i;

    EXPECT(kelvra_signal_create_levels(bands, 3, KELVRA_SIGNAL_SPEECH, &s) == KELVRA_OK);
    EXPECT(kelvra_signal_sound_field(s, empty(&field)) == KELVRA_OK);
    EXPECT(field.levels.count == 3 && field.levels.unit == KELVRA_UNIT_SF);
    for (i = 0; i < 3; ++i) {
        /* Exact equality, as the sound field levels are the caller's own numbers and should not
           pass through any calculation. */
        EXPECT(field.items[i].frequency == bands[i].frequency &&
               field.items[i].level == bands[i].level);
    }
    /* The same three bands, now as levels at the ear. The unit changes from sound field to SPL,
       and the levels may differ from those given. */
    EXPECT(kelvra_signal_real_ear(s, empty(&ear)) == KELVRA_OK);
    EXPECT(ear.levels.count == 3 && ear.levels.unit == KELVRA_UNIT_RESPL);
    /* The open ear gains several dB near 2.5 kHz. */
    EXPECT(level_at(&ear.levels, 2500) > 50.0 + 5.0);
    /* The input signal report tells which signal the latest targets call used, so this call has to
       come before it. */
    EXPECT(targets(k, s, KELVRA_MONAURAL, &out) == KELVRA_OK);
    /* The first container receives the levels at the ear and the second the sound field; the two
       comparisons below depend on that order. */
    EXPECT(kelvra_report_input_signal(k, empty(&reported_ear), empty(&reported_field)) ==
           KELVRA_OK);
    EXPECT(same_levels(&reported_ear.levels, &ear.levels));
    EXPECT(same_levels(&reported_field.levels, &field.levels));

    EXPECT(kelvra_vent_create(KELVRA_VENT_CUSTOM, correction, 2, &v) == KELVRA_OK);
    EXPECT(kelvra_vent_levels(v, empty(&vent)) == KELVRA_OK);
    /* Over the grid: held flat beyond the given frequencies and between them
     * interpolated on a log-frequency scale (-3 - 2.5 log2(750/500) at
     * 750 Hz); a custom vent below 1000 Hz only (200 to 800 Hz), an open one
     * at every frequency. */
    EXPECT(vent.levels.count == 8 && vent.levels.unit == KELVRA_UNIT_RESPL);
    /* 200 Hz lies below the first given frequency and takes its level unchanged, and 500 Hz is
       given. Neither needs interpolation, so both can be compared exactly. */
    EXPECT(level_at(&vent.levels, 200) == -3 && level_at(&vent.levels, 500) == -3);
    /* From 500 to 1000 Hz is one octave, over which the level falls by 2.5 dB. 750 Hz is log2(1.5)
       = 0.585 of an octave up, so the level is -3 - 2.5 * 0.585 = -4.462 dB. The tolerance covers
       rounding in the logarithms. */
    EXPECT(fabs(level_at(&vent.levels, 750) - (-3 - 2.5 * log(1.5) / log(2.0))) < 1e-9);
    /* The handle is used again for the open vent, so the custom one has to be released first or
       its pointer would be lost. */
    kelvra_vent_free(v);
    EXPECT(kelvra_vent_create(KELVRA_VENT_OPEN, correction, 2, &v) == KELVRA_OK);
    EXPECT(kelvra_vent_levels(v, empty(&vent)) == KELVRA_OK);
    /* The open vent adds the 13 frequencies from 1000 Hz up to the 8 of the custom one. 1000 Hz is
       given as -5.5, and 8000 Hz lies beyond the last given level and holds it. */
    EXPECT(vent.levels.count == 21 && level_at(&vent.levels, 1000) == -5.5 &&
           level_at(&vent.levels, 8000) == -5.5);
    EXPECT(kelvra_vent_levels(NULL, empty(&vent)) == KELVRA_ERROR_INVALID_ARGUMENT);
    kelvra_vent_free(v);
    kelvra_signal_free(s);
    kelvra_fitting_free(k);
}

/* The nine reports of kelvra_report_hearing_aid_data are the single reports. */
static void hearing_aid_data(void) {
    kelvra_fitting* k = assessed(720);
    kelvra_signal* s = NULL;
    /* Output i of the joint report goes to all[i] and its single counterpart to one[i], so the
       loop can compare them by index. */
    buffer all[9], one[9], out;
    int i;
    EXPECT(kelvra_signal_create_effort(720, KELVRA_EFFORT_CONVERSATION, KELVRA_SIGNAL_SPEECH, &s) ==
           KELVRA_OK);
    /* All the reports below are read from one fitting after this call, and no other targets call
       comes between them; a second one could make the joint and single reports differ. */
    EXPECT(targets(k, s, KELVRA_MONAURAL, &out) == KELVRA_OK);
    EXPECT(kelvra_report_hearing_aid_data(
               k, empty(&all[0]), empty(&all[1]), empty(&all[2]), empty(&all[3]), empty(&all[4]),
               empty(&all[5]), empty(&all[6]), empty(&all[7]), empty(&all[8])) == KELVRA_OK);
    EXPECT(kelvra_report_recd(k, empty(&one[0])) == KELVRA_OK);
    /* The single report gives its two outputs in the opposite order to the joint one, hence 2
       before 1. Writing them in plain order would compare each list with the other's counterpart. */
    EXPECT(kelvra_report_tereo(k, empty(&one[2]), empty(&one[1])) == KELVRA_OK);
    EXPECT(kelvra_report_compression_ratio(k, empty(&one[3])) == KELVRA_OK);
    /* The joint report has no such last argument; its compression and expansion thresholds are
       expected to be those that the single reports give for 0. */
    EXPECT(kelvra_report_compression_threshold(k, empty(&one[4]), 0) == KELVRA_OK);
    EXPECT(kelvra_report_expansion_threshold(k, empty(&one[5]), 0) == KELVRA_OK);
    EXPECT(kelvra_report_bolt(k, empty(&one[6])) == KELVRA_OK);
    EXPECT(kelvra_report_input_signal(k, empty(&one[7]), empty(&one[8])) == KELVRA_OK);
    for (i = 0; i < 9; ++i) {
        /* An empty list counts as a failure, because two empty reports would agree and prove
           nothing. */
        if (all[i].levels.count == 0 || !same_levels(&all[i].levels, &one[i].levels)) {
            printf("hearing-aid data, output %d: not the single report\n", i);
            ++failures;
        }
    }
    kelvra_signal_free(s);
    kelvra_fitting_free(k);
}

/* A new age changes the predicted transform at once, the assessment's
 * thresholds only when it is defined again: then they are those of a
 * fitting made at that age. */
static void age_after_the_assessment(void) {
    /* The same thresholds that assessed() uses, so when they are defined again below, the age is
       the one thing that has changed. */
    const kelvra_input thresholds = {kHl, 5, KELVRA_UNIT_HL};
    kelvra_fitting* infant = assessed(6);
    kelvra_fitting* adult = assessed(720);
    buffer before, changed, again, grown, predicted_infant, predicted_adult, out;
    EXPECT(kelvra_report_predicted_transform(infant, empty(&predicted_infant),
                                             KELVRA_TRANSFORM_RECD,
                                             KELVRA_PROCEDURE_HA1_FOAMTIP) == KELVRA_OK);
    EXPECT(kelvra_report_predicted_transform(adult, empty(&predicted_adult), KELVRA_TRANSFORM_RECD,
                                             KELVRA_PROCEDURE_HA1_FOAMTIP) == KELVRA_OK);
    /* The two ages must differ in their predictions from the start. Otherwise the later match with
       the adult's would hold even if the new age had been ignored. */
    EXPECT(!same_levels(&predicted_infant.levels, &predicted_adult.levels));
    /* The second output is not wanted here, and the call is expected to accept NULL for it. */
    EXPECT(kelvra_report_assessment_data(infant, empty(&before), NULL) == KELVRA_OK);
    EXPECT(kelvra_report_assessment_data(adult, empty(&grown), NULL) == KELVRA_OK);
    /* The same guard for the assessment: with equal lists at both ages, neither the unchanged nor
       the renewed thresholds could be told apart. */
    EXPECT(!same_levels(&before.levels, &grown.levels));

    /* From here infant is a fitting of age 720 whose assessment was made at age 6, and the checks
       below look at both sides of that. */
    EXPECT(kelvra_fitting_set_age(infant, 720) == KELVRA_OK);
    EXPECT(kelvra_report_predicted_transform(infant, empty(&out), KELVRA_TRANSFORM_RECD,
                                             KELVRA_PROCEDURE_HA1_FOAMTIP) == KELVRA_OK);
    EXPECT(same_levels(&out.levels, &predicted_adult.levels));
    EXPECT(kelvra_report_assessment_data(infant, empty(&changed), NULL) == KELVRA_OK);
    /* Still the list taken before the age changed: the converted thresholds are stored when the
       assessment is defined and not worked out again for each report. */
    EXPECT(same_levels(&changed.levels, &before.levels));
    EXPECT(kelvra_define_assessment(infant, KELVRA_TRANSDUCER_INSERT_FOAMTIP, &thresholds, NULL,
                                    NULL) == KELVRA_OK);
    EXPECT(kelvra_report_assessment_data(infant, empty(&again), NULL) == KELVRA_OK);
    /* Matches the adult's list exactly, so nothing from the earlier age remains once the
       assessment is defined again. */
    EXPECT(same_levels(&again.levels, &grown.levels));
    EXPECT(kelvra_fitting_set_age(NULL, 720) == KELVRA_ERROR_INVALID_ARGUMENT);
    kelvra_fitting_free(infant);
    kelvra_fitting_free(adult);
}

/* Returns 2 for wrong usage and 1 when the data cannot be loaded. After that the exit code is the
   count of failures, so the printed text is needed to tell one failed check from missing data. */
int main(int argc, char** argv) {
    if (argc != 2) {
        printf("usage: %s DATA_FOLDER\n", argv[0]);
        return 2;
    }
    /* Loads the data once for all the tests, before any fitting or signal is made. The first test
       also makes a refused load with NULL, and the tests after it still count on the data loaded
       here. */
    if (kelvra_load_data(argv[1]) != KELVRA_OK) {
        printf("no data in %s: %s\n", argv[1], kelvra_last_error());
        return 1;
    }
    arguments_are_checked();
    the_targets_call();
    levels_are_held_to_their_ranges();
    channel_layouts();
    signals_and_vents();
    hearing_aid_data();
    age_after_the_assessment();
    if (failures == 0) printf("c interface contract ok\n");
    return failures;
}
