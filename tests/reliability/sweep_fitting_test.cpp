// The sweep over the fitting class: construction, the data path, the
// assessment inputs, the targets call in every format, style, signal type
// and option, and every report.
#include <tarvik/tarvik.h>

#include "clients.h"
#include "support/data_file.h"
#include "sweep_fixture.h"

namespace kelvra_reliability {
namespace {

using Tarvik::Channel_Array;
using Tarvik::DataContainer;
using Tarvik::Input_Signal;
using Tarvik::Kelvra;
using Tarvik::Venting_Correction;

// One client's fitting: the object and every caller-owned argument.
struct Fitting {
    // The client is built for the given transducer number and the speech signal for the given age,
    // so both must be chosen here; changing the age member later does not rebuild the signal. The
    // fitting object itself is left null, which lets the constructor case create it as the
    // operation under test.
    explicit Fitting(unsigned short age = 600, int transducer = 0)
        : age(age), client(transducer), speech(age, Tarvik::Conversation, Tarvik::SPEECH) {
        // The call holds the address of a member of this same object. A Fitting therefore has to
        // stay where it was built: moving one would leave the call pointing into the old object,
        // which is why the cases pass it around by pointer.
        call.signal = &speech;
    }
    unsigned short age;
    // Null until a setup or an operation creates it. observe() tests for that, but prescribe() and
    // the setups that define an assessment dereference it, so it must be set before they run.
    std::unique_ptr<Kelvra> k;
    Client client;
    Input_Signal speech;
    std::unique_ptr<Input_Signal> other_signal;
    // The optional arguments are owned here while the call keeps only raw pointers to them. A
    // setup that creates one must also store its address in the call, otherwise the call keeps
    // what it had before and the case tests nothing new.
    std::unique_ptr<Channel_Array> channels;
    std::unique_ptr<Venting_Correction> vent;
    std::unique_ptr<DataContainer> ct, et, transform;
    Targets_Call call;
    DataContainer targets;
    // Nine containers because report_hearing_aid_data fills nine at once. The smaller reports use
    // the first one to four of them.
    DataContainer outs[9];

