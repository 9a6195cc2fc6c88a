/* One client fitted through the C interface only, every report in the order
 * kelvra-fit reads them, handed to a callback: plain C99, so the comparison
 * with the C++ classes runs the C interface as a C program calls it. */
#ifndef KELVRA_TESTS_C_FIT_H
#define KELVRA_TESTS_C_FIT_H

#include <tarvik/kelvra_c.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct c_fit_levels {
    const kelvra_level* items;
    size_t count;
} c_fit_levels;

typedef struct c_fit_transform {
    int type, procedure;
    c_fit_levels values;
} c_fit_transform;

enum { C_FIT_EFFORT, C_FIT_LEVEL, C_FIT_PURE_TONE, C_FIT_COMPOSITE };
typedef struct c_fit_signal {
    int kind;
    int effort;   /* for C_FIT_EFFORT */
    double level; /* for the others */
} c_fit_signal;

typedef struct c_fit_override {
    int present;
    int overall_only; /* 1: `overall` alone, 0: `levels` */
    double overall;
    c_fit_levels levels;
} c_fit_override;

typedef struct c_fit_client {
    unsigned short age_months;
    int transducer, unit;
    c_fit_levels thresholds, ucl, bone_conduction, abr_correction;
    const c_fit_transform* transforms;
    size_t transform_count;
    int style, circuit;
    int channel_count; /* 0: none */
    const unsigned short* cutoffs;
    size_t cutoff_count;
    int vent;
    c_fit_levels vent_levels;
    int program, client_type, binaural, format;
    const c_fit_signal* signals;
    size_t signal_count;
    c_fit_override compression, expansion;
} c_fit_client;

/* Receives each quantity: its name, the signal's index (-1 for the assessment
 * reports) and the levels with their unit. */
typedef void (*c_fit_sink)(void* context, const char* name, int signal,
                           const kelvra_levels* levels);

/* Fits the client; KELVRA_OK, or the first failing call's status. */
kelvra_status c_fit_run(const c_fit_client* client, c_fit_sink sink, void* context);

#ifdef __cplusplus
}
#endif

#endif
