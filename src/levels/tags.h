// Interned tags: names compared by identity, never by text. Every tag set of
// the engine (units, record types, couplings, signals, vents, ...) uses this
// one representation; a tag's text only ever serves display.
#ifndef KELVRA_LEVELS_TAGS_H
#define KELVRA_LEVELS_TAGS_H

namespace kelvra {

struct Tag_Def {
    const char* name;
};
using Tag = const Tag_Def*;

inline const char* tag_name(Tag t) { return t ? t->name : ""; }

// The six unit tags.
Tag unit_tag_reSPL();
Tag unit_tag_HL();
Tag unit_tag_nHL();
Tag unit_tag_eHL();
Tag unit_tag_SF();
Tag unit_tag_NONE();

}  // namespace kelvra

#endif
