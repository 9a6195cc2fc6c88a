/* The shared library leaves the process when it is unloaded, and takes its
 * store with it: each dlopen after a dlclose starts with no data, and no part
 * of the library stays mapped (a thread-local destructor or the like would
 * hold it in). The library's path and the data folder are the arguments. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <tarvik/kelvra_c.h>

#include "expect.h"

typedef kelvra_status (*load_data_fn)(const char*);

static int mapped(const char* name) {
    char line[1024];
    int found = 0;
    FILE* maps = fopen("/proc/self/maps", "r");
    if (maps == NULL) return -1;
    while (fgets(line, sizeof line, maps) != NULL) {
        if (strstr(line, name) != NULL) found = 1;
    }
    fclose(maps);
    return found;
}

int main(int argc, char** argv) {
    int cycle;
    if (argc != 3) {
        printf("usage: %s LIBRARY DATA_FOLDER\n", argv[0]);
        return 2;
    }
    for (cycle = 0; cycle < 3; ++cycle) {
        load_data_fn load_data = NULL;
        void* symbol;
        void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
        EXPECT(library != NULL);
        if (library == NULL) break;
        symbol = dlsym(library, "kelvra_load_data");
        EXPECT(symbol != NULL);
        if (symbol != NULL) memcpy(&load_data, &symbol, sizeof load_data); /* POSIX's way */
        if (load_data != NULL) {
            EXPECT(load_data("no-such-folder") == KELVRA_ERROR_NO_DATA); /* fresh: no store */
            EXPECT(load_data(argv[2]) == KELVRA_OK);
        }
        EXPECT(dlclose(library) == 0);
        EXPECT(mapped("libkelvra") == 0);
    }
    if (failures == 0) printf("unload ok\n");
    return failures;
}
