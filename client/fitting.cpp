#include "fitting.h"

#include <tarvik/tarvik.h>

#include <memory>

#include "input_error.h"
#include "vocabulary.h"

namespace kelvra_client {
namespace {

using namespace Tarvik;

std::unique_ptr<DataContainer> container(const Levels& levels, int unit) {
    return std::make_unique<DataContainer>(levels.data(), static_cast<int>(levels.size()),
                                           static_cast<DataContainer::Units>(unit));
}

Quantity read(const std::string& name, const DataContainer& c) {
    Quantity q{name, unit_text(c.get_unit()), {}};
    for (int i = 0; i < c.size(); ++i) q.levels.push_back(c[i]);
    return q;
}

std::unique_ptr<DataContainer> override_container(const std::optional<Override>& o) {
    if (!o) return nullptr;
    if (o->overall) return std::make_unique<DataContainer>(*o->overall, DataContainer::reSPL);
    return container(o->levels, DataContainer::reSPL);
}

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
    }
    return nullptr;
}

std::unique_ptr<Channel_Array> make_channels(const Client& c) {
    if (!c.cutoffs.empty()) {
        auto channels = std::make_unique<Channel_Array>(1);
        bool top = false;
        for (unsigned short f : c.cutoffs) {
            channels->add_cutoff_frequency(f);
            top = top || f == 8000;
        }
        if (!top) channels->remove_cutoff_frequency(8000);
        return channels;
    }
    if (c.channel_count) return std::make_unique<Channel_Array>(*c.channel_count);
    return nullptr;
}

std::unique_ptr<Venting_Correction> make_vent(const Client& c) {
    const auto size = static_cast<Venting_Correction::STD_Venting_Size>(c.vent);
    if (c.vent == 0) return nullptr;
    if (c.vent == 4 || c.vent == 5) {
        return std::make_unique<Venting_Correction>(c.vent_levels.data(),
                                                    static_cast<int>(c.vent_levels.size()), size);
    }
    return std::make_unique<Venting_Correction>(size);
}

void assessment_reports(Kelvra& k, const Client& c, Reports reports, Fit& fit) {
    // Reports that leave the unit alone get containers in the unit of their levels.
    DataContainer a(DataContainer::reSPL), b(DataContainer::reSPL);
    const bool all = reports == Reports::ALL;
    k.report_assessment_data(&a, all ? &b : nullptr);
    fit.assessment.push_back(read("threshold", a));
    if (all) fit.assessment.push_back(read("ucl", b));
    k.report_ucl(&a);
    fit.assessment.push_back(read("ucl_spl", a));
    if (!all) return;
    k.report_assessment_transform(&a);
    fit.assessment.push_back(read("assessment_transform", a));
    a.set_unit(DataContainer::SF);
    b.set_unit(DataContainer::SF);
    k.report_normal_hearing(&a, &b);
    fit.assessment.push_back(read("normal_threshold", a));
    fit.assessment.push_back(read("normal_ucl", b));
    a.set_unit(DataContainer::NONE);
    k.report_mic_location_effect(&a, static_cast<Hearing_Aid_Style>(c.style));
    fit.assessment.push_back(read("mic_location_effect", a));
    k.report_predicted_transform(&a, TRANSFORM_RECD, PROCEDURE_DEFAULT);
    fit.assessment.push_back(read("predicted_recd", a));
    k.report_predicted_transform(&a, TRANSFORM_REDD, PROCEDURE_DEFAULT);
    fit.assessment.push_back(read("predicted_redd", a));
    k.report_predicted_transform(&a, TRANSFORM_REUG, PROCEDURE_AZIMUTH_0);
    fit.assessment.push_back(read("predicted_reug", a));
}

