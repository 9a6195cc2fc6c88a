/*
 * Builds an assessment from threshold lists, keeps the transforms measured for it, and gives its
 * audiogram the one that suits the transducer. Creation picks an HL or ABR audiogram by transducer
 * and takes ownership of the lists. Defining a transform replaces one field and resets the
 * attached generation; attaching then selects a measured or predicted transform, moves it into the
 * audiogram and stamps the record with the store generation. That stamp is the state the two steps
 * share: while it matches the store, attaching again does nothing.
 */
#include "assessment/assessment_record.h"

#include "assessment/audiogram_record.h"
#include "store/data_location.h"
#include "transforms/recd.h"
#include "transforms/redd.h"
#include "transforms/reug.h"

namespace kelvra {
namespace {

// "HL" record keeping the thresholds, the measured UCL and the bone
// conduction thresholds (each when given); null when memory runs out.
Typed_Record* make_hl_audiogram(Unit_Level_List_Ptr thresholds, Unit_Level_List_Ptr ucl,
                                Unit_Level_List_Ptr bone) {
    Typed_Record_Ptr audiogram(hl_record_create());
    if (!audiogram) return nullptr;
    // The statuses of these three calls are ignored because the record was just created as HL and
    // the take functions need no memory. A null list simply leaves its field empty.
    hl_take_thresholds(audiogram.get(), std::move(thresholds));
    hl_take_ucl(audiogram.get(), std::move(ucl));
    hl_take_bone(audiogram.get(), std::move(bone));
    return audiogram.release();
}

// "ABR" record keeping the thresholds; a given correction list replaces the
// table correction by its levels (its unit does not matter).
Typed_Record* make_abr_audiogram(Unit_Level_List_Ptr thresholds,
                                 const Unit_Level_List* correction) {
    Typed_Record_Ptr audiogram(abr_record_create());
    if (!audiogram) return nullptr;
    abr_take_thresholds(audiogram.get(), std::move(thresholds));
    // Unlike the thresholds, the correction is copied and so can fail; the half-built record,
    // thresholds included, is then freed by its owner. A correction without an inner list keeps
    // the table correction.
    if (correction != nullptr && correction->list != nullptr &&
        abr_set_correction(audiogram.get(), correction->list) != STATUS_OK) {
        return nullptr;
    }
    return audiogram.release();
}

// A copy of `list` in *copy (none for none); false when memory runs out.
bool copy_given(const Unit_Level_List* list, Unit_Level_List_Ptr* copy) {
    if (list == nullptr) return true;
    copy->reset(unit_level_list_copy(list));
    return *copy != nullptr;
}

// The defined RECD when its coupling is `coupling`, else the prediction.
Typed_Record* recd_for(const Assessment_Record* record, Tag coupling) {
    // A measured RECD for another coupling is passed over, not converted. With an EARMOLD RECD
    // defined and FOAMTIP asked for, the result is the FOAMTIP prediction for the record's age,
    // and the measured one stays in its field.
    Tag defined = nullptr;
    if (record->recd != nullptr && recd_coupling(record->recd, &defined) == STATUS_OK &&
        defined == coupling) {
        // Cloned so that the caller owns the result whichever branch made it; the record keeps its
        // own.
        return typed_record_clone(record->recd);
    }
    return recd_predicted(record->age, coupling);
}

// The defined REUG when measured at `azimuth`, else the prediction.
Typed_Record* reug_for(const Assessment_Record* record, Tag azimuth) {
    // Same rule as recd_for, keyed by azimuth: a REUG measured at 45 is not used for a 0 degree
    // sound field, which gets the prediction instead.
    Tag defined = nullptr;
    if (record->reug != nullptr && reug_azimuth(record->reug, &defined) == STATUS_OK &&
        defined == azimuth) {
        return typed_record_clone(record->reug);
    }
    return reug_predicted(record->age, azimuth);
}

// Returns the address of the field so the caller can destroy and replace the pointer in place. The
// default serves the aid RECD, so an unknown type has to be refused before this call.
Typed_Record** transform_field(Assessment_Record* record, Transform_Type type) {
    switch (type) {
        case Transform_Type::RECD:
            return &record->recd;
        case Transform_Type::REDD:
            return &record->redd;
        case Transform_Type::REUG:
            return &record->reug;
        default:
            return &record->aid_recd;
    }
}

}  // namespace

// Coupling and coupler are read from the same value by separate functions: HA2_EARMOLD gives
// EARMOLD here and HA2 from procedure_coupler. The azimuth procedures fall through to the defaults
// of both.
Tag procedure_coupling(Procedure procedure) {
    return procedure == Procedure::HA1_EARMOLD || procedure == Procedure::HA2_EARMOLD
               ? coupling_tag_EARMOLD()
               : coupling_tag_FOAMTIP();
}

Tag procedure_coupler(Procedure procedure) {
    return procedure == Procedure::HA2_FOAMTIP || procedure == Procedure::HA2_EARMOLD
               ? coupler_tag_HA2()
               : coupler_tag_HA1();
}

Tag procedure_azimuth(Procedure procedure) {
    if (procedure == Procedure::AZIMUTH_45) return azimuth_tag_45();
    if (procedure == Procedure::AZIMUTH_90) return azimuth_tag_90();
    return azimuth_tag_0();
}

Assessment_Record* assessment_create(std::uint16_t age, Transducer transducer,
                                     const Unit_Level_List* thresholds,
                                     const Unit_Level_List* second, const Unit_Level_List* third) {
    Unit_Level_List_Ptr kept_thresholds;
    Unit_Level_List_Ptr kept_second;
    Unit_Level_List_Ptr kept_third;
    // Null thresholds pass this test, since copying nothing succeeds; assessment_create_taking is
    // what refuses them. If a later copy fails, the earlier ones are freed by their pointers.
    if (!copy_given(thresholds, &kept_thresholds) || !copy_given(second, &kept_second) ||
        !copy_given(third, &kept_third)) {
        return nullptr;
    }
    return assessment_create_taking(age, transducer, std::move(kept_thresholds),
                                    std::move(kept_second), std::move(kept_third));
}

Assessment_Record* assessment_create_taking(std::uint16_t age, Transducer transducer,
                                            Unit_Level_List_Ptr thresholds,
                                            Unit_Level_List_Ptr second, Unit_Level_List_Ptr third) {
    if (!thresholds) return nullptr;
    Typed_Record_Ptr audiogram;
    switch (transducer) {
        case Transducer::EAR_CANAL_SPL:
            // Checked while the list is still held here, before it is moved. No transform is ever
            // selected for this transducer, so the thresholds must already be ear-canal levels.
            if (unit_level_list_unit(thresholds.get()) != unit_tag_reSPL()) return nullptr;
            audiogram.reset(
                make_hl_audiogram(std::move(thresholds), std::move(second), std::move(third)));
            break;
        case Transducer::INSERT_FOAMTIP:
        case Transducer::INSERT_EARMOLD:
        case Transducer::HEADPHONE:
        case Transducer::SOUNDFIELD_0:
        case Transducer::SOUNDFIELD_45:
        case Transducer::SOUNDFIELD_90:
            audiogram.reset(
                make_hl_audiogram(std::move(thresholds), std::move(second), std::move(third)));
            break;
        case Transducer::ABR_FOAMTIP:
        case Transducer::ABR_EARMOLD:
            // Only the thresholds are moved. The correction is lent for copying, and both second
            // and third are freed when this function returns.
            audiogram.reset(make_abr_audiogram(std::move(thresholds), second.get()));
            break;
        default:
            return nullptr;
    }
    if (!audiogram) return nullptr;

    Assessment_Record* record = mem_new<Assessment_Record>();
    // The audiogram is still held by its pointer here and is freed on this return; it is released
    // only once there is a record to own it.
    if (record == nullptr) return nullptr;
    record->age = age;
    record->transducer = transducer;
    record->audiogram = audiogram.release();
    record->recd = nullptr;
    record->redd = nullptr;
    record->reug = nullptr;
    record->aid_recd = nullptr;
    record->attached_generation = 0;
    return record;
}

void assessment_free(Assessment_Record* record) {
    if (record == nullptr) return;
    typed_record_destroy(record->audiogram);
    typed_record_destroy(record->recd);
    typed_record_destroy(record->redd);
    typed_record_destroy(record->reug);
    typed_record_destroy(record->aid_recd);
    mem_delete(record);
}

Status assessment_define_transform(Assessment_Record* record, const Level_List* levels,
                                   Transform_Type type, Procedure procedure) {
    if (record == nullptr || levels == nullptr) return STATUS_MISSING;
    // Tested up front because the switch below and transform_field both treat an unlisted value as
    // some kind of RECD.
    if (value_of(type) > value_of(Transform_Type::LAST)) return STATUS_NOT_POSSIBLE;

    Typed_Record_Ptr transform;
    // Starts as the out-of-memory status, so a base record that could not be made skips its setter
    // and is reported correctly.
    Status stored = STATUS_OUT_OF_MEMORY;
    switch (type) {
        case Transform_Type::REDD:
            // Each case starts from an average or predicted record and puts the measured levels
            // into it. For REDD neither age nor procedure plays a part.
            transform.reset(redd_average());
            if (transform) stored = redd_set_measured(transform.get(), levels);
            break;
        case Transform_Type::REUG:
            transform.reset(reug_predicted(record->age, procedure_azimuth(procedure)));
            if (transform) stored = reug_set_measured(transform.get(), levels);
            break;
        default:  // RECD and aid RECD
            transform.reset(recd_predicted(record->age, procedure_coupling(procedure)));
            if (transform) {
                stored = recd_set_measured(transform.get(), levels, procedure_coupler(procedure));
            }
            break;
    }
    // Nothing stored (no memory): the field keeps what it had.
    if (stored != STATUS_OK) return stored;

    // The old transform is destroyed only now that its replacement is complete. Doing it earlier
    // would lose it on failure.
    Typed_Record** field = transform_field(record, type);
    typed_record_destroy(*field);
    *field = transform.release();
    // The audiogram still holds the transform attached earlier; the zero makes the next
    // assessment_attach_transform select again.
    record->attached_generation = 0;  // the selection may have changed
    return STATUS_OK;
}

namespace {

// The transform of the record's transducer, whole, in *chosen:
// STATUS_NOT_POSSIBLE (and null) for a transducer that takes none,
// STATUS_OUT_OF_MEMORY (and null) when memory runs out.
Status select_transform(const Assessment_Record* record, Typed_Record** chosen) {
    // The aid RECD is not consulted here, so defining one does not change what the audiogram is
    // converted with.
    switch (record->transducer) {
        case Transducer::INSERT_FOAMTIP:
        case Transducer::ABR_FOAMTIP:
            *chosen = recd_for(record, coupling_tag_FOAMTIP());
            break;
        case Transducer::INSERT_EARMOLD:
        case Transducer::ABR_EARMOLD:
            *chosen = recd_for(record, coupling_tag_EARMOLD());
            break;
        // A REDD has no coupling or azimuth to match, so a defined one is used whenever there is
        // one.
        case Transducer::HEADPHONE:
            *chosen = record->redd != nullptr ? typed_record_clone(record->redd) : redd_average();
            break;
        case Transducer::SOUNDFIELD_0:
            *chosen = reug_for(record, azimuth_tag_0());
            break;
        case Transducer::SOUNDFIELD_45:
            *chosen = reug_for(record, azimuth_tag_45());
            break;
        case Transducer::SOUNDFIELD_90:
            *chosen = reug_for(record, azimuth_tag_90());
            break;
        default:
            *chosen = nullptr;
            return STATUS_NOT_POSSIBLE;
    }
    // Each of these records is whole or none, none only for want of memory.
    return *chosen != nullptr ? STATUS_OK : STATUS_OUT_OF_MEMORY;
}

}  // namespace

Typed_Record* assessment_select_transform(const Assessment_Record* record) {
    Typed_Record* chosen = nullptr;
    // The status is dropped, so a null result does not tell a transducer without a transform from
    // exhausted memory.
    if (record != nullptr) select_transform(record, &chosen);
    return chosen;
}

Status assessment_attach_transform(Assessment_Record* record) {
    if (record == nullptr) return STATUS_MISSING;
    // Read before the selection is built: should the store change meanwhile, the older number is
    // stamped and the next call attaches again. Zero marks a record not yet attached, so the store
    // must not use it as a generation.
    const std::uint64_t generation = store_generation();
    if (record->attached_generation == generation) return STATUS_OK;
    Typed_Record* selected = nullptr;
    const Status selection = select_transform(record, &selected);
    // Takes ownership before the status is tested, so no return path can leak the selection.
    Typed_Record_Ptr chosen(selected);
    if (selection != STATUS_OK) return selection;
    const Tag kind = typed_record_type(record->audiogram);
    Status stored = STATUS_NOT_POSSIBLE;
    // The selection is the record's own copy: the audiogram keeps it.
    if (kind == type_tag_HL()) {
        stored = hl_take_transform(record->audiogram, std::move(chosen));
    } else if (kind == type_tag_ABR()) {
        // An ABR audiogram accepts only a RECD, which is what select_transform gives for both ABR
        // transducers.
        stored = abr_take_transform(record->audiogram, std::move(chosen));
    }
    // A transform stored is whole, made from these tables: the one attaching
    // again would give.
    if (stored == STATUS_OK) record->attached_generation = generation;
    return stored;
}

}  // namespace kelvra
