// The C interface of the fitting class: one client's inputs, the
// prescription, and every report.
#include "c_api/c_interface.h"

using kelvra_c::guard;
using kelvra_c::Outputs;
using kelvra_c::required;
using Tarvik::DataContainer;

namespace {

// Runs a report of one fitting into the caller's containers. They are written
// back also when the report throws, since the C++ call may have cleared them.
template <class Fitting, class Report>
kelvra_status report(const char* call, Fitting* fitting, std::initializer_list<kelvra_levels*> out,
                     const char* const* names, Report&& body) {
    // Everything below runs inside guard, so a null fitting, a refused output or a throwing report
    // all reach the C caller as a status.
    return guard(call, [&] {
        // Checked before the outputs are loaded, so a null fitting leaves the caller's arrays as
        // they were. The `auto&` follows the handle's constness: a const kelvra_fitting gives
        // `body` a const object.
        auto& kelvra = required(fitting, "fitting")->object;
        // Built outside the inner try: if an output is refused here, no Outputs object exists to
        // write back and the error goes straight to guard.
        Outputs outputs(out, names);
        try {
            // `body` picks its containers by position, so out[i] is the i-th entry of `out` and
            // names[i] must describe that same entry.
            body(kelvra, outputs);
        } catch (...) {
            // The status of this write-back is dropped on purpose. The rethrown exception reaches
            // guard afterwards, so the report's own failure is recorded last and returned, even if
            // finish has just recorded a buffer that was too small.
            outputs.finish(call);
            throw;
        }
        // A KELVRA_ERROR_BUFFER_TOO_SMALL returned here keeps the message finish recorded, because
        // guard clears the last error only on KELVRA_OK.
        return outputs.finish(call);
    });
}

// Argument names for error messages, parallel to the output list given to report. Reports with one
// output share this one.
const char* const ONE[] = {"out"};
// Shared by the two reports that return a threshold and a ucl, in that order; their output lists
// must keep it.
const char* const ASSESSMENT[] = {"threshold", "ucl"};

// The override container of the targets call: its levels, or its overall
// level, held to `range` when one is given.
class Override_Container {
  public:
    // Creating the container is the last step on either path, so a level refused earlier throws
    // while nothing is owned yet. That matters because the destructor does not run for an object
    // whose constructor threw.
    Override_Container(const kelvra_override* o, const char* name, const Tarvik::Level_Range* range)
        : m_container(nullptr) {
        // No override given: the container stays null, and get() hands that null on to the targets
        // call.
        if (o == nullptr) return;
        // A count of zero selects the single overall level, and `levels` is then not read,
        // whatever it points to. With a count of 1 or more, `overall` is ignored instead.
        if (o->count == 0) {
            kelvra_c::check_level(o->overall, name);
            // The -1 stands for "no frequency", so a refusal is worded for an overall level.
            // check_level has to run as well, since it applies even when no range is given.
            if (range != nullptr) kelvra_c::check_in_range(o->overall, -1, *range, name);
            m_container = kelvra_c::create<DataContainer>(o->overall, DataContainer::reSPL);
            return;
        }
        // Elements does the checking of the list: null array, too many pairs, bad or out-of-range
        // level, repeated frequency. It throws before any container is created.
        const kelvra_c::Elements elements(o->levels, o->count, name, range);
        m_container =
            kelvra_c::create<DataContainer>(elements.data(), elements.size(), DataContainer::reSPL);
    }
    // Pairs with kelvra_c::create, which takes engine storage; a plain delete would not match it.
    ~Override_Container() { kelvra_c::destroy(m_container); }
    // Copying is disabled because two copies would both destroy the same container.
    Override_Container(const Override_Container&) = delete;
    Override_Container& operator=(const Override_Container&) = delete;
    const DataContainer* get() const { return m_container; }

