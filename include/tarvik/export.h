// Symbol export control for the public interface of libkelvra / kelvra.dll.
// KELVRA_STATIC: the caller links the library's code itself (the tests).
#ifndef TARVIK_EXPORT_H
#define TARVIK_EXPORT_H

#if defined(_WIN32)
#if defined(KELVRA_BUILDING)
#define TARVIK_API __declspec(dllexport)
#elif defined(KELVRA_STATIC)
#define TARVIK_API
#else
#define TARVIK_API __declspec(dllimport)
#endif
#else
#define TARVIK_API __attribute__((visibility("default")))
#endif

#endif
