/*
 * Defines the signal-type and speech-level tags as file-local constants and hands out their
 * addresses, so two tags are equal when their pointers are, which is how
 * prescription_speech_levels tests for speech. The two switches turn public numeric values into
 * these same addresses and give a default for unlisted values, so they never return none.
 */
#include "signals/signal_record.h"

namespace kelvra {
namespace {
const Tag_Def k_speech{"SPEECH"};
const Tag_Def k_puretone{"PURETONE"};
const Tag_Def k_composite{"COMPOSITE"};

const Tag_Def k_soft{"Soft"};
const Tag_Def k_conversation{"Conversation"};
const Tag_Def k_raised{"Raised"};
const Tag_Def k_own_voice{"Own_Voice"};
const Tag_Def k_loud{"Loud"};
const Tag_Def k_shout{"Shout"};
}  // namespace

Tag signal_tag_SPEECH() { return &k_speech; }
Tag signal_tag_PURETONE() { return &k_puretone; }
Tag signal_tag_COMPOSITE() { return &k_composite; }

Tag signal_type_tag(std::uint32_t value) {
    switch (value) {
        case 1:
            return &k_puretone;
        case 2:
            return &k_composite;
        default:
            return &k_speech;
    }
}

Tag speech_level_tag_Soft() { return &k_soft; }
Tag speech_level_tag_Conversation() { return &k_conversation; }
Tag speech_level_tag_Raised() { return &k_raised; }
Tag speech_level_tag_Own_Voice() { return &k_own_voice; }
Tag speech_level_tag_Loud() { return &k_loud; }
Tag speech_level_tag_Shout() { return &k_shout; }

// Values match exactly, with no rounding to the nearest level: 64 gives Soft, not Raised.
Tag speech_level_tag(std::uint32_t value) {
    switch (value) {
        case 60:
            return &k_conversation;
        case 65:
            return &k_raised;
        case 72:
            return &k_own_voice;
        case 74:
            return &k_loud;
        case 83:
            return &k_shout;
        default:
            return &k_soft;
    }
}

}  // namespace kelvra