  private:
    // Owned by this object, and null when the override was null.
    DataContainer* m_container;
};

// A unit the C++ containers know (a null input has none to refuse).
bool known_unit(const kelvra_input* input) {
    // Relies on the unit constants running without gaps from KELVRA_UNIT_NONE to KELVRA_UNIT_EHL;
    // a unit added outside those ends would count as unknown and switch off the range checks in
    // kelvra_define_assessment.
    return input == nullptr || (input->unit >= KELVRA_UNIT_NONE && input->unit <= KELVRA_UNIT_EHL);
}

// Turns an optional handle into an optional object pointer, so a null channels or vent handle
// becomes a null argument instead of being dereferenced. The decltype keeps constness: a const
// handle yields a pointer to a const object.
template <class T>
auto object_of(T* handle) -> decltype(&handle->object) {
    return handle == nullptr ? nullptr : &handle->object;
}

// The targets call of both forms. A missing signal or targets container is
// refused before the C++ call, which would discard the previous result.
kelvra_status targets_call(const char* call, kelvra_fitting* fitting, kelvra_levels* targets,
                           const kelvra_signal* signal, const kelvra_target_options& o) {
    // Static, like the other name tables, and used in messages about the output.
    static const char* const names[] = {"targets"};
    return report(call, fitting, {targets}, names, [&](auto& k, Outputs& out) {
        // Outputs accepts a null entry and leaves its container null, so a missing `targets` has
        // to be refused separately here.
        required(targets, "targets");
        // object_of would turn a null signal into a null argument without complaint, which is
        // meant for the optional handles; the signal is mandatory.
        required(signal, "signal");
        // The overrides are held to their range once the options are known
        // (the C++ call refuses the others with their own codes).
        const bool known =
            o.format >= KELVRA_FORMAT_REAL_EAR_SPL && o.format <= KELVRA_FORMAT_COUPLER_SPL &&
            o.style >= KELVRA_STYLE_BTE && o.style <= KELVRA_STYLE_BTE_FOAMTIP &&
            (o.program == KELVRA_PROGRAM_STANDARD || o.program == KELVRA_PROGRAM_SPEECH_WEIGHTED) &&
            (o.client == KELVRA_CLIENT_CHILD || o.client == KELVRA_CLIENT_ADULT) &&
            (o.circuit == KELVRA_CIRCUIT_LINEAR || o.circuit == KELVRA_CIRCUIT_COMPRESSION);
        // With any option unknown, the overrides lose their range check. A call with both an
        // unknown style and an out-of-range override therefore gets past this point, and the C++
        // call answers with the code for the style.
        const Tarvik::Level_Range* range = known ? &Tarvik::OVERRIDE_RANGE : nullptr;
        // Both containers are locals that must outlive the call below, which receives bare
        // pointers from get(). The compression override is checked first, so it is the one named
        // when both are bad.
        const Override_Container ct(o.compression_override, "compression_override", range);
        const Override_Container et(o.expansion_override, "expansion_override", range);
        // The casts pass unknown numbers through unchanged so that the C++ call can refuse them.
        // `binaural` is a flag instead: any non-zero value, such as 2 or -1, means BINAURAL.
        k.report_Kelvra_targets(out[0], object_of(signal),
                                static_cast<Tarvik::Verification_Format>(o.format),
                                static_cast<Tarvik::Hearing_Aid_Style>(o.style),
                                static_cast<Tarvik::Program_Type>(o.program),
                                static_cast<Tarvik::Client_Type>(o.client),
                                o.binaural != 0 ? Tarvik::BINAURAL : Tarvik::MONAURAL,
                                static_cast<Tarvik::Circuit_Type>(o.circuit), object_of(o.channels),
                                object_of(o.vent), ct.get(), et.get());
    });
}

}  // namespace

