// Symbol export control for the public interface of libkelvra.
#ifndef TARVIK_EXPORT_H
#define TARVIK_EXPORT_H

#if defined(_WIN32)
#if defined(KELVRA_BUILDING)
#define TARVIK_API __declspec(dllexport)
#else
#define TARVIK_API __declspec(dllimport)
#endif
#else
#define TARVIK_API __attribute__((visibility("default")))
#endif

#endif
