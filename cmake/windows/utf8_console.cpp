// Linked into the programs whose manifest makes UTF-8 their code page: the
// console they write to shows their UTF-8 text as such, and gets its own code
// page back when they end.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

struct Utf8_Console {
    UINT previous = GetConsoleOutputCP();  // 0 without a console
    Utf8_Console() {
        if (previous != 0) SetConsoleOutputCP(CP_UTF8);
    }
    ~Utf8_Console() {
        if (previous != 0) SetConsoleOutputCP(previous);
    }
    Utf8_Console(const Utf8_Console&) = delete;
    Utf8_Console& operator=(const Utf8_Console&) = delete;
};

const Utf8_Console console;

}  // namespace
