/*
 * Runs one client through the library and gathers the answers as named lists of levels. The
 * client's assessment goes in first, then its measured transforms; after that each signal gets a
 * targets call, and the reports read from the library object next belong to that call, so they
 * must be read before the following signal's. The report catalogue ties the parts together: a
 * report's position in it indexes the selection flags and gives the unit label. Lookups by name
 * serve the code that works on finished results, such as the explanation of a fit without targets.
 */
#include "fitting.h"

#include <tarvik/tarvik.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "fit_warnings.h"
#include "input_error.h"
#include "target_gaps.h"
#include "text.h"
#include "units.h"
#include "verification.h"
#include "vocabulary.h"

namespace kelvra_client {
namespace {

using namespace Tarvik;

// The caller owns the container and hands the library a bare pointer to it. An empty list gives a
// container of size 0, which fit_client turns into a null pointer where the data is optional.
std::unique_ptr<DataContainer> container(const Levels& levels, int unit) {
    return std::make_unique<DataContainer>(levels.data(), static_cast<int>(levels.size()),
                                           static_cast<DataContainer::Units>(unit));
}

// A report of the catalogue with its position, looked up once (a fitting
// reads some twenty reports per signal).
struct Report_Ref {
    const char* name;
    std::size_t at;
    explicit Report_Ref(const char* report) : name(report), at(report_position(report)) {}
};

// The report's levels with the unit label of the unit table for a client
// fitted in `format`.
Quantity read(const Report_Ref& report, int format, const DataContainer& c) {
    // OF_FORMAT is no unit of its own: format_unit picks one from the client's format, as for
    // targets, while bolt keeps its dB SPL label in each format. The container's own unit goes
    // along as the last member, apart from the label.
    const Unit unit = report_catalogue()[report.at].unit;
    Quantity q{report.name,
               unit_label(unit == Unit::OF_FORMAT ? format_unit(format) : unit),
               {},
               c.get_unit()};
    const int size = c.size();
    q.levels.reserve(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) q.levels.push_back(c[i]);
    return q;
}

Quantity read(const char* name, int format, const DataContainer& c) {
    return read(Report_Ref(name), format, c);
}

// Null stands for no override and reaches the targets call as such. A single overall value wins
// over a list of levels when both are set.
std::unique_ptr<DataContainer> override_container(const std::optional<Override>& o) {
    if (!o) return nullptr;
    if (o->overall) return std::make_unique<DataContainer>(*o->overall, DataContainer::reSPL);
    return container(o->levels, DataContainer::reSPL);
}

// A speech effort is passed as the library's enumerated level, the other levelled kinds as a
// number, and bands carry their own levels and signal type without the age. fit_client
// dereferences the result, so a new Signal kind needs its own case here.
std::unique_ptr<Input_Signal> make_signal(const Client& c, const Signal& s) {
    const auto age = static_cast<unsigned short>(c.age_months);
    switch (s.kind) {
        case Signal::SPEECH_EFFORT:
            return std::make_unique<Input_Signal>(age, static_cast<Signal_Level>(s.effort), SPEECH);
        case Signal::SPEECH_LEVEL:
            return std::make_unique<Input_Signal>(age, s.level, SPEECH);
        case Signal::PURE_TONE:
            return std::make_unique<Input_Signal>(age, s.level, PURETONE);
        case Signal::COMPOSITE:
            return std::make_unique<Input_Signal>(age, s.level, COMPOSITE);
        case Signal::BANDS:
            return std::make_unique<Input_Signal>(s.bands.data(), static_cast<int>(s.bands.size()),
                                                  static_cast<Verification_Signal>(s.type));
    }
    return nullptr;
}

// The channel layout the client asks for, set on `layout`; null for the
// library's default. The layout is a local object, never deleted through a
// pointer: the class keeps a non-virtual destructor (a fixed binary layout).
const Channel_Array* make_channels(const Client& c, Channel_Array& layout) {
    if (!c.cutoffs.empty()) {
        // Remembers whether the client listed 8000 Hz itself. If not, that cutoff is taken out of
        // the layout: cutoffs of 1000 and 3000 end with no cutoff at 8000, while 1000 and 8000
        // keep it.
        bool top = false;
        for (unsigned short f : c.cutoffs) {
            layout.add_cutoff_frequency(f);
            top = top || f == 8000;
        }
        if (!top) layout.remove_cutoff_frequency(8000);
        return &layout;
    }
    // Reached only without cutoffs, so explicit cutoffs win over a channel count when a client
    // gives both.
    if (!c.channel_count) return nullptr;
    layout.set_number_of_channels(*c.channel_count);
    return &layout;
}

std::unique_ptr<Venting_Correction> make_vent(const Client& c) {
    const auto size = static_cast<Venting_Correction::STD_Venting_Size>(c.vent);
    if (c.vent == Venting_Correction::VENT_NONE) return nullptr;
    if (vent_takes_levels(c.vent)) {
        return std::make_unique<Venting_Correction>(c.vent_levels.data(),
                                                    static_cast<int>(c.vent_levels.size()), size);
    }
    return std::make_unique<Venting_Correction>(size);
}

// The assessment reports; `threshold` and `ucl` are the assessment data,
// read already (the warnings read them whichever reports were chosen).
void assessment_reports(Kelvra& k, const Client& c, const ReportSelection& want,
                        const Quantity& threshold, const Quantity& ucl, Fit& fit) {
    // Reports that leave the unit alone get containers in the unit of their levels.
    DataContainer a(DataContainer::reSPL), b(DataContainer::reSPL);
    if (want.wants("threshold")) fit.assessment.push_back(threshold);
    if (want.wants("ucl")) fit.assessment.push_back(ucl);
    if (want.wants("ucl_spl")) {
        k.report_ucl(&a);
        fit.assessment.push_back(read("ucl_spl", c.format, a));
    }
    if (want.wants("assessment_transform")) {
        // The container is shared between reports, and read copies its unit into the Quantity.
        // Setting it before the call keeps the outcome independent of which earlier reports were
        // chosen.
        a.set_unit(DataContainer::reSPL);
        k.report_assessment_transform(&a);
        fit.assessment.push_back(read("assessment_transform", c.format, a));
    }
    const bool normal_threshold = want.wants("normal_threshold"),
               normal_ucl = want.wants("normal_ucl");
    if (normal_threshold || normal_ucl) {
        a.set_unit(DataContainer::SF);
        b.set_unit(DataContainer::SF);
        k.report_normal_hearing(normal_threshold ? &a : nullptr, normal_ucl ? &b : nullptr);
        if (normal_threshold) fit.assessment.push_back(read("normal_threshold", c.format, a));
        if (normal_ucl) fit.assessment.push_back(read("normal_ucl", c.format, b));
    }
    a.set_unit(DataContainer::NONE);
    if (want.wants("mic_location_effect")) {
        k.report_mic_location_effect(&a, static_cast<Hearing_Aid_Style>(c.style));
        fit.assessment.push_back(read("mic_location_effect", c.format, a));
    }
    // The names here must match the catalogue's: wants answers false for a name it does not know,
    // and the report would be left out without an error.
    const struct {
        const char* name;
        Acoustic_Transform_Type type;
        Acoustic_Transform_Procedures procedure;
    } predicted[] = {{"predicted_recd", TRANSFORM_RECD, PROCEDURE_DEFAULT},
                     {"predicted_redd", TRANSFORM_REDD, PROCEDURE_DEFAULT},
                     {"predicted_reug", TRANSFORM_REUG, PROCEDURE_AZIMUTH_0}};
    for (const auto& p : predicted) {
        if (!want.wants(p.name)) continue;
        k.report_predicted_transform(&a, p.type, p.procedure);
        fit.assessment.push_back(read(p.name, c.format, a));
    }
}

// A result report that fills one container.
struct One_Report {
    Report_Ref ref;
    // Reads neither the signal nor its targets: for every signal of a client
    // whose targets call made a result it gives the same levels.
    bool signal_independent;
    void (*report)(const Kelvra& k, DataContainer* x);
};

// The result reports after a targets call, in catalogue order. `same` holds
// the reports of an earlier signal of the client when both targets calls
// made a result: the signal-independent ones are then taken from there.
void result_reports(const Kelvra& k, int format, const ReportSelection& want, SignalFit& s,
                    const SignalFit* same) {
    // The rows must follow the catalogue between signal_sound_field and tereo, because the loop
    // appends in table order. A row marked true that did depend on the signal would repeat an
    // earlier signal's levels for the later ones.
    static const One_Report kOne[] = {
        {Report_Ref("bolt"), true, [](const Kelvra& k, DataContainer* x) { k.report_bolt(x); }},
        {Report_Ref("compression_threshold"), true,
         [](const Kelvra& k, DataContainer* x) { k.report_compression_threshold(x, false); }},
        {Report_Ref("compression_threshold_per_channel"), true,
         [](const Kelvra& k, DataContainer* x) { k.report_compression_threshold(x, true); }},
        {Report_Ref("compression_threshold_output"), true,
         [](const Kelvra& k, DataContainer* x) { k.report_compression_threshold_output(x); }},
        {Report_Ref("expansion_threshold"), true,
         [](const Kelvra& k, DataContainer* x) { k.report_expansion_threshold(x, false); }},
        {Report_Ref("expansion_threshold_per_channel"), true,
         [](const Kelvra& k, DataContainer* x) { k.report_expansion_threshold(x, true); }},
        {Report_Ref("expansion_threshold_output"), true,
         [](const Kelvra& k, DataContainer* x) { k.report_expansion_threshold_output(x); }},
        {Report_Ref("compression_ratio"), true,
         [](const Kelvra& k, DataContainer* x) { k.report_compression_ratio(x); }},
        {Report_Ref("raw_compression_ratio"), true,
         [](const Kelvra& k, DataContainer* x) { k.report_raw_compression_ratio(x); }},
        {Report_Ref("input_bolt"), false,
         [](const Kelvra& k, DataContainer* x) { k.report_input_bolt(x, false); }},
        {Report_Ref("input_bolt_per_channel"), false,
         [](const Kelvra& k, DataContainer* x) { k.report_input_bolt(x, true); }},
        {Report_Ref("threshold_2cc"), false,
         [](const Kelvra& k, DataContainer* x) { k.report_2cc_threshold(x); }},
        {Report_Ref("ucl_2cc"), false,
         [](const Kelvra& k, DataContainer* x) { k.report_2cc_ucl(x); }},
        {Report_Ref("adult_equivalent_hl"), true,
         [](const Kelvra& k, DataContainer* x) { k.report_adult_equivalent_hl(x); }},
        {Report_Ref("recd"), false, [](const Kelvra& k, DataContainer* x) { k.report_recd(x); }},
    };
    static const Report_Ref kRealEar("signal_real_ear"), kSoundField("signal_sound_field"),
        kTereo("tereo"), kTereoMinusReug("tereo_minus_reug");
    DataContainer a, b;
    // Reports that fill two containers in one call.
    const auto two = [&](const Report_Ref& first, const Report_Ref& second, auto report) {
        const bool f = want.wants(first.at), g = want.wants(second.at);
        if (!f && !g) return;
        report(f ? &a : nullptr, g ? &b : nullptr);
        if (f) s.quantities.push_back(read(first, format, a));
        if (g) s.quantities.push_back(read(second, format, b));
    };
    two(kRealEar, kSoundField,
        [&](DataContainer* x, DataContainer* y) { k.report_input_signal(x, y); });
    for (const One_Report& r : kOne) {
        if (!want.wants(r.ref.at)) continue;
        // With three signals that all get targets, bolt is read from the library for the first and
        // copied for the other two, while recd is read three times. If the earlier signal has no
        // such quantity, the library call below serves instead.
        if (same != nullptr && r.signal_independent) {
            if (const Quantity* q = find_quantity(same->quantities, r.ref.name)) {
                s.quantities.push_back(*q);
                continue;
            }
        }
        r.report(k, &a);
        s.quantities.push_back(read(r.ref, format, a));
    }
    two(kTereo, kTereoMinusReug, [&](DataContainer* x, DataContainer* y) { k.report_tereo(x, y); });
}

}  // namespace

const std::vector<ReportInfo>& report_catalogue() {
    // The row order matters: positions index the flags of ReportSelection, and the reports are
    // appended to the results in this order. The first boolean is false for the reports made once
    // per client from the assessment and true for those made per signal. A row can be inserted
    // without renumbering, since positions are looked up by name at run time.
    static const std::vector<ReportInfo> catalogue{
        {"threshold", Unit::DB_SPL, false, true},
        {"ucl", Unit::DB_SPL, false, false},
        {"ucl_spl", Unit::DB_SPL, false, true},
        {"assessment_transform", Unit::DB, false, false},
        {"normal_threshold", Unit::DB_SPL_SOUND_FIELD, false, false},
        {"normal_ucl", Unit::DB_SPL_SOUND_FIELD, false, false},
        {"mic_location_effect", Unit::DB, false, false},
        {"predicted_recd", Unit::DB, false, false},
        {"predicted_redd", Unit::DB, false, false},
        {"predicted_reug", Unit::DB, false, false},
        {"targets", Unit::OF_FORMAT, true, true},
        {"signal_real_ear", Unit::DB_SPL, true, false},
        {"signal_sound_field", Unit::DB_SPL_SOUND_FIELD, true, false},
        {"bolt", Unit::DB_SPL, true, true},
        {"compression_threshold", Unit::DB_SPL, true, true},
        {"compression_threshold_per_channel", Unit::DB_SPL, true, false},
        {"compression_threshold_output", Unit::DB_SPL, true, false},
        {"expansion_threshold", Unit::DB_SPL, true, true},
        {"expansion_threshold_per_channel", Unit::DB_SPL, true, false},
        {"expansion_threshold_output", Unit::DB_SPL, true, false},
        {"compression_ratio", Unit::RATIO, true, true},
        {"raw_compression_ratio", Unit::RATIO, true, false},
        {"input_bolt", Unit::DB_SPL, true, false},
        {"input_bolt_per_channel", Unit::DB_SPL, true, false},
        {"threshold_2cc", Unit::DB_SPL_COUPLER, true, false},
        {"ucl_2cc", Unit::DB_SPL_COUPLER, true, false},
        {"adult_equivalent_hl", Unit::DB_HL, true, false},
        {"recd", Unit::DB, true, false},
        {"tereo", Unit::DB, true, false},
        {"tereo_minus_reug", Unit::DB, true, false},
        // Verification: not in a batch's default rows, which stay as fast as before.
        {"measured", Unit::OF_FORMAT, true, false},
        {"deviation", Unit::DB, true, false},
        {"sii_unaided", Unit::SII, true, false, true},
        {"sii_aided", Unit::SII, true, false, true},
        {"sii_measured", Unit::SII, true, false, true},
        {"deviation_rms", Unit::DB, true, false, true},
        {"deviation_largest", Unit::DB, true, false, true},
        {"deviation_within_5db", Unit::BANDS, true, false, true},
        {"deviation_bands", Unit::BANDS, true, false, true},
    };
    return catalogue;
}

ReportSelection::ReportSelection(Reports reports) {
    for (const ReportInfo& r : report_catalogue())
        wanted_.push_back(reports == Reports::ALL || r.main);
}

// Starts with nothing chosen, so an empty list selects no report. A name given twice sets the same
// flag again and is counted once; an unknown one throws InputError listing the catalogue's names.
ReportSelection::ReportSelection(const std::vector<std::string>& names)
    : wanted_(report_catalogue().size(), false) {
    const auto& catalogue = report_catalogue();
    for (const std::string& name : names) {
        std::size_t i = 0;
        while (i < catalogue.size() && name != catalogue[i].name) ++i;
        if (i == catalogue.size()) {
            std::string known;
            for (const ReportInfo& r : catalogue)
                known += (known.empty() ? "" : ", ") + std::string(r.name);
            throw InputError("reports", "unknown report \"" + name + "\" (known: " + known + ")");
        }
        wanted_[i] = true;
    }
}

// Serves names written in the code, so a miss throws std::out_of_range rather than an InputError
// about the client's data.
std::size_t report_position(const char* name) {
    const auto& catalogue = report_catalogue();
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        if (std::strcmp(catalogue[i].name, name) == 0) return i;
    }
    throw std::out_of_range(std::string("no report named \"") + name + "\"");
}

