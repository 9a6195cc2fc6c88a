// The whole public interface of libkelvra.
#ifndef TARVIK_TARVIK_H
#define TARVIK_TARVIK_H

#include <tarvik/channel_array.h>
#include <tarvik/exceptions.h>
#include <tarvik/input_signal.h>
#include <tarvik/kelvra.h>
#include <tarvik/level_ranges.h>
#include <tarvik/levels.h>
#include <tarvik/speech_intelligibility.h>
#include <tarvik/venting_correction.h>
#include <tarvik/version.h>

#endif