extern "C" {

// On success the caller owns the handle and releases it with kelvra_fitting_free. On failure *out
// is null, provided `out` itself was not.
kelvra_status kelvra_fitting_create(unsigned short age_months, kelvra_fitting** out) {
    // `__func__` is evaluated here, outside the lambda, so the recorded name is that of the C
    // function; inside the lambda it would name the lambda's call operator.
    return guard(__func__, [&] {
        // Must precede the write of null to *out. That write in turn comes before create, so a
        // caller who ignores the status finds null rather than an uninitialised pointer.
        required(out, "out");
        *out = nullptr;
        *out = kelvra_c::create<kelvra_fitting>(age_months);
        return KELVRA_OK;
    });
}

// Takes handles made by kelvra_fitting_create, whose storage destroy gives back. There is no
// status to return, and destroy is noexcept, so no guard is needed.
void kelvra_fitting_free(kelvra_fitting* fitting) { kelvra_c::destroy(fitting); }

kelvra_status kelvra_fitting_set_age(kelvra_fitting* fitting, unsigned short age_months) {
    return guard(__func__, [&] {
        // required returns the pointer it checked, so check and use fit in one expression.
        required(fitting, "fitting")->object.set_age(age_months);
        return KELVRA_OK;
    });
}

// All checks made here come before the C++ call, so a refusal by them leaves the fitting's earlier
// assessment in place. The order is: fitting, the three lists in turn, then missing thresholds.
kelvra_status kelvra_define_assessment(kelvra_fitting* fitting, int transducer,
                                       const kelvra_input* thresholds, const kelvra_input* second,
                                       const kelvra_input* third) {
    return guard(__func__, [&] {
        auto& kelvra = required(fitting, "fitting")->object;
        // Each list is held to its field's range once the transducer and the
        // units are known (the C++ call refuses the others with their own
        // codes): for the ABR transducers the second list is the nHL-to-eHL
        // correction and the third is not used.
        const bool known_transducer = transducer >= KELVRA_TRANSDUCER_INSERT_FOAMTIP &&
                                      transducer <= KELVRA_TRANSDUCER_EAR_CANAL_SPL;
        // One unknown unit lifts the range check from all three lists, not just its own. If
        // `second` has an unknown unit and `thresholds` an out-of-range level, the range is not
        // what gets reported here.
        const bool ranged =
            known_transducer && known_unit(thresholds) && known_unit(second) && known_unit(third);
        const bool abr = transducer == KELVRA_TRANSDUCER_ABR_FOAMTIP ||
                         transducer == KELVRA_TRANSDUCER_ABR_EARMOLD;
        // The range depends on the unit the thresholds are given in. It is computed even for a
        // null list or an unknown unit, but then has no effect: there are no levels to hold, or
        // `ranged` is false. The named local keeps the range alive while its address is passed
        // below.
        const Tarvik::Level_Range threshold_range = Tarvik::threshold_range(
            static_cast<DataContainer::Units>(thresholds != nullptr ? thresholds->unit : 0));
        // The declarators are initialised in order, so the first bad list is the one named in the
        // error. For an ABR transducer `b` is held to the correction range instead of the UCL
        // range, and `c` is built without a range.
        const kelvra_c::Input_Container a(thresholds, "thresholds",
                                          ranged ? &threshold_range : nullptr),
            b(second, "second",
              !ranged ? nullptr
              : abr   ? &Tarvik::ABR_CORRECTION_RANGE
                      : &Tarvik::UCL_RANGE),
            c(third, "third", ranged && !abr ? &Tarvik::BONE_CONDUCTION_RANGE : nullptr);
        // No thresholds would leave the client without an assessment and
        // every later targets call empty with KELVRA_OK: refused, keeping the
        // assessment before, once the transducer has had its own check.
        if ((thresholds == nullptr || thresholds->count == 0) && known_transducer)
            throw kelvra_c::Call_Error{KELVRA_ERROR_INVALID_ARGUMENT, "thresholds",
                                       "(none given: an assessment needs thresholds)"};
        // An unknown transducer gets here even without thresholds, so the caller learns about the
        // transducer rather than the missing list.
        kelvra.define_assessment(static_cast<Tarvik::Transducer_Type>(transducer), a.get(), b.get(),
                                 c.get());
        return KELVRA_OK;
    });
}

kelvra_status kelvra_define_transform(kelvra_fitting* fitting, int type, const kelvra_input* values,
                                      int procedure) {
    return guard(__func__, [&] {
        auto& kelvra = required(fitting, "fitting")->object;
        // Held to the range once the type and the procedure are known (the
        // C++ call refuses the others with their own codes).
        const bool known = type >= KELVRA_TRANSFORM_RECD && type <= KELVRA_TRANSFORM_AID_RECD &&
                           procedure >= KELVRA_PROCEDURE_DEFAULT &&
                           procedure <= KELVRA_PROCEDURE_AZIMUTH_90;
        // One range serves every known type and procedure. Null `values` give a null container,
        // which is passed on as it is.
        const kelvra_c::Input_Container v(values, "values",
                                          known ? &Tarvik::TRANSFORM_RANGE : nullptr);
        kelvra.define_transform(static_cast<Tarvik::Acoustic_Transform_Type>(type), v.get(),
                                static_cast<Tarvik::Acoustic_Transform_Procedures>(procedure));
        return KELVRA_OK;
    });
}

// The flat-argument form: it packs its arguments into an options struct so that both forms go
// through targets_call and share its checks.
kelvra_status kelvra_report_targets(kelvra_fitting* fitting, kelvra_levels* targets,
                                    const kelvra_signal* signal, int format, int style, int program,
                                    int client, int binaural, int circuit,
                                    const kelvra_channels* channels, const kelvra_vent* vent,
                                    const kelvra_override* compression_override,
                                    const kelvra_override* expansion_override) {
    kelvra_target_options o;
    // Runs first because it overwrites the whole struct; called after the assignments it would
    // replace them with defaults. Its status can be ignored, since &o is not null.
    kelvra_target_options_init(&o);
    o.format = format;
    o.style = style;
    o.program = program;
    o.client = client;
    o.binaural = binaural;
    o.circuit = circuit;
    o.channels = channels;
    o.vent = vent;
    o.compression_override = compression_override;
    o.expansion_override = expansion_override;
    // Passing this function's own name makes errors from the shared code name the form the caller
    // used.
    return targets_call(__func__, fitting, targets, signal, o);
}

kelvra_status kelvra_target_options_init(kelvra_target_options* options) {
    return guard(__func__, [&] {
        kelvra_target_options& o = *required(options, "options");
        // Value-initialising clears the whole struct, so channels, vent and both overrides start
        // as null, meaning "none given". The fields below then get their non-pointer defaults.
        o = kelvra_target_options{};
        // kelvra_report_targets_with_options compares this with its own sizeof and refuses a
        // struct that was not initialised or was built with a different layout size.
        o.size = sizeof o;
        o.format = KELVRA_FORMAT_REAL_EAR_SPL;
        o.style = KELVRA_STYLE_BTE;
        o.program = KELVRA_PROGRAM_STANDARD;
        o.client = KELVRA_CLIENT_ADULT;
        o.binaural = KELVRA_MONAURAL;
        o.circuit = KELVRA_CIRCUIT_COMPRESSION;
        return KELVRA_OK;
    });
}

kelvra_status kelvra_report_targets_with_options(kelvra_fitting* fitting, kelvra_levels* targets,
                                                 const kelvra_signal* signal,
                                                 const kelvra_target_options* options) {
    // Done before targets_call because that takes the options by reference. The null test must
    // come first, as the size is read through the pointer. A refusal here comes ahead of the
    // fitting check and leaves `targets` untouched.
    if (options == nullptr || options->size != sizeof(kelvra_target_options)) {
        // guard is used just to record the error. The explicit return type is required: a body
        // that only throws would deduce void, and guard needs a kelvra_status. For null options
        // the message is the bare word "options"; otherwise the explanation follows it.
        return guard(__func__, [&]() -> kelvra_status {
            throw kelvra_c::Call_Error{KELVRA_ERROR_INVALID_ARGUMENT, "options",
                                       options == nullptr
                                           ? nullptr
                                           : "(its size is not sizeof(kelvra_target_options): "
                                             "set it with kelvra_target_options_init)"};
        });
    }
    return targets_call(__func__, fitting, targets, signal, *options);
}

kelvra_status kelvra_report_2cc_threshold(const kelvra_fitting* f, kelvra_levels* out) {
    // Unlike targets_call, this and the reports below do not require their outputs: a null one
    // arrives at the C++ report as a null container.
    return report(__func__, f, {out}, ONE,
                  [](auto& k, Outputs& o) { k.report_2cc_threshold(o[0]); });
}

kelvra_status kelvra_report_2cc_ucl(const kelvra_fitting* f, kelvra_levels* out) {
    return report(__func__, f, {out}, ONE, [](auto& k, Outputs& o) { k.report_2cc_ucl(o[0]); });
}

kelvra_status kelvra_report_adult_equivalent_hl(const kelvra_fitting* f, kelvra_levels* out) {
    return report(__func__, f, {out}, ONE,
                  [](auto& k, Outputs& o) { k.report_adult_equivalent_hl(o[0]); });
}

kelvra_status kelvra_report_assessment_data(const kelvra_fitting* f, kelvra_levels* threshold,
                                            kelvra_levels* ucl) {
    // Giving the same kelvra_levels for both makes o[0] and o[1] the same container, so both
    // results go to one place.
    return report(__func__, f, {threshold, ucl}, ASSESSMENT,
                  [](auto& k, Outputs& o) { k.report_assessment_data(o[0], o[1]); });
}

kelvra_status kelvra_report_assessment_transform(const kelvra_fitting* f, kelvra_levels* out) {
    return report(__func__, f, {out}, ONE,
                  [](auto& k, Outputs& o) { k.report_assessment_transform(o[0]); });
}

kelvra_status kelvra_report_bolt(const kelvra_fitting* f, kelvra_levels* out) {
    return report(__func__, f, {out}, ONE, [](auto& k, Outputs& o) { k.report_bolt(o[0]); });
}

kelvra_status kelvra_report_compression_ratio(const kelvra_fitting* f, kelvra_levels* out) {
    return report(__func__, f, {out}, ONE,
                  [](auto& k, Outputs& o) { k.report_compression_ratio(o[0]); });
}

kelvra_status kelvra_report_compression_threshold(const kelvra_fitting* f, kelvra_levels* out,
                                                  int per_channel) {
    // Capturing by reference works because report runs the lambda before it returns. `per_channel`
    // is a C flag: zero is false, anything else true.
    return report(__func__, f, {out}, ONE, [&](auto& k, Outputs& o) {
        k.report_compression_threshold(o[0], per_channel != 0);
    });
}

kelvra_status kelvra_report_compression_threshold_output(const kelvra_fitting* f,
                                                         kelvra_levels* out) {
    return report(__func__, f, {out}, ONE,
                  [](auto& k, Outputs& o) { k.report_compression_threshold_output(o[0]); });
}

kelvra_status kelvra_report_expansion_threshold(const kelvra_fitting* f, kelvra_levels* out,
                                                int per_channel) {
    return report(__func__, f, {out}, ONE, [&](auto& k, Outputs& o) {
        k.report_expansion_threshold(o[0], per_channel != 0);
    });
}

kelvra_status kelvra_report_expansion_threshold_output(const kelvra_fitting* f,
                                                       kelvra_levels* out) {
    return report(__func__, f, {out}, ONE,
                  [](auto& k, Outputs& o) { k.report_expansion_threshold_output(o[0]); });
}

kelvra_status kelvra_report_hearing_aid_data(
    const kelvra_fitting* f, kelvra_levels* recd, kelvra_levels* tereo_second,
    kelvra_levels* tereo_first, kelvra_levels* compression_ratio,
    kelvra_levels* compression_threshold, kelvra_levels* expansion_threshold, kelvra_levels* bolt,
    kelvra_levels* real_ear_signal, kelvra_levels* sound_field_signal) {
    // This table, the output list and the o[0] to o[8] arguments below are three parallel lists;
    // reordering one alone would send levels to the wrong array or blame the wrong argument.
    static const char* const names[] = {"recd",
                                        "tereo_second",
                                        "tereo_first",
                                        "compression_ratio",
                                        "compression_threshold",
                                        "expansion_threshold",
                                        "bolt",
                                        "real_ear_signal",
                                        "sound_field_signal"};
    // Nine outputs fill Outputs::MAX exactly, so a tenth would need that constant raised as well.
    return report(__func__, f,
                  {recd, tereo_second, tereo_first, compression_ratio, compression_threshold,
                   expansion_threshold, bolt, real_ear_signal, sound_field_signal},
                  names, [](auto& k, Outputs& o) {
                      // The second TEREO comes before the first here, the reverse of
                      // kelvra_report_tereo; swapping them would still compile, as both have the
                      // same type.
                      k.report_hearing_aid_data(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7],
                                                o[8]);
                  });
}

