/*
 * Fits one client and streams the result through a callback, keeping nothing itself. Control runs
 * from the assessment and its measured transforms to the assessment reports, then builds the
 * channels and vent, and finally loops over the signals. Within that loop the targets call must
 * come first, because the result and intelligibility reports take no signal and read what the
 * fitting kept from that call. Levels travel in stack buffers that are refilled from report to
 * report, so each one reaches the callback before the next call overwrites it.
 */
#include "c_fit.h"

/* Room for one report. A report with more levels returns KELVRA_ERROR_BUFFER_TOO_SMALL, which
   CHECK treats like every other failure, so the run would end there. */
#define MAX_LEVELS 64

/* Storage and the container that describes it, kept together. Once empty() has run, levels.items
   points into this same struct, so a copy by assignment would still write to the original's array. */
typedef struct report_buffer {
    kelvra_level items[MAX_LEVELS];
    kelvra_levels levels;
} report_buffer;

/* An empty container in a unit, as kelvra-fit makes them. */
static kelvra_levels* empty(report_buffer* b, int unit) {
    b->levels.items = b->items;
    b->levels.capacity = MAX_LEVELS;
    b->levels.count = 0;
    b->levels.unit = unit;
    return &b->levels;
}

/* Borrows the caller's array without copying it, so the client's levels must stay valid while the
   returned struct is in use. */
static kelvra_input input(c_fit_levels l, int unit) {
    kelvra_input in;
    in.levels = l.items;
    in.count = l.count;
    in.unit = unit;
    return in;
}

/* Needs a local named status and a label named done in the calling function. The do/while wrapper
   makes it a single statement, which lets it stand unbraced after an if. */
#define CHECK(call)                         \
    do {                                    \
        status = (call);                    \
        if (status != KELVRA_OK) goto done; \
    } while (0)

/* The assessment reports, in kelvra-fit's order. */
static kelvra_status assessment_reports(kelvra_fitting* k, const c_fit_client* c, c_fit_sink sink,
                                        void* ctx) {
    kelvra_status status = KELVRA_OK;
    report_buffer a, b;
    CHECK(kelvra_report_assessment_data(k, empty(&a, KELVRA_UNIT_RESPL),
                                        empty(&b, KELVRA_UNIT_RESPL)));
    sink(ctx, "threshold", -1, &a.levels);
    sink(ctx, "ucl", -1, &b.levels);
    /* From here the containers are passed on as the last report left them, count included; only
       the unit is set again, and only where a report is to start from a different one. */
    CHECK(kelvra_report_ucl(k, &a.levels));
    sink(ctx, "ucl_spl", -1, &a.levels);
    CHECK(kelvra_report_assessment_transform(k, &a.levels));
    sink(ctx, "assessment_transform", -1, &a.levels);
    a.levels.unit = KELVRA_UNIT_SF;
    b.levels.unit = KELVRA_UNIT_SF;
    CHECK(kelvra_report_normal_hearing(k, &a.levels, &b.levels));
    sink(ctx, "normal_threshold", -1, &a.levels);
    sink(ctx, "normal_ucl", -1, &b.levels);
    a.levels.unit = KELVRA_UNIT_NONE;
    CHECK(kelvra_report_mic_location_effect(k, &a.levels, c->style));
    sink(ctx, "mic_location_effect", -1, &a.levels);
    CHECK(kelvra_report_predicted_transform(k, &a.levels, KELVRA_TRANSFORM_RECD,
                                            KELVRA_PROCEDURE_DEFAULT));
    sink(ctx, "predicted_recd", -1, &a.levels);
    CHECK(kelvra_report_predicted_transform(k, &a.levels, KELVRA_TRANSFORM_REDD,
                                            KELVRA_PROCEDURE_DEFAULT));
    sink(ctx, "predicted_redd", -1, &a.levels);
    CHECK(kelvra_report_predicted_transform(k, &a.levels, KELVRA_TRANSFORM_REUG,
                                            KELVRA_PROCEDURE_AZIMUTH_0));
    sink(ctx, "predicted_reug", -1, &a.levels);
done:
    return status;
}

/* The SII of a speech signal's prescription, unaided and aided, each as one
 * level at frequency 0; nothing for a signal that is not speech. */
static kelvra_status sii_values(kelvra_fitting* k, int signal, c_fit_sink sink, void* ctx) {
    kelvra_level level = {0, 0.0};
    kelvra_levels one = {NULL, 1, 1, KELVRA_UNIT_NONE};
    double unaided = 0.0, aided = 0.0;
    const kelvra_status status = kelvra_report_sii(k, &unaided, &aided);
    /* A signal with nothing to rate is an expected case, so it becomes success; passing the status
       on would stop the run at the first pure tone. */
    if (status == KELVRA_ERROR_NO_RESULT) return KELVRA_OK;
    if (status != KELVRA_OK) return status;
    one.items = &level;
    /* Both values go out through the same level object, so the callback sees the unaided figure
       only until it returns. */
    level.level = unaided;
    sink(ctx, "sii_unaided", signal, &one);
    level.level = aided;
    sink(ctx, "sii_aided", signal, &one);
    return KELVRA_OK;
}

