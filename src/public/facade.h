// The fitting class's boundary helpers: enumeration checks, the Units <-> unit
// tag mapping, public containers to engine lists and back, and the common
// shape of every report (skip null, clear, set unit, write levels).
#ifndef KELVRA_PUBLIC_FACADE_H
#define KELVRA_PUBLIC_FACADE_H

#include <tarvik/exceptions.h>
#include <tarvik/kelvra.h>
#include <tarvik/levels.h>

#include <cstdint>

#include "levels/level_list.h"
#include "runtime/enumerations.h"

namespace kelvra {

struct Fitting_Result;

// The library's way into a fitting object's stored result, for readers that
// live beside the class (the SII of a prescription).
struct Fitting_Access {
    static const Fitting_Result* result(const Tarvik::Kelvra& fitting) { return fitting.m_result; }
};

// Throws Exception::io with the code and no detail text.
[[noreturn]] void throw_io(Tarvik::Exception::io::Codes code);

// Each throws Exception::io with its code for a value outside 0 to the
// engine enumeration's LAST (tested as an unsigned number, so negatives are
// outside) and otherwise returns the engine value, which is the same number.
Transducer check_transducer(Tarvik::Transducer_Type value);                  // code 7
Transform_Type check_transform_type(Tarvik::Acoustic_Transform_Type value);  // code 8
Procedure check_procedure(Tarvik::Acoustic_Transform_Procedures value);      // code 10
Style check_style(Tarvik::Hearing_Aid_Style value);                          // code 4
Format check_format(Tarvik::Verification_Format value);                      // code 9
Program_Type check_program(Tarvik::Program_Type value);                      // code 12
Client_Type check_client(Tarvik::Client_Type value);                         // code 13
Circuit_Type check_circuit(Tarvik::Circuit_Type value);                      // code 14
// Never throws: 1 stays 1, every other value is monaural (0).
Binaural_Type engine_binaural(Tarvik::Binaural_Type value);

// A caller's level that is not a number (NaN or an infinity) is no level at
// that frequency. A copy of the list without such levels, its stored overall
// level likewise (a non-finite one becomes ENGINE_NO_LEVEL); null for null
// or when memory runs out.
Level_List* finite_level_list(const Level_List* list);
// A caller's overall level as the engine takes it: non-finite is no level.
double finite_overall(double level);

// Units value -> unit tag; outside 0-5 throws INVALID_UNIT.
Tag units_to_tag(Tarvik::DataContainer::Units units);
// Unit tag -> Units value; a tag that is none of the six throws INVALID_UNIT.
Tarvik::DataContainer::Units tag_to_units(Tag tag);

// Whether the container holds a level that is a number; false for null.
bool holds_finite_level(const Tarvik::DataContainer* container);
// A new list with a copy of the container's finite levels and its unit, or
// null for a null container, one without finite levels (never converted, so
// never throws) or when memory runs out. Throws INVALID_UNIT for a unit
// outside 0-5.
Unit_Level_List* container_to_unit_list(const Tarvik::DataContainer* container);

// Clears the container (through its virtual slots; the unit is untouched) and
// inserts every element in ascending frequency. A null list leaves it cleared.
void copy_to_container(const Level_List* list, Tarvik::DataContainer* container);
void copy_to_container(const Unit_Level_List* list, Tarvik::DataContainer* container);
// What clearing the container and inserting the list's levels one by one
// gives (every level as it is, a NaN too, except the no-level value, which
// erases), done in one pass for a container of this library's own type;
// false, with the container untouched, for any other type or a null one.
bool insert_in_place(const Level_List* list, Tarvik::DataContainer* container);
// The same with every level of the list as it is, the no-level value too, for
// a caller that changes them in place: the container's list, or null, with
// the container untouched, where insert_in_place gives false.
Level_List* levels_in_place(const Level_List* list, Tarvik::DataContainer* container);

// Steps 1-2 of a report: false for a null container; otherwise clears it,
// sets `unit` (the overload without one leaves the unit) and returns true.
bool report_open(Tarvik::DataContainer* out);
bool report_open(Tarvik::DataContainer* out, Tarvik::DataContainer::Units unit);
// The same for a report whose copy_to_container always follows: a container
// of this library's own type is left to that copy to clear (it overwrites
// the levels in place).
bool report_open_for_copy(Tarvik::DataContainer* out, Tarvik::DataContainer::Units unit);

}  // namespace kelvra

#endif