std::size_t ReportSelection::count() const {
    std::size_t n = 0;
    for (const bool w : wanted_) n += w ? 1 : 0;
    return n;
}

bool ReportSelection::wants(const char* name) const {
    // The catalogue position of each name, found by a hash rather than
    // compared name by name (a fitting asks this for every quantity).
    static const std::unordered_map<std::string_view, std::size_t> position = [] {
        std::unordered_map<std::string_view, std::size_t> by_name;
        const auto& catalogue = report_catalogue();
        for (std::size_t i = 0; i < catalogue.size(); ++i) by_name.emplace(catalogue[i].name, i);
        return by_name;
    }();
    const auto found = position.find(name);
    // An unknown name is simply not wanted; unlike in the constructor, nothing is thrown.
    return found != position.end() && wanted_[found->second];
}

// Returns an empty string when there is at least one signal and each has targets. Otherwise the
// causes are tried in turn: too few converted thresholds, UCL below threshold, the library's gaps,
// then a general sentence. The fit should hold the targets, threshold and ucl_spl reports, since a
// report that was not chosen looks the same here as one that came out empty.
std::string no_targets_reason(const Fit& fit) {
    std::vector<std::string> empty;
    for (const SignalFit& s : fit.signals) {
        const Quantity* t = find_quantity(s.quantities, "targets");
        if (t == nullptr || t->levels.empty()) empty.push_back(s.label);
    }
    if (empty.empty() && !fit.signals.empty()) return "";
    std::string why;
    const Quantity* threshold = find_quantity(fit.assessment, "threshold");
    const Quantity* ucl = find_quantity(fit.assessment, "ucl_spl");
    if (threshold == nullptr || threshold->levels.size() < 2) {
        why =
            "fewer than two thresholds could be converted to ear-canal SPL (check the "
            "transducer, the unit and the frequencies)";
    } else if (ucl != nullptr && !ucl->levels.empty()) {
        // common keeps lists that share no frequency from counting as below everywhere. With
        // thresholds of 70 and 80 at 500 and 1000 Hz, UCLs of 60 and 95 clear below_everywhere at
        // 1000 Hz, whereas 60 and 80 leave it set, as equal counts as below.
        bool below_everywhere = true, common = false;
        for (const auto& u : ucl->levels) {
            for (const auto& h : threshold->levels) {
                if (h.frequency != u.frequency) continue;
                common = true;
                below_everywhere = below_everywhere && u.level <= h.level;
            }
        }
        if (common && below_everywhere) why = "UCL below threshold at every frequency";
    }
    // The library's rule that left out every band of the first signal
    // without targets.
    for (const SignalFit& s : fit.signals) {
        const Quantity* t = find_quantity(s.quantities, "targets");
        if (!why.empty() || (t != nullptr && !t->levels.empty()) || s.gaps.empty()) continue;
        for (const TargetGap& g : s.gaps) {
            why += (why.empty() ? "" : "; ") + g.reason;
            // A single gap gives its reason alone. Several are told apart by frequency, in the
            // form "reason at 250, 500 Hz; reason at 4000 Hz".
            if (s.gaps.size() > 1) {
                why += " at ";
                for (std::size_t i = 0; i < g.frequencies.size(); ++i)
                    why += (i == 0 ? "" : ", ") + std::to_string(g.frequencies[i]);
                why += " Hz";
            }
        }
    }
    if (why.empty()) why = "the library prescribed nothing for this client";
    if (empty.size() < fit.signals.size()) {
        std::string which;
        for (const std::string& label : empty) which += (which.empty() ? "" : ", ") + label;
        why += " (" + which + ")";
    }
    return "no targets: " + why;
}