/* The result reports after one targets call, in kelvra-fit's order. */
static kelvra_status result_reports(const kelvra_fitting* k, int s, c_fit_sink sink, void* ctx) {
    kelvra_status status = KELVRA_OK;
    report_buffer a, b;
    /* The buffers are uninitialised stack memory, so both need a valid pointer, capacity and count
       before the first report reads them. */
    empty(&a, KELVRA_UNIT_RESPL);
    empty(&b, KELVRA_UNIT_RESPL);
    CHECK(kelvra_report_input_signal(k, &a.levels, &b.levels));
    sink(ctx, "signal_real_ear", s, &a.levels);
    sink(ctx, "signal_sound_field", s, &b.levels);
    CHECK(kelvra_report_bolt(k, &a.levels));
    sink(ctx, "bolt", s, &a.levels);
    CHECK(kelvra_report_compression_threshold(k, &a.levels, 0));
    sink(ctx, "compression_threshold", s, &a.levels);
    CHECK(kelvra_report_compression_threshold(k, &a.levels, 1));
    sink(ctx, "compression_threshold_per_channel", s, &a.levels);
    CHECK(kelvra_report_compression_threshold_output(k, &a.levels));
    sink(ctx, "compression_threshold_output", s, &a.levels);
    CHECK(kelvra_report_expansion_threshold(k, &a.levels, 0));
    sink(ctx, "expansion_threshold", s, &a.levels);
    CHECK(kelvra_report_expansion_threshold(k, &a.levels, 1));
    sink(ctx, "expansion_threshold_per_channel", s, &a.levels);
    CHECK(kelvra_report_expansion_threshold_output(k, &a.levels));
    sink(ctx, "expansion_threshold_output", s, &a.levels);
    CHECK(kelvra_report_compression_ratio(k, &a.levels));
    sink(ctx, "compression_ratio", s, &a.levels);
    CHECK(kelvra_report_raw_compression_ratio(k, &a.levels));
    sink(ctx, "raw_compression_ratio", s, &a.levels);
    CHECK(kelvra_report_input_bolt(k, &a.levels, 0));
    sink(ctx, "input_bolt", s, &a.levels);
    CHECK(kelvra_report_input_bolt(k, &a.levels, 1));
    sink(ctx, "input_bolt_per_channel", s, &a.levels);
    CHECK(kelvra_report_2cc_threshold(k, &a.levels));
    sink(ctx, "threshold_2cc", s, &a.levels);
    CHECK(kelvra_report_2cc_ucl(k, &a.levels));
    sink(ctx, "ucl_2cc", s, &a.levels);
    CHECK(kelvra_report_adult_equivalent_hl(k, &a.levels));
    sink(ctx, "adult_equivalent_hl", s, &a.levels);
    CHECK(kelvra_report_recd(k, &a.levels));
    sink(ctx, "recd", s, &a.levels);
    CHECK(kelvra_report_tereo(k, &a.levels, &b.levels));
    sink(ctx, "tereo", s, &a.levels);
    sink(ctx, "tereo_minus_reug", s, &b.levels);
done:
    return status;
}

/* The caller owns the signal and must free it. Only C_FIT_EFFORT reads the effort field; the other
   kinds read level, and a kind outside the enum is handled as composite. */
static kelvra_status make_signal(const c_fit_client* c, const c_fit_signal* s,
                                 kelvra_signal** out) {
    switch (s->kind) {
        case C_FIT_EFFORT:
            return kelvra_signal_create_effort(c->age_months, s->effort, KELVRA_SIGNAL_SPEECH, out);
        case C_FIT_LEVEL:
            return kelvra_signal_create_level(c->age_months, s->level, KELVRA_SIGNAL_SPEECH, out);
        case C_FIT_PURE_TONE:
            return kelvra_signal_create_level(c->age_months, s->level, KELVRA_SIGNAL_PURETONE, out);
        default:
            return kelvra_signal_create_level(c->age_months, s->level, KELVRA_SIGNAL_COMPOSITE,
                                              out);
    }
}

/* Listed cutoffs take precedence over a channel count. With neither, the handle stays NULL and the
   status is KELVRA_OK, which means a fitting without channels. After a failure partway, the handle
   may already be set, and the caller still has to free it. */
