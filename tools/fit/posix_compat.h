// The few POSIX file calls kelvra-fit uses, on Windows too: there files are
// opened as bytes (never with newline translation) and not inherited, which
// is what O_CLOEXEC asks for elsewhere.
#ifndef KELVRA_FIT_POSIX_COMPAT_H
#define KELVRA_FIT_POSIX_COMPAT_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(_WIN32)
#include <io.h>
#undef O_CLOEXEC
#define O_CLOEXEC (_O_BINARY | _O_NOINHERIT)
#endif

#endif