kelvra_status kelvra_report_input_bolt(const kelvra_fitting* f, kelvra_levels* out,
                                       int per_channel) {
    return report(__func__, f, {out}, ONE,
                  [&](auto& k, Outputs& o) { k.report_input_bolt(o[0], per_channel != 0); });
}

kelvra_status kelvra_report_input_signal(const kelvra_fitting* f, kelvra_levels* real_ear,
                                         kelvra_levels* sound_field) {
    static const char* const names[] = {"real_ear", "sound_field"};
    return report(__func__, f, {real_ear, sound_field}, names,
                  [](auto& k, Outputs& o) { k.report_input_signal(o[0], o[1]); });
}

kelvra_status kelvra_report_mic_location_effect(const kelvra_fitting* f, kelvra_levels* out,
                                                int style) {
    // The style is cast as given, with no check at this level, so an unknown number reaches the
    // C++ call unchanged.
    return report(__func__, f, {out}, ONE, [&](auto& k, Outputs& o) {
        k.report_mic_location_effect(o[0], static_cast<Tarvik::Hearing_Aid_Style>(style));
    });
}

kelvra_status kelvra_report_normal_hearing(const kelvra_fitting* f, kelvra_levels* threshold,
                                           kelvra_levels* ucl) {
    return report(__func__, f, {threshold, ucl}, ASSESSMENT,
                  [](auto& k, Outputs& o) { k.report_normal_hearing(o[0], o[1]); });
}

