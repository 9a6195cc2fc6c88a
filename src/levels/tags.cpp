/*
 * Each unit is one file-local constant whose address its accessor returns, so repeated calls give
 * equal pointers and two units never compare equal.
 */
#include "levels/tags.h"

namespace kelvra {
namespace {
const Tag_Def k_reSPL{"reSPL"};
const Tag_Def k_HL{"HL"};
const Tag_Def k_nHL{"nHL"};
const Tag_Def k_eHL{"eHL"};
const Tag_Def k_SF{"SF"};
const Tag_Def k_NONE{"NONE"};
}  // namespace

Tag unit_tag_reSPL() { return &k_reSPL; }
Tag unit_tag_HL() { return &k_HL; }
Tag unit_tag_nHL() { return &k_nHL; }
Tag unit_tag_eHL() { return &k_eHL; }
Tag unit_tag_SF() { return &k_SF; }
Tag unit_tag_NONE() { return &k_NONE; }

}  // namespace kelvra