    void prescribe() { call.run(*k, &targets); }
};

// Everything observable: the outputs, every report, and the caller's
// arguments (which must come back untouched).
Snapshot observe(Fitting& f, bool result_only) {
    // The outputs come first, then the reports, then the arguments. The optional arguments add an
    // entry only when the case made them, so the set of labels depends on the case, while the four
    // fixed arguments are always present.
    Snapshot s{snap("targets", f.targets)};
    // After a constructor that threw there is no object to ask, and the snapshot then simply has
    // no report entries.
    if (f.k) {
        Snapshot reports = fitting_reports(*f.k, result_only);
        s.insert(s.end(), reports.begin(), reports.end());
    }
    s.push_back(snap("client/thresholds", f.client.thresholds));
    s.push_back(snap("client/second", f.client.second));
    s.push_back(snap("client/third", f.client.third));
    s.push_back(snap("speech", f.speech));
    if (f.other_signal) s.push_back(snap("signal", *f.other_signal));
    if (f.vent) s.push_back(snap("vent", *f.vent));
    if (f.ct) s.push_back(snap("ct", *f.ct));
    if (f.et) s.push_back(snap("et", *f.et));
    if (f.transform) s.push_back(snap("transform", *f.transform));
    // Only the number of channels is recorded here, so a change of a single cutoff in the caller's
    // array would not show in this entry.
    if (f.channels) s.push_back(snap_value("channels", f.channels->size()));
    return s;
}

// A case's observer is called with the state alone, so these wrappers fix the second argument of
// observe().
Snapshot observe_fitting(Fitting& f) { return observe(f, false); }

// The targets call changes only what the result and the signal give.
Snapshot observe_prescription(Fitting& f) { return observe(f, true); }

// Used for the report cases, whose results go to the caller's containers and not into the object.
// The targets are included as well, so that a report which disturbed an earlier result would be
// seen. All nine containers are recorded, even those the report does not fill: they must stay as
// they were.
Snapshot observe_outputs(Fitting& f) {
    Snapshot s{snap("targets", f.targets)};
    for (int i = 0; i < 9; ++i) s.push_back(snap("out/" + std::to_string(i), f.outs[i]));
    return s;
}

// A fitting made cleanly up to the step under test.
using Setup = std::function<void(Fitting&)>;

// The last argument only picks the observer: true records the object's reports and the arguments,
// false records the containers in outs. It does not set Sweep_Case::whole, which stays false
// unless the caller sets it on the returned case. A case that writes its answer to outs needs
// false here for that answer to be compared.
Sweep_Case fitting_case(const std::string& name, Setup setup, std::function<void(Fitting&)> op,
                        bool whole = true) {
    return sweep_case<Fitting>(
        name,
        [setup] {
            // The state stays in a unique_ptr until the setup has finished, so a setup that throws
            // does not leak it. Ownership then goes to the shared_ptr that sweep_case builds
            // around the returned pointer.
            auto f = std::make_unique<Fitting>();
            f->k = std::make_unique<Kelvra>(f->age);
            setup(*f);
            return f.release();
        },
        op, whole ? observe_fitting : observe_outputs);
}

void assessed(Fitting& f) { f.client.define(*f.k); }

// Builds the state the reports read: four channels, a style and a format are put into the call
// first, then the assessment is defined, and only then are targets computed. The order matters
// because prescribe() uses the call as it stands at that moment.
void prescribed(Fitting& f) {
    f.channels = std::make_unique<Channel_Array>(4);
    f.call.channels = f.channels.get();
    f.call.style = Tarvik::STYLE_ITE;
    f.call.format = Tarvik::FORMAT_COUPLER_GAIN;
    f.client.define(*f.k);
    f.prescribe();
}

TEST_F(Sweep, FittingObjectAndDataPath) {
    std::vector<Sweep_Case> cases;
    // Repeating the operation would only build a second object, so the follow-up uses the new one
    // instead: it defines an assessment on it and computes targets.
    cases.push_back(with_follow<Fitting>(
        sweep_case<Fitting>(
            "Kelvra(age)", [] { return new Fitting(); },
            [](Fitting& f) { f.k = std::make_unique<Kelvra>(f.age); }, observe_fitting),
        [](Fitting& f) {
            f.client.define(*f.k);
            f.prescribe();
        }));
    // The state is built for age 600 and already assessed, so changing to 24 has to act on an
    // object that holds data derived for the old age.
    cases.push_back(
        fitting_case("Kelvra::set_age", assessed, [](Fitting& f) { f.k->set_age(24); }));
    cases.push_back(fitting_case("Kelvra::get_tarvik_version", assessed, [](Fitting& f) {
        f.outs[0].clear();
        f.outs[0].insert(1, Kelvra::get_tarvik_version());
    }));
    // set_tarvik_path: a shortage while the shipped file loads keeps the
    // store that was current (a one-table file), and the next call loads it.
    static kelvra_test::TempDataFolder sentinel({{"RELIABILITY_SENTINEL", {{1000, 1.0}}}});
    cases.push_back(with_follow<Fitting>(
        sweep_case<Fitting>(
            "Kelvra::set_tarvik_path",
            [] {
                auto f = std::make_unique<Fitting>();
                f->k = std::make_unique<Kelvra>(f->age);
                // The current store is shared by the whole process, and an earlier run may have
                // loaded the shipped file. Each state therefore makes the one-table file current
                // again, so that every run starts from the same store.
                EXPECT_TRUE(Kelvra::set_tarvik_path(sentinel.path().c_str()));
                return f.release();
            },
            [](Fitting& f) {
                // The path is set before the container is cleared, so an exception from that call
                // leaves outs[0] as it was. The answer is kept as a level at frequency 1: 1.0 for
                // loaded, 0.0 for refused, which turns the return value into an output that can be
                // compared.
                const bool loaded = Kelvra::set_tarvik_path(KELVRA_BINARY_DIR "/share/kelvra");
                f.outs[0].clear();
                f.outs[0].insert(1, loaded ? 1.0 : 0.0);
            },
            [](Fitting& f) {
                // Which store is current, and a fitting on it.
                Snapshot s{snap("loaded", f.outs[0])};
                // The store cannot be read directly here, so a second fitting is assessed and
                // prescribed on it and all its reports are added. With the one-table file current
                // the probe gives other values than with the shipped data, which tells the two
                // stores apart.
                Fitting probe;
                probe.k = std::make_unique<Kelvra>(probe.age);
                prescribed(probe);
                Snapshot fit = observe_fitting(probe);
                s.insert(s.end(), fit.begin(), fit.end());
                return s;
            }),
        [](Fitting& f) {
            // The bool converts to 1.0 or 0.0, the same encoding the operation uses, so a
            // successful second call gives the same entry as the reference.
            f.outs[0].clear();
            f.outs[0].insert(1, Kelvra::set_tarvik_path(KELVRA_BINARY_DIR "/share/kelvra"));
        }));
    sweep(cases);
    // The suite loads the shipped data only once, before its first test, and the states above
    // replaced it with the one-table file. Later tests in the suite depend on it, so it is loaded
    // again here.
    ASSERT_TRUE(kelvra_test::load_shipped_data());
}

TEST_F(Sweep, AssessmentInputs) {
    std::vector<Sweep_Case> cases;
    for (unsigned short age : {24, 600}) {
        for (int t = 0; t <= 8; ++t) {
            const std::string name =
                "Kelvra::define_assessment(" + std::to_string(t) + ")/" + std::to_string(age);
            // fitting_case always builds a state for age 600 and transducer 0, so these cases use
            // sweep_case directly to choose both. The two ages and nine transducers give 18 cases.
            cases.push_back(sweep_case<Fitting>(
                name,
                [age, t] {
                    auto f = std::make_unique<Fitting>(age, t);
                    f->k = std::make_unique<Kelvra>(age);
                    Client(0).define(*f->k);  // an assessment to replace
                    return f.release();
                },
                [](Fitting& f) { f.client.define(*f.k); }, observe_fitting));
            // An assessment is one record made of several parts, so its reports must be all new or
            // all old. A threshold from the new client beside a transform from the replaced one
            // would pass entry by entry, and this flag is what makes it a fault.
            cases.back().whole = true;
        }
    }
    // The value 9 is one past the range the loop above covers. The case does not say what should
    // happen: the clean run sets the outcome, and a failed run may throw nothing else.
    cases.push_back(fitting_case("Kelvra::define_assessment(9)", assessed, [](Fitting& f) {
        f.k->define_assessment(static_cast<Tarvik::Transducer_Type>(9), &f.client.thresholds);
    }));
    cases.push_back(fitting_case("Kelvra::define_assessment(unit 6)", assessed, [](Fitting& f) {
        // The unit is changed inside the operation, and setting it again in the next call has no
        // further effect, so repeating the operation gives the same input.
        f.client.second.set_unit(static_cast<DataContainer::Units>(6));
        f.client.define(*f.k);
    }));
    cases.push_back(fitting_case(
        "Kelvra::define_assessment(no thresholds)", assessed,
        [](Fitting& f) { f.k->define_assessment(Tarvik::TRANSDUCER_HEADPHONE, nullptr); }));
    for (int type = 0; type <= 4; ++type) {
        for (int procedure : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
            // Type 4 is run with procedure 0 alone, while types 0 to 3 take all nine, which makes
            // 4 * 9 + 1 = 37 cases.
            if (type == 4 && procedure != 0) continue;
            cases.push_back(fitting_case(
                "Kelvra::define_transform(" + std::to_string(type) + ", " +
                    std::to_string(procedure) + ")",
                [type](Fitting& f) {
                    // The measured values are made in the setup, so the failures fall on
                    // define_transform alone. The container stays in the state and is part of the
                    // snapshot, which shows whether the call left the caller's values untouched.
                    f.client.define(*f.k);
                    f.transform = std::make_unique<DataContainer>(measured_transform(type));
                },
                [type, procedure](Fitting& f) {
                    f.k->define_transform(
                        static_cast<Tarvik::Acoustic_Transform_Type>(type), f.transform.get(),
                        static_cast<Tarvik::Acoustic_Transform_Procedures>(procedure));
                }));
        }
    }
    sweep(cases);
}

// A targets call after a clean assessment; `options` sets the call up.
Sweep_Case targets_case(const std::string& name, Setup options, unsigned short age = 600,
                        int transducer = 0) {
    Sweep_Case c = sweep_case<Fitting>(
        "Kelvra::report_Kelvra_targets " + name,
        [options, age, transducer] {
            auto f = std::make_unique<Fitting>(age, transducer);
            f->k = std::make_unique<Kelvra>(age);
            f->client.define(*f->k);
            // The options run after the assessment is defined, so they may act on the fitting
            // object as well as on the call, as the measured transforms case does.
            options(*f);
            return f.release();
        },
        [](Fitting& f) { f.prescribe(); }, observe_prescription);
    return c;
}

TEST_F(Sweep, Targets) {
    std::vector<Sweep_Case> cases;
    for (int format = 0; format <= 5; ++format) {
        cases.push_back(targets_case("format " + std::to_string(format),
                                     [format](Fitting& f) { f.call.format = format; }));
    }
    for (int style = 1; style <= 8; ++style) {
        cases.push_back(targets_case("style " + std::to_string(style), [style](Fitting& f) {
            f.call.format = Tarvik::FORMAT_COUPLER_SPL;
            f.call.style = style;
        }));
    }
    struct Signal_Case {
        const char* name;
        // A function and not a ready signal, because each run needs a fresh one. The caller takes
        // ownership of the returned pointer.
        std::function<Input_Signal*()> make;
    };
    const Tarvik::element bands[] = {{500, 55}, {1000, 50}, {2000, 45}, {4000, 40}};
    const std::vector<Signal_Case> signals = {
        {"pure tone", [] { return new Input_Signal(600, 70.0, Tarvik::PURETONE); }},
        {"composite", [] { return new Input_Signal(600, 65.0, Tarvik::COMPOSITE); }},
        {"loud speech", [] { return new Input_Signal(600, Tarvik::Loud, Tarvik::SPEECH); }},
        {"speech bands", [bands] { return new Input_Signal(bands, 4, Tarvik::SPEECH); }},
        {"empty signal", [] { return new Input_Signal(Tarvik::SPEECH); }},
    };
    for (const Signal_Case& s : signals) {
        for (int format : {0, 2, 4}) {
            cases.push_back(targets_case(std::string(s.name) + " format " + std::to_string(format),
                                         [s, format](Fitting& f) {
                                             // The new signal is owned by the state first and then
                                             // replaces the built-in speech in the call. The
                                             // speech member is still observed, although the call
                                             // no longer uses it.
                                             f.other_signal.reset(s.make());
                                             f.call.signal = f.other_signal.get();
                                             f.call.format = format;
                                         }));
        }
    }
    // The constructor of the state has already pointed the call at the speech signal, so the null
    // must be set afterwards, in the options.
    cases.push_back(targets_case("no signal", [](Fitting& f) { f.call.signal = nullptr; }));
    cases.push_back(targets_case(
        "child", [](Fitting& f) { f.call.client = 0; }, 24));
    for (int t : {2, 5, 8}) {
        cases.push_back(targets_case(
            "transducer " + std::to_string(t), [](Fitting& f) { f.call.format = 3; }, 600, t));
    }
    cases.push_back(targets_case("measured transforms", [](Fitting& f) {
        for (int type = 0; type < 4; ++type) {
            DataContainer values = measured_transform(type);
            // The procedure is left to its default here; the cases of AssessmentInputs pass each
            // one explicitly.
            f.k->define_transform(static_cast<Tarvik::Acoustic_Transform_Type>(type), &values);
        }
        f.call.format = 4;
    }));
    cases.push_back(targets_case("options", [](Fitting& f) {
        f.call.program = 1;
        f.call.client = 0;
        f.call.binaural = 0;
        f.call.circuit = 0;
    }));
    for (int channels : {1, 4, 17}) {
        cases.push_back(
            targets_case("channels " + std::to_string(channels), [channels](Fitting& f) {
                f.channels = std::make_unique<Channel_Array>(channels);
                f.call.channels = f.channels.get();
            }));
    }
    // The closures below copy this array, and the count 5 given to the vent has to follow its
    // length.
    const Tarvik::element custom[] = {{250, -8}, {500, -5}, {750, -2}, {1000, -1}, {2000, 0}};
    for (int size = 0; size <= 6; ++size) {
        cases.push_back(targets_case("vent " + std::to_string(size), [size, custom](Fitting& f) {
            f.vent = std::make_unique<Venting_Correction>(
                custom, 5, static_cast<Venting_Correction::STD_Venting_Size>(size));
            f.call.venting = f.vent.get();
            f.call.format = 4;
        }));
    }
    const Tarvik::element ct_levels[] = {{500, 45}, {2000, 50}};
    cases.push_back(targets_case("override levels", [ct_levels](Fitting& f) {
        f.ct = std::make_unique<DataContainer>(ct_levels, 2, DataContainer::reSPL);
        f.et = std::make_unique<DataContainer>(ct_levels, 2, DataContainer::reSPL);
        f.call.ct = f.ct.get();
        f.call.et = f.et.get();
    }));
    // The counterpart of the case above: one override has an overall level of 70 and no levels by
    // frequency, the other is made from a unit alone.
    cases.push_back(targets_case("override overall", [](Fitting& f) {
        f.ct = std::make_unique<DataContainer>(70.0, DataContainer::reSPL);
        f.et = std::make_unique<DataContainer>(DataContainer::reSPL);
        f.call.ct = f.ct.get();
        f.call.et = f.et.get();
    }));
    for (int bad : {0, 1, 2}) {  // circuit, client, program out of range
        // The nested conditional selects one field to assign. For bad = 1 the client option
        // becomes 2, while the circuit and the program keep their defaults, so each case has a
        // single invalid option.
        cases.push_back(targets_case("invalid option " + std::to_string(bad), [bad](Fitting& f) {
            (bad == 0 ? f.call.circuit : bad == 1 ? f.call.client : f.call.program) = 2;
        }));
    }
    sweep(cases);
}

TEST_F(Sweep, Reports) {
    using K = Kelvra;
    std::vector<Sweep_Case> cases;
    using One = void (K::*)(DataContainer*) const;
    // The reports are grouped by parameter list, because a pointer to member can only hold
    // functions of one signature. A report with a new signature needs its own alias and loop.
    const std::vector<std::pair<const char*, One>> ones = {
        {"2cc_threshold", &K::report_2cc_threshold},
        {"2cc_ucl", &K::report_2cc_ucl},
        {"adult_equivalent_hl", &K::report_adult_equivalent_hl},
        {"assessment_transform", &K::report_assessment_transform},
        {"bolt", &K::report_bolt},
        {"compression_ratio", &K::report_compression_ratio},
        {"compression_threshold_output", &K::report_compression_threshold_output},
        {"expansion_threshold_output", &K::report_expansion_threshold_output},
        {"raw_compression_ratio", &K::report_raw_compression_ratio},
        {"recd", &K::report_recd},
        {"ucl", &K::report_ucl}};
    for (const auto& r : ones) {
        // The member pointer is copied so that the closure does not refer to the table entry. It
        // is called through k.get() because unique_ptr has no ->* operator.
        const One report = r.second;
        cases.push_back(fitting_case(
            std::string("Kelvra::report_") + r.first, prescribed,
            [report](Fitting& f) { (f.k.get()->*report)(&f.outs[0]); }, false));
    }
    using Channelled = void (K::*)(DataContainer*, bool) const;
    const std::vector<std::pair<const char*, Channelled>> channelled = {
        {"compression_threshold", &K::report_compression_threshold},
        {"expansion_threshold", &K::report_expansion_threshold},
        {"input_bolt", &K::report_input_bolt}};
    for (const auto& r : channelled) {
        for (bool per_channel : {false, true}) {
            const Channelled report = r.second;
            cases.push_back(fitting_case(
                std::string("Kelvra::report_") + r.first + (per_channel ? " per channel" : ""),
                prescribed,
                [report, per_channel](Fitting& f) {
                    (f.k.get()->*report)(&f.outs[0], per_channel);
                },
                false));
        }
    }
    using Two = void (K::*)(DataContainer*, DataContainer*) const;
    const std::vector<std::pair<const char*, Two>> twos = {
        {"assessment_data", &K::report_assessment_data},
        {"input_signal", &K::report_input_signal},
        {"normal_hearing", &K::report_normal_hearing},
        {"tereo", &K::report_tereo}};
    for (const auto& r : twos) {
        const Two report = r.second;
        cases.push_back(fitting_case(
            std::string("Kelvra::report_") + r.first, prescribed,
            [report](Fitting& f) { (f.k.get()->*report)(&f.outs[0], &f.outs[1]); }, false));
    }
    cases.push_back(fitting_case(
        "Kelvra::report_hearing_aid_data", prescribed,
        [](Fitting& f) {
            // The nine pointers are distinct, so an output left behind by a partly finished report
            // can be told from the others by its label, out/0 to out/8.
            DataContainer* o = f.outs;
            f.k->report_hearing_aid_data(&o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6], &o[7],
                                         &o[8]);
        },
        false));
    for (int style = 0; style <= 8; ++style) {
        cases.push_back(fitting_case(
            "Kelvra::report_mic_location_effect " + std::to_string(style), prescribed,
            [style](Fitting& f) {
                f.k->report_mic_location_effect(&f.outs[0],
                                                static_cast<Tarvik::Hearing_Aid_Style>(style));
            },
            false));
    }
    for (int type = 0; type <= 4; ++type) {
        for (int procedure = 0; procedure <= 8; ++procedure) {
            cases.push_back(fitting_case(
                "Kelvra::report_predicted_transform " + std::to_string(type) + "/" +
                    std::to_string(procedure),
                prescribed,
                [type, procedure](Fitting& f) {
                    f.k->report_predicted_transform(
                        &f.outs[0], static_cast<Tarvik::Acoustic_Transform_Type>(type),
                        static_cast<Tarvik::Acoustic_Transform_Procedures>(procedure));
                },
                false));
        }
    }
    // Every report of a fresh object and of one without a result.
    cases.push_back(fitting_case(
        "every report, fresh object", [](Fitting&) {},
        [](Fitting& f) { (void)fitting_reports(*f.k); }));
    // The snapshot made inside the operation is dropped. Its purpose is to let the allocations of
    // the reports fail; the observer then asks for the reports again and shows whether the object
    // still answers as it should.
    cases.push_back(fitting_case("every report, assessment only", assessed,
                                 [](Fitting& f) { (void)fitting_reports(*f.k); }));
    sweep(cases);
}

// The assessment reports of each transducer family, which build the
// transform they convert with (an average REDD, a predicted REUG, an ABR
// RECD) during the report itself, before and after a measured transform.
TEST_F(Sweep, AssessmentReports) {
    std::vector<Sweep_Case> cases;
    auto assessment_reports = [](Fitting& f) {
        f.k->report_assessment_data(&f.outs[0], &f.outs[1]);
        f.k->report_ucl(&f.outs[2]);
        f.k->report_assessment_transform(&f.outs[3]);
    };
    for (int t : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
        const std::string n = "transducer " + std::to_string(t);
        auto own = [t](Fitting& f) {
            // The setup of fitting_case starts with transducer 0, so the client is replaced before
            // the assessment is defined from it.
            f.client = Client(t);
            f.client.define(*f.k);
        };
        cases.push_back(fitting_case("assessment reports, " + n, own, assessment_reports, false));
        // The type that converts this transducer's levels, measured after a
        // first report attached the predicted one: a transform that cannot
        // be attached must not leave the earlier one converting.
        const int type = t == 4             ? Tarvik::TRANSFORM_REDD
                         : t >= 5 && t <= 7 ? Tarvik::TRANSFORM_REUG
                                            : Tarvik::TRANSFORM_RECD;
        // Transducers 1 and 3 use procedure 3, 6 uses 6, 7 uses 7, and the remaining ones use 0.
        // For t = 6 the pair is therefore TRANSFORM_REUG with procedure 6, and for t = 4 it is
        // TRANSFORM_REDD with procedure 0.
        const int procedure = t == 1 || t == 3 ? 3 : t == 6 ? 6 : t == 7 ? 7 : 0;
        cases.push_back(fitting_case(
            "assessment reports after define_transform, " + n,
            [own, type, procedure](Fitting& f) {
                own(f);
                // The first reports go to local containers so that outs is still empty when the
                // operation starts. Written to outs, their levels would count as the state before
                // the call, and a stale value left by a failed report would be accepted.
                DataContainer scratch[4];
                f.k->report_assessment_data(&scratch[0], &scratch[1]);
                f.k->report_ucl(&scratch[2]);
                f.k->report_assessment_transform(&scratch[3]);
                f.transform = std::make_unique<DataContainer>(measured_transform(type));
                f.k->define_transform(
                    static_cast<Tarvik::Acoustic_Transform_Type>(type), f.transform.get(),
                    static_cast<Tarvik::Acoustic_Transform_Procedures>(procedure));
            },
            assessment_reports, false));
        // Here no report has run before the measured transform is defined. The values are also
        // built inside the operation, so any allocation made for them is among those that fail.
        cases.push_back(fitting_case("define_transform, " + n, own, [type, procedure](Fitting& f) {
            f.transform = std::make_unique<DataContainer>(measured_transform(type));
            f.k->define_transform(static_cast<Tarvik::Acoustic_Transform_Type>(type),
                                  f.transform.get(),
                                  static_cast<Tarvik::Acoustic_Transform_Procedures>(procedure));
        }));
    }
    // Evoked-response thresholds with no measured correction take it from
    // the table when the assessment is built.
    for (int t : {2, 3}) {
        cases.push_back(fitting_case(
            "define_assessment(" + std::to_string(t) + ") with the table correction",
            [t](Fitting& f) {
                // Defines an assessment from client 0 and then only swaps the client, so the old
                // assessment is still in the object when the operation replaces it.
                assessed(f);
                f.client = Client(t);
            },
            [t](Fitting& f) {
                // Only the thresholds are passed, without the client's other containers, so no
                // measured correction reaches the call.
                f.k->define_assessment(static_cast<Tarvik::Transducer_Type>(t),
                                       &f.client.thresholds);
            }));
        cases.back().whole = true;
    }
    sweep(cases);
}

}  // namespace
}  // namespace kelvra_reliability
