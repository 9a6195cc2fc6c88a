/* The check of the C test programs: a failed condition is printed with its
 * place and counted in `failures`, which each program returns from main. */
#ifndef KELVRA_TEST_C_EXPECT_H
#define KELVRA_TEST_C_EXPECT_H

#include <stdio.h>

static int failures = 0;

#define EXPECT(condition)                                                  \
    do {                                                                   \
        if (!(condition)) {                                                \
            printf("%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                    \
        }                                                                  \
    } while (0)

#endif