static kelvra_status make_channels(const c_fit_client* c, kelvra_channels** out) {
    kelvra_status status = KELVRA_OK;
    size_t i;
    int top = 0;
    *out = NULL;
    if (c->cutoff_count > 0) {
        CHECK(kelvra_channels_create(1, out));
        for (i = 0; i < c->cutoff_count; ++i) {
            CHECK(kelvra_channels_add_cutoff(*out, c->cutoffs[i]));
            top = top || c->cutoffs[i] == 8000;
        }
        /* The set begins as a single channel, and its 8000 cutoff stays only if the client listed
           it. For 1000 and 3000, top remains 0 and 8000 is removed; for 1000 and 8000, top becomes
           1 and it is kept. */
        if (!top) CHECK(kelvra_channels_remove_cutoff(*out, 8000));
    } else if (c->channel_count > 0) {
        CHECK(kelvra_channels_create(c->channel_count, out));
    }
done:
    return status;
}

/* Fills exactly one of the two forms: an overall value with no levels, or the levels with overall
   set to KELVRA_NO_LEVEL. The level array is borrowed from the client. */
static void set_override(const c_fit_override* o, kelvra_override* out) {
    out->levels = o->overall_only ? NULL : o->levels.items;
    out->count = o->overall_only ? 0 : o->levels.count;
    out->overall = o->overall_only ? o->overall : KELVRA_NO_LEVEL;
}

kelvra_status c_fit_run(const c_fit_client* c, c_fit_sink sink, void* ctx) {
    kelvra_status status = KELVRA_OK;
    /* All handles start as NULL because any CHECK may jump to the cleanup before they are created. */
    kelvra_fitting* k = NULL;
    kelvra_channels* channels = NULL;
    kelvra_vent* vent = NULL;
    kelvra_signal* signal = NULL;
    kelvra_override ct, et;
    kelvra_input thresholds, second, third, values;
    const int abr = c->transducer == KELVRA_TRANSDUCER_ABR_FOAMTIP ||
                    c->transducer == KELVRA_TRANSDUCER_ABR_EARMOLD;
    size_t i;
    report_buffer targets;

    CHECK(kelvra_fitting_create(c->age_months, &k));
    thresholds = input(c->thresholds, c->unit);
    /* The second assessment input depends on the transducer: the ABR types pass their correction,
       the others the UCL. For ABR, the client's UCL and bone conduction are ignored. Empty lists
       are passed as NULL. */
    second = abr ? input(c->abr_correction, KELVRA_UNIT_NONE) : input(c->ucl, c->unit);
    third = input(c->bone_conduction, c->unit);
    CHECK(kelvra_define_assessment(k, c->transducer, &thresholds, second.count > 0 ? &second : NULL,
                                   !abr && third.count > 0 ? &third : NULL));
    for (i = 0; i < c->transform_count; ++i) {
        values = input(c->transforms[i].values, KELVRA_UNIT_RESPL);
        CHECK(
            kelvra_define_transform(k, c->transforms[i].type, &values, c->transforms[i].procedure));
    }
    CHECK(assessment_reports(k, c, sink, ctx));

    CHECK(make_channels(c, &channels));
    /* Only custom and open vents take the client's levels. For KELVRA_VENT_NONE no handle is made
       and the targets call gets NULL. */
    if (c->vent == KELVRA_VENT_CUSTOM || c->vent == KELVRA_VENT_OPEN) {
        CHECK(kelvra_vent_create(c->vent, c->vent_levels.items, c->vent_levels.count, &vent));
    } else if (c->vent != KELVRA_VENT_NONE) {
        CHECK(kelvra_vent_create(c->vent, NULL, 0, &vent));
    }
    /* Both are filled even when absent; the present flag decides below whether the targets call
       gets the struct or NULL. */
    set_override(&c->compression, &ct);
    set_override(&c->expansion, &et);
    for (i = 0; i < c->signal_count; ++i) {
        CHECK(make_signal(c, &c->signals[i], &signal));
        CHECK(kelvra_report_targets(
            k, empty(&targets, KELVRA_UNIT_RESPL), signal, c->format, c->style, c->program,
            c->client_type, c->binaural ? KELVRA_BINAURAL : KELVRA_MONAURAL, c->circuit, channels,
            vent, c->compression.present ? &ct : NULL, c->expansion.present ? &et : NULL));
        sink(ctx, "targets", (int)i, &targets.levels);
        CHECK(result_reports(k, (int)i, sink, ctx));
        CHECK(sii_values(k, (int)i, sink, ctx));
        kelvra_signal_free(signal);
        /* Without this reset, a failure while making the next signal could reach the cleanup with
           the freed handle and free it twice. */
        signal = NULL;
    }
done:
    /* Success and failure both end here, so handles may be NULL; signal is NULL after every
       complete loop. */
    kelvra_signal_free(signal);
    kelvra_vent_free(vent);
    kelvra_channels_free(channels);
    kelvra_fitting_free(k);
    return status;
}
