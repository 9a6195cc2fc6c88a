// Real-ear-to-dial difference of supra-aural headphones: the average from the
// "6cct" and "TDH_IEC318" tables, or a measured REDD standing alone.
// Status codes: 0 success, 1 not a REDD record, 7 missing argument.
#ifndef KELVRA_TRANSFORMS_REDD_H
#define KELVRA_TRANSFORMS_REDD_H

#include "transforms/typed_record.h"

namespace kelvra {

// New REDD record: values "6cct", reference "TDH_IEC318" (each none when the
// table is missing). Null only when memory runs out.
Typed_Record* redd_average();

// Drops the reference and replaces the values with a copy of `list`.
// 7 for a null record or list, 1 when not a REDD (or memory runs out; the
// record is then unchanged).
Status redd_set_measured(Typed_Record* record, const Level_List* list);

}  // namespace kelvra

#endif