// The first match wins. The pointer leads into the list itself, so it is good only until the list
// grows or goes away; a missing name gives null, which callers have to test.
const Quantity* find_quantity(const std::vector<Quantity>& list, const std::string& name) {
    for (const Quantity& q : list) {
        if (q.name == name) return &q;
    }
    return nullptr;
}

const Value* find_value(const std::vector<Value>& list, const std::string& name) {
    for (const Value& v : list) {
        if (v.name == name) return &v;
    }
    return nullptr;
}

// Runs the whole fitting again in the real-ear SPL format, so that the targets come from the
// library in that format. A client already in it gets a copy of the given fit.
Fit real_ear_spl_fit(const Client& client, const Fit& fit) {
    if (client.format == Tarvik::FORMAT_REAL_EAR_SPL) return fit;
    Client c = client;
    c.format = Tarvik::FORMAT_REAL_EAR_SPL;
    // Measured levels are in the unit of the client's own format and would be misread under the
    // new one.
    c.measured.clear();
    Fit spl = fit_client(c);
    // Signals are paired by position: both fits take them in the same order from the same client.
    // The deviation is in dB, not in a format's unit, so the one already worked out is carried
    // over.
    for (std::size_t i = 0; i < spl.signals.size() && i < fit.signals.size(); ++i) {
        if (const Quantity* d = find_quantity(fit.signals[i].quantities, "deviation"))
            spl.signals[i].quantities.push_back(*d);
    }
    return spl;
}

