// The conversion shared by the audiogram records: dial levels plus the
// attached transform's to_spl give ear-canal SPL.
#ifndef KELVRA_ASSESSMENT_AUDIOGRAM_RECORD_CONVERT_H
#define KELVRA_ASSESSMENT_AUDIOGRAM_RECORD_CONVERT_H

#include "levels/level_list.h"
#include "transforms/typed_record.h"

namespace kelvra {

// Replaces `list` by x + T(f) at each of its frequencies that the transform's
// to_spl T holds, unit reSPL. With a correction, also subtracts correction(f)
// and drops frequencies the correction lacks. Converted in place, taking no
// memory beyond the transform's to_spl. List unchanged with
// STATUS_NOT_POSSIBLE without a transform or its values, STATUS_OUT_OF_MEMORY
// when that to_spl cannot be made; STATUS_MISSING for a null list.
Status audiogram_convert_through(const Typed_Record* transform, Unit_Level_List* list,
                                 const Level_List* correction);
// The same with the transform's to_spl as made when it was attached (the
// records keep it, so each conversion need not make it again); a null
// `to_spl` is made from the transform now.
Status audiogram_convert_through(const Typed_Record* transform, const Level_List* to_spl,
                                 Unit_Level_List* list, const Level_List* correction);

// Keeps `transform` in `field` and its to_spl, made once here for every
// conversion through it, in `spl_field` (none for none); without memory for
// the to_spl both keep what they had and `transform` is freed.
Status audiogram_keep_transform(Typed_Record_Ptr& field, Level_List_Ptr& spl_field,
                                Typed_Record_Ptr transform);

// Stores a copy of `list` in `field` (null clears it); 1 and the field
// unchanged when memory runs out.
Status audiogram_replace_list(Unit_Level_List_Ptr& field, const Unit_Level_List* list);

}  // namespace kelvra

#endif
