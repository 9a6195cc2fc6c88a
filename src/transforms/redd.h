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
// The values of that REDD written into `out` (emptied first; empty without
// the table): STATUS_OK, or STATUS_OUT_OF_MEMORY when `out` cannot grow.
Status redd_average_into(Level_List* out);

// Drops the reference and replaces the values with a copy of `list`.
// STATUS_MISSING for a null record or list, STATUS_NOT_POSSIBLE when not a
// REDD, STATUS_OUT_OF_MEMORY when the copy cannot be made (the record is then
// unchanged).
Status redd_set_measured(Typed_Record* record, const Level_List* list);

}  // namespace kelvra

#endif