Fit fit_client(const Client& c, const ReportSelection& reports) {
    Fit fit;
    fit.id = valid_utf8(c.id);
    fit.format = formats().word_of(c.format);
    check_measured_signals(c);
    try {
        Kelvra k(static_cast<unsigned short>(c.age_months));
        auto thresholds = container(c.thresholds, c.unit);
        // The second and third arguments of define_assessment depend on the transducer. For ABR
        // the second is the correction, without a unit, and there is no bone conduction; otherwise
        // they are the UCL and the bone conduction in the client's unit.
        const bool abr = is_abr(c.transducer);
        auto second =
            abr ? container(c.abr_correction, DataContainer::NONE) : container(c.ucl, c.unit);
        auto third = abr ? nullptr : container(c.bone_conduction, c.unit);
        // The lists that may be empty are passed as null rather than as containers of size 0.
        // third is tested first because ABR leaves it without a container.
        k.define_assessment(static_cast<Transducer_Type>(c.transducer), thresholds.get(),
                            second->size() > 0 ? second.get() : nullptr,
                            third && third->size() > 0 ? third.get() : nullptr);
        for (const Transform& t : c.transforms) {
            auto values = container(t.values, DataContainer::reSPL);
            k.define_transform(static_cast<Acoustic_Transform_Type>(t.type), values.get(),
                               static_cast<Acoustic_Transform_Procedures>(t.procedure));
        }
        // The warnings read the threshold and UCL whichever reports were chosen.
        static const Report_Ref kThreshold("threshold"), kUcl("ucl"), kTargets("targets");
        DataContainer a(DataContainer::reSPL), b(DataContainer::reSPL);
        k.report_assessment_data(&a, &b);
        const Quantity threshold = read(kThreshold, c.format, a), ucl = read(kUcl, c.format, b);
        const std::size_t chosen = reports.count();
        fit.assessment.reserve(chosen);
        assessment_reports(k, c, reports, threshold, ucl, fit);

        // channels may point at layout, so layout has to live as long as the loop that uses it.
        // The layout, vent and overrides are built once and serve each signal.
        Channel_Array layout(1);
        const Channel_Array* channels = make_channels(c, layout);
        const auto vent = make_vent(c);
        const auto ct = override_container(c.compression_override);
        const auto et = override_container(c.expansion_override);
        // The first signal whose targets call made a result.
        constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        std::size_t reference = kNone;
        const SignalFit* with_result = nullptr;
        const std::vector<Signal>& signals = c.signals.empty() ? default_signals() : c.signals;
        fit.signals.reserve(signals.size());
        for (const Signal& s : signals) {
            const auto signal = make_signal(c, s);
            SignalFit sf{valid_utf8(s.label), {}, {}, {}, {}};
            sf.quantities.reserve(chosen);
            // A new container for each signal: the call leaves it untouched when it makes no
            // result, so a shared one would still hold the levels of the signal before, and its
            // size would pass for a result.
            DataContainer targets;
            k.report_Kelvra_targets(
                &targets, signal.get(), static_cast<Verification_Format>(c.format),
                static_cast<Hearing_Aid_Style>(c.style), static_cast<Program_Type>(c.program),
                static_cast<Client_Type>(c.client_type), c.binaural ? BINAURAL : MONAURAL,
                static_cast<Circuit_Type>(c.circuit), channels, vent.get(), ct.get(), et.get());
            if (reports.wants(kTargets.at))
                sf.quantities.push_back(read(kTargets, c.format, targets));
            sf.gaps = target_gaps(k, c, *signal, targets);
            if (c.compression_override && targets.size() > 0) sf.uncompressed = uncompressed(k, c);
            // Targets are written only when the call made a result, and the
            // signal-independent reports of two results of the same request
            // but for the signal are the same.
            const bool has_result = targets.size() > 0;
            // with_result still points at an earlier signal here, as this one joins fit.signals
            // below. A signal without targets of its own gets null, and its chosen reports are
            // then read from the library.
            result_reports(k, c.format, reports, sf, has_result ? with_result : nullptr);
            add_verification(k, c, targets, reports, sf);
            fit.signals.push_back(std::move(sf));
            if (has_result && with_result == nullptr) reference = fit.signals.size() - 1;
            // The pointer is taken again from the index after each push_back, so it stays right
            // even if the vector moved its elements. It leads into fit.signals because sf has been
            // moved from.
            if (reference != kNone) with_result = &fit.signals[reference];
        }
        // Comes after the loop because fit_warnings compares neighbouring signals to put their
        // labels into one sentence.
        fit.warnings = fit_warnings(c, fit, threshold, ucl);
    } catch (const Exception::io& e) {
        // Only Exception::io is translated; an exception of another type leaves fit_client as it
        // was thrown. The empty JSON pointer stands for the whole document.
        throw InputError("", std::string("the library rejected the client: ") + e.what());
    }
    return fit;
}

}  // namespace kelvra_client