// The result reports after a targets call; the main quantities only, in the
// same order, unless every report is asked for.
void result_reports(const Kelvra& k, Reports reports, SignalFit& s) {
    const bool all = reports == Reports::ALL;
    DataContainer a, b;
    if (all) {
        k.report_input_signal(&a, &b);
        s.quantities.push_back(read("signal_real_ear", a));
        s.quantities.push_back(read("signal_sound_field", b));
    }
    k.report_bolt(&a);
    s.quantities.push_back(read("bolt", a));
    k.report_compression_threshold(&a, false);
    s.quantities.push_back(read("compression_threshold", a));
    if (all) {
        k.report_compression_threshold(&a, true);
        s.quantities.push_back(read("compression_threshold_per_channel", a));
        k.report_compression_threshold_output(&a);
        s.quantities.push_back(read("compression_threshold_output", a));
    }
    k.report_expansion_threshold(&a, false);
    s.quantities.push_back(read("expansion_threshold", a));
    if (all) {
        k.report_expansion_threshold(&a, true);
        s.quantities.push_back(read("expansion_threshold_per_channel", a));
        k.report_expansion_threshold_output(&a);
        s.quantities.push_back(read("expansion_threshold_output", a));
    }
    k.report_compression_ratio(&a);
    s.quantities.push_back(read("compression_ratio", a));
    if (!all) return;
    k.report_raw_compression_ratio(&a);
    s.quantities.push_back(read("raw_compression_ratio", a));
    k.report_input_bolt(&a, false);
    s.quantities.push_back(read("input_bolt", a));
    k.report_input_bolt(&a, true);
    s.quantities.push_back(read("input_bolt_per_channel", a));
    k.report_2cc_threshold(&a);
    s.quantities.push_back(read("threshold_2cc", a));
    k.report_2cc_ucl(&a);
    s.quantities.push_back(read("ucl_2cc", a));
    k.report_adult_equivalent_hl(&a);
    s.quantities.push_back(read("adult_equivalent_hl", a));
    k.report_recd(&a);
    s.quantities.push_back(read("recd", a));
    k.report_tereo(&a, &b);
    s.quantities.push_back(read("tereo", a));
    s.quantities.push_back(read("tereo_minus_reug", b));
}

}  // namespace

const char* unit_text(int unit) {
    switch (unit) {
        case DataContainer::NONE:
            return "dB";
        case DataContainer::HL:
            return "dB HL";
        case DataContainer::reSPL:
            return "dB SPL";
        case DataContainer::SF:
            return "dB SPL (sound field)";
        case DataContainer::nHL:
            return "dB nHL";
        case DataContainer::eHL:
            return "dB eHL";
    }
    return "?";
}

const Quantity* find_quantity(const std::vector<Quantity>& list, const std::string& name) {
    for (const Quantity& q : list) {
        if (q.name == name) return &q;
    }
    return nullptr;
}

Fit fit_client(const Client& c, Reports reports) {
    Fit fit;
    fit.id = c.id;
    fit.format = formats().word_of(c.format);
    try {
        Kelvra k(static_cast<unsigned short>(c.age_months));
        auto thresholds = container(c.thresholds, c.unit);
        const bool abr = c.transducer == 2 || c.transducer == 3;
        auto second =
            abr ? container(c.abr_correction, DataContainer::NONE) : container(c.ucl, c.unit);
        auto third = abr ? nullptr : container(c.bone_conduction, c.unit);
        k.define_assessment(static_cast<Transducer_Type>(c.transducer), thresholds.get(),
                            second->size() > 0 ? second.get() : nullptr,
                            third && third->size() > 0 ? third.get() : nullptr);
        for (const Transform& t : c.transforms) {
            auto values = container(t.values, DataContainer::reSPL);
            k.define_transform(static_cast<Acoustic_Transform_Type>(t.type), values.get(),
                               static_cast<Acoustic_Transform_Procedures>(t.procedure));
        }
        assessment_reports(k, c, reports, fit);

        const auto channels = make_channels(c);
        const auto vent = make_vent(c);
        const auto ct = override_container(c.compression_override);
        const auto et = override_container(c.expansion_override);
        for (const Signal& s : c.signals.empty() ? default_signals() : c.signals) {
            const auto signal = make_signal(c, s);
            SignalFit sf{s.label, {}};
            DataContainer targets;
            k.report_Kelvra_targets(
                &targets, signal.get(), static_cast<Verification_Format>(c.format),
                static_cast<Hearing_Aid_Style>(c.style), static_cast<Program_Type>(c.program),
                static_cast<Client_Type>(c.client_type), c.binaural ? BINAURAL : MONAURAL,
                static_cast<Circuit_Type>(c.circuit), channels.get(), vent.get(), ct.get(),
                et.get());
            sf.quantities.push_back(read("targets", targets));
            result_reports(k, reports, sf);
            fit.signals.push_back(std::move(sf));
        }
    } catch (const Exception::io& e) {
        throw InputError("", std::string("the library rejected the client: ") + e.what());
    }
    return fit;
}

}  // namespace kelvra_client