// Takes a non-const fitting, unlike the reports around it, so `k` is a non-const object here;
// report allows this because the handle type is its template parameter.
kelvra_status kelvra_report_predicted_transform(kelvra_fitting* f, kelvra_levels* out, int type,
                                                int procedure) {
    return report(__func__, f, {out}, ONE, [&](auto& k, Outputs& o) {
        k.report_predicted_transform(o[0], static_cast<Tarvik::Acoustic_Transform_Type>(type),
                                     static_cast<Tarvik::Acoustic_Transform_Procedures>(procedure));
    });
}

kelvra_status kelvra_report_raw_compression_ratio(const kelvra_fitting* f, kelvra_levels* out) {
    return report(__func__, f, {out}, ONE,
                  [](auto& k, Outputs& o) { k.report_raw_compression_ratio(o[0]); });
}

kelvra_status kelvra_report_recd(const kelvra_fitting* f, kelvra_levels* out) {
    return report(__func__, f, {out}, ONE, [](auto& k, Outputs& o) { k.report_recd(o[0]); });
}

kelvra_status kelvra_report_tereo(const kelvra_fitting* f, kelvra_levels* first,
                                  kelvra_levels* second) {
    // Order matters: first, then second, matching o[0] and o[1].
    static const char* const names[] = {"first", "second"};
    return report(__func__, f, {first, second}, names,
                  [](auto& k, Outputs& o) { k.report_tereo(o[0], o[1]); });
}

kelvra_status kelvra_report_ucl(const kelvra_fitting* f, kelvra_levels* out) {
    return report(__func__, f, {out}, ONE, [](auto& k, Outputs& o) { k.report_ucl(o[0]); });
}

}  // extern "C"
