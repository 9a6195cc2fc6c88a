/* A caller-owned level array of the C test programs, and a lookup in it. */
#ifndef KELVRA_TEST_C_LEVELS_BUFFER_H
#define KELVRA_TEST_C_LEVELS_BUFFER_H

#include <stddef.h>
#include <tarvik/kelvra_c.h>

typedef struct buffer {
    kelvra_level items[32];
    kelvra_levels levels;
} buffer;

/* The buffer as an empty container in `unit`, ready for a call to fill. */
static kelvra_levels* empty_in(buffer* b, int unit) {
    b->levels.items = b->items;
    b->levels.capacity = sizeof b->items / sizeof b->items[0];
    b->levels.count = 0;
    b->levels.unit = unit;
    return &b->levels;
}

/* The level at a frequency, or KELVRA_NO_LEVEL. */
static double level_at(const kelvra_levels* l, unsigned short frequency) {
    size_t i;
    for (i = 0; i < l->count; ++i) {
        if (l->items[i].frequency == frequency) return l->items[i].level;
    }
    return KELVRA_NO_LEVEL;
}

#endif
