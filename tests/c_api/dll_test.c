/* kelvra.dll as a Windows program loads it at run time (LoadLibrary, no
 * import library): the data folder named with backslashes, with forward
 * slashes and with a closing backslash each loads, and unloading the DLL
 * releases the store. The first argument is the data folder. */
#include <stdio.h>
#include <string.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <malloc.h>
#include <tarvik/kelvra_c.h>
#include <windows.h>

#include "expect.h"

typedef kelvra_status (*load_data_fn)(const char*);

static HMODULE load_library(load_data_fn* load_data) {
    HMODULE dll = LoadLibraryA("kelvra.dll");
    EXPECT(dll != NULL);
    *load_data =
        dll == NULL ? NULL : (load_data_fn)(void (*)(void))GetProcAddress(dll, "kelvra_load_data");
    EXPECT(*load_data != NULL);
    return dll;
}

/* In a freshly loaded DLL: no store, then `folder` loads one. */
static int loads_fresh(const char* folder) {
    load_data_fn load_data = NULL;
    int ok = 0;
    HMODULE dll = load_library(&load_data);
    if (load_data != NULL) {
        ok = load_data("no-such-folder") == KELVRA_ERROR_NO_DATA && load_data(folder) == KELVRA_OK;
    }
    if (dll != NULL) EXPECT(FreeLibrary(dll));
    return ok;
}

/* Bytes in use on the C runtime's heap, which the DLL shares (both use msvcrt). */
static size_t heap_in_use(void) {
    _HEAPINFO info;
    size_t used = 0;
    info._pentry = NULL;
    while (_heapwalk(&info) == _HEAPOK) {
        if (info._useflag == _USEDENTRY) used += info._size;
    }
    return used;
}

int main(int argc, char** argv) {
    char full[MAX_PATH], variant[MAX_PATH + 2];
    size_t i, n;
    FILE* f;
    long file_size = 0;
    size_t before, loaded, after, kept[2] = {0, 0};
    int cycle;

    if (argc != 2 || GetFullPathNameA(argv[1], MAX_PATH, full, NULL) == 0) {
        printf("usage: %s DATA_FOLDER\n", argv[0]);
        return 2;
    }
    n = strlen(full);
    while (n > 0 && (full[n - 1] == '\\' || full[n - 1] == '/')) full[--n] = '\0';

    /* C:\data\kelvra, C:/data/kelvra, C:\data\kelvra\ and C:/data/kelvra/ */
    EXPECT(strchr(full, '\\') != NULL);
    EXPECT(loads_fresh(full));
    strcpy(variant, full);
    for (i = 0; i < n; ++i) variant[i] = variant[i] == '\\' ? '/' : variant[i];
    EXPECT(loads_fresh(variant));
    strcat(variant, "/");
    EXPECT(loads_fresh(variant));
    sprintf(variant, "%s\\", full);
    EXPECT(loads_fresh(variant));
    /* A folder without the data file loads nothing. */
    sprintf(variant, "%s\\missing", full);
    EXPECT(!loads_fresh(variant));

    /* While the DLL is loaded the store holds at least the file's records;
     * unloading the DLL gives all of it back: a cycle that loads the data
     * leaves no more on the heap than one that loads none (the C++ runtime
     * linked into the DLL keeps a little of its own per load either way). */
    sprintf(variant, "%s\\kelvra.dat", full);
    f = fopen(variant, "rb");
    EXPECT(f != NULL);
    if (f != NULL) {
        fseek(f, 0, SEEK_END);
        file_size = ftell(f);
        fclose(f);
    }
    EXPECT(file_size > 10000);
    sprintf(variant, "%s\\missing", full);
    for (cycle = 0; cycle < 6; ++cycle) {
        const int with_data = cycle % 2 == 1;
        load_data_fn load_data = NULL;
        HMODULE dll;
        before = heap_in_use();
        dll = load_library(&load_data);
        if (load_data != NULL) load_data(with_data ? full : variant);
        loaded = heap_in_use();
        if (dll != NULL) EXPECT(FreeLibrary(dll));
        after = heap_in_use();
        kept[with_data] = after - before;
        if (with_data) {
            EXPECT(loaded >= before + (size_t)file_size);
            /* A store kept behind would be the file's size at least; a few
             * bytes of the C runtime's own file handling may differ. */
            EXPECT(kept[1] < kept[0] + (size_t)file_size / 10);
            printf(
                "heap kept by a load and unload: %lu bytes with the data loaded "
                "(%lu while loaded), %lu without\n",
                (unsigned long)kept[1], (unsigned long)(loaded - before), (unsigned long)kept[0]);
        }
    }

    if (failures == 0) printf("dll ok\n");
    return failures;
}
