// The sweep over the public level containers, input signals, vents and
// channel arrays: every constructor and method.
#include <tarvik/tarvik.h>

#include <cmath>
#include <limits>

#include "runtime/memory.h"
#include "sweep_fixture.h"

namespace kelvra_reliability {
namespace {

using Tarvik::Channel_Array;
using Tarvik::Container;
using Tarvik::DataContainer;
using Tarvik::element;
using Tarvik::Input_Signal;
using Tarvik::Venting_Correction;

// The function-local static lives until the program ends, so pointers from data() stay valid in
// every closure. Callers pass the length as a literal 5, which must change together with this
// list; the same holds for the 30 of many() and the 7 of odd().
const std::vector<element>& few() {
    static const std::vector<element> e = {
        {250, 30}, {500, 35}, {1000, 40}, {2000, 45}, {4000, 50}};
    return e;
}

// More frequencies than a new list holds, so storing them grows it.
const std::vector<element>& many() {
    // Gives 100 to 3000 in steps of 100, with levels 1.5 to 30.5. The cases rely on this range: 50
    // lies below it, and 5000 and 9000 lie above it, so inserting one of them adds an entry and
    // does not replace one.
    static const std::vector<element> e = [] {
        std::vector<element> v;
        for (int i = 1; i <= 30; ++i) v.push_back({static_cast<unsigned short>(100 * i), i + 0.5});
        return v;
    }();
    return e;
}

// Removals, repeats and non-finite levels mixed in.
const std::vector<element>& odd() {
    // 1000 is given a level and then the no-level marker, and 500 is given NaN and then 20, so the
    // result depends on the elements being taken in order. 0 and 65535 are the ends of a 16-bit
    // unsigned short.
    static const std::vector<element> e = {{1000, 50},
                                           {1000, Tarvik::CONTAINER_NO_LEVEL},
                                           {500, std::numeric_limits<double>::quiet_NaN()},
                                           {2000, std::numeric_limits<double>::infinity()},
                                           {0, -999.989990234375},
                                           {65535, 1e300},
                                           {500, 20}};
    return e;
}

// The objects are held by base pointer, so one set of method cases serves every container type.
// add_object finds the real type again with dynamic_cast, and the cases for a derived operator
// cast explicitly.
struct Objects {
    std::unique_ptr<Container> obj;      // the object under test
    std::unique_ptr<Container> source;   // the caller's argument
    std::unique_ptr<Container> made;     // what copy() returned
    std::unique_ptr<DataContainer> out;  // an output container
    Snapshot results;                    // answers of queries
};

void add_object(Snapshot* s, const std::string& label, const Container* c) {
    // An absent object gets an entry of its own, so a constructor that threw is recorded as such
    // and not just as missing labels.
    if (c == nullptr) {
        s->push_back(snap_value(label + "/none", 0));
        return;
    }
    s->push_back(snap_value(label + "/well_formed", well_formed(*c) ? 1 : 0));
    // Overloads of snap are chosen by static type, so without this cast a DataContainer would be
    // recorded as a plain Container.
    const auto* data = dynamic_cast<const DataContainer*>(c);
    s->push_back(data != nullptr ? snap(label, *data) : snap(label, *c));
    if (const auto* signal = dynamic_cast<const Input_Signal*>(c)) {
        // The signal is also asked for its two derived records, each written to a new local
        // container, so that the state itself is not changed by being observed.
        DataContainer real_ear, sound_field;
        signal->real_ear_level(&real_ear);
        signal->soundfield_level(&sound_field);
        s->push_back(snap(label + "/real_ear", real_ear));
        s->push_back(snap(label + "/sound_field", sound_field));
        s->push_back(snap_value(label + "/type", signal->get_type()));
        // The record follows the container's own levels.
        Snap own = snap("", *static_cast<const Container*>(signal));
        Snap record = snap("", sound_field);
        // Only the elements are compared; label, overall level and unit are set to the same values
        // on both sides. The entry is 1 when they agree, so a signal whose levels changed without
        // its record, or the reverse, gives 0 even if each part looks valid alone.
        s->push_back(snap_value(
            label + "/levels_agree",
            same({Snap{"", 0, 0, own.elements}}, {Snap{"", 0, 0, record.elements}}) ? 1 : 0));
    }
    if (const auto* vent = dynamic_cast<const Venting_Correction*>(c)) {
        s->push_back(snap_value(label + "/vent_size", vent->get_vent_size()));
    }
}

Snapshot observe(Objects& o) {
    Snapshot s;
    add_object(&s, "object", o.obj.get());
    add_object(&s, "source", o.source.get());
    add_object(&s, "made", o.made.get());
    add_object(&s, "out", o.out.get());
    s.insert(s.end(), o.results.begin(), o.results.end());
    return s;
}

// The use of a constructed object: refill it through its own interface.
void refill(Objects& o) {
    // Clearing first makes the end state independent of the elements the constructor was given.
    // The 30 frequencies and 5000 are then added, more than a new list holds, so the object also
    // has to grow after its construction.
    o.obj->clear();
    for (const element& e : many()) o.obj->insert(e);
    o.obj->insert(5000, 1.0);
}

using Factory = std::function<Container*()>;

// The functions that let the same cases run on different types. The copy function takes a base
// reference and casts it down, so it must be given an object of its own family.
struct Family {
    std::string name;
    Factory empty;                                        // default-constructed
    std::function<Container*(const element*, int)> from;  // from elements
    std::function<Container*(const Container&)> copy_of;  // copy constructor
};

// Constructor cases: each constructor under failure, then refilled.
// `make_object` may read the argument made beforehand (`source`).
Sweep_Case constructed(const std::string& name,
                       std::function<Container*(const Objects&)> make_object,
                       Factory make_source = nullptr) {
    // The setup leaves the object null and makes only the source, when there is one. In the
    // operation the constructor runs before reset() is entered, so if it throws, the pointer keeps
    // its former value and the snapshot shows no object.
    return with_follow<Objects>(sweep_case<Objects>(
                                    name,
                                    [make_source] {
                                        auto o = std::make_unique<Objects>();
                                        if (make_source) o->source.reset(make_source());
                                        return o.release();
                                    },
                                    [make_object](Objects& o) { o.obj.reset(make_object(o)); },
                                    [](Objects& o) { return observe(o); }),
                                [](Objects& o) { refill(o); });
}

// Method cases: the object and an argument, made cleanly, then the method.
Sweep_Case method(const std::string& name, Factory make_object, Factory make_source,
                  std::function<void(Objects&)> op) {
    // In contrast to constructed(), the object exists before the operation, and no follow-up is
    // named, so the next call is the same method again. An empty source factory leaves the source
    // null.
    return sweep_case<Objects>(
        name,
        [make_object, make_source] {
            auto o = std::make_unique<Objects>();
            o->obj.reset(make_object());
            if (make_source) o->source.reset(make_source());
            return o.release();
        },
        op, [](Objects& o) { return observe(o); });
}

// The methods every container type shares, on a container of `family`.
void container_methods(const Family& f, std::vector<Sweep_Case>* cases) {
    // The closures copy the family. The callers pass a temporary that is gone before sweep() runs
    // the cases, so capturing it by reference would leave them with a dangling reference.
    const Factory filled = [f] { return f.from(few().data(), 5); };
    // A new list holds 21 elements, so the next new frequency is the 22nd and forces it to grow.
    // With fewer elements here the growing cases would no longer reach that allocation.
    const Factory full = [f] { return f.from(many().data(), 21); };  // at capacity
    const Factory big = [f] { return f.from(many().data(), 30); };
    // An empty function, which method() reads as no source argument.
    const Factory none;
    auto add = [&](const std::string& what, Factory obj, Factory src,
                   std::function<void(Objects&)> op) {
        cases->push_back(method(f.name + "::" + what, obj, src, op));
    };
    cases->push_back(constructed(f.name + "()", [f](const Objects&) { return f.empty(); }));
    cases->push_back(constructed(f.name + "(elements)",
                                 [f](const Objects&) { return f.from(many().data(), 30); }));
    cases->push_back(constructed(f.name + "(odd elements)",
                                 [f](const Objects&) { return f.from(odd().data(), 7); }));
    // The source comes from the same family, as its copy function requires, and with 30 elements
    // the copy needs a grown list.
    cases->push_back(constructed(
        f.name + "(copy)", [f](const Objects& o) { return f.copy_of(*o.source); }, big));
    add(
        "operator=(Container)", filled, [] { return new Container(many().data(), 30); },
        [](Objects& o) { *o.obj = *o.source; });
    // Both sides are Container references, as in the case above, so this goes through the base
    // operator even though the objects are of the same derived type. The operators of the derived
    // classes have cases of their own in the tests below.
    add("operator=(own kind)", filled, big, [](Objects& o) { *o.obj = *o.source; });
    // The source has an overall level and no elements, so all 30 levels of the target have to go.
    add(
        "operator=(empty)", big, [] { return new DataContainer(40.0, DataContainer::HL); },
        [](Objects& o) { *o.obj = *o.source; });
    add("operator= self", big, none, [](Objects& o) { *o.obj = *o.obj; });
    add("insert growing", full, none, [](Objects& o) { o.obj->insert(9000, 1.0); });
    // 50 lies below the lowest frequency and 9000 above the highest, 2100, so the two growing
    // cases add at opposite ends of the range.
    add("insert(element) growing", full, none, [](Objects& o) {
        o.obj->insert(element{50, -3.0});
    });
    // 1000 is already present with level 40, so the number of elements should not change, unlike
    // in the growing cases.
    add("insert replacing", filled, none, [](Objects& o) { o.obj->insert(1000, 41.0); });
    add("insert no level", filled, none,
        [](Objects& o) { o.obj->insert(1000, Tarvik::CONTAINER_NO_LEVEL); });
    add("insert NaN", filled, none,
        [](Objects& o) { o.obj->insert(3000, std::numeric_limits<double>::quiet_NaN()); });
    add("erase", filled, none, [](Objects& o) { o.obj->erase(500); });
    // The container is made from the first element alone, 250, so erasing it takes away its only
    // entry.
    add(
        "erase last", [f] { return f.from(few().data(), 1); }, none,
        [](Objects& o) { o.obj->erase(250); });
    add("clear", big, none, [](Objects& o) { o.obj->clear(); });
    // The caller owns what copy() returns. The object stays in place beside it, so the snapshot
    // shows both.
    add("copy()", big, none, [](Objects& o) { o.made.reset(o.obj->copy()); });
    add("queries", filled, none, [](Objects& o) {
        element lower{}, upper{};
        o.obj->get_surrounding_elements(1000, lower, upper);
        // The whole list is built before it is assigned, so a query that throws leaves the results
        // as they were. 1000 is one of the elements and 750 falls between two of them. The object
        // pointer is recorded only as present or not, since its address differs between runs.
        o.results = {
            snap_value("level", o.obj->level(1000)),
            snap_value("missing", o.obj->level(750)),
            snap_value("has", o.obj->has_level(500)),
            snap_value("overall", o.obj->overall_level()),
            snap_value("size", o.obj->size()),
            snap_value("empty", o.obj->empty()),
            snap_value("lower", lower.frequency),
            snap_value("upper", upper.level),
            snap_value("object", o.obj->get_object() != nullptr),
            snap_value("interpolate", Container::interpolate(1000, {500, 20}, {2000, 40}))};
    });
    // The container is made from five elements, so counting from zero index 5 is the first one
    // past the end. The returned value is ignored; what counts is that a failed run throws nothing
    // the clean run did not.
    add("operator[] outside", filled, none, [](Objects& o) { (void)(*o.obj)[5]; });
}

Family container_family() {
    return {"Container", [] { return new Container(); },
            [](const element* e, int n) { return new Container(e, n); },
            [](const Container& c) { return new Container(c); }};
}

Family data_container_family() {
    return {"DataContainer", [] { return new DataContainer(DataContainer::HL); },
            [](const element* e, int n) { return new DataContainer(e, n, DataContainer::SF); },
            [](const Container& c) {
                // The cast throws std::bad_cast for another type. That does not occur in
                // container_methods, which makes the source with the from function of the same
                // family.
                return new DataContainer(dynamic_cast<const DataContainer&>(c));
            }};
}

Family signal_family(Tarvik::Verification_Signal type) {
    return {
        "Input_Signal/" + std::to_string(type), [type] { return new Input_Signal(type); },
        [type](const element* e, int n) { return new Input_Signal(e, n, type); },
        [](const Container& c) { return new Input_Signal(dynamic_cast<const Input_Signal&>(c)); }};
}

Family vent_family(Venting_Correction::STD_Venting_Size size) {
    // The default constructor takes no size, so the size only affects objects made from elements.
    // It is also part of the name, which keeps the cases of different sizes apart and lets the
    // Vents test find them.
    return {"Venting_Correction/" + std::to_string(size), [] { return new Venting_Correction(); },
            [size](const element* e, int n) { return new Venting_Correction(e, n, size); },
            [](const Container& c) {
                return new Venting_Correction(dynamic_cast<const Venting_Correction&>(c));
            }};
}

TEST_F(Sweep, LevelContainers) {
    std::vector<Sweep_Case> cases;
    container_methods(container_family(), &cases);
    container_methods(data_container_family(), &cases);
    cases.push_back(constructed("DataContainer(overall)", [](const Objects&) {
        return new DataContainer(65.0, DataContainer::SF);
    }));
    // The unit goes from HL to NONE and the list from 5 to 30 elements, so a failure in between
    // could leave new levels with the old unit. Both sides are cast because the base operator
    // would be chosen otherwise.
    cases.push_back(method(
        "DataContainer::operator=(DataContainer)",
        [] { return new DataContainer(few().data(), 5, DataContainer::HL); },
        [] { return new DataContainer(many().data(), 30, DataContainer::NONE); },
        [](Objects& o) {
            static_cast<DataContainer&>(*o.obj) = static_cast<const DataContainer&>(*o.source);
        }));
    sweep(cases);
}

TEST_F(Sweep, InputSignals) {
    std::vector<Sweep_Case> cases;
    for (auto type : {Tarvik::SPEECH, Tarvik::PURETONE, Tarvik::COMPOSITE}) {
        const std::string t = "Input_Signal/" + std::to_string(type);
        container_methods(signal_family(type), &cases);
        for (unsigned short age : {24, 600}) {
            const std::string a = "/" + std::to_string(age);
            // The loop variables are captured by value because the cases run only after the loops
            // have ended. Each signal type gets 2 ages times 7 constructors, or 14 cases.
            cases.push_back(constructed(t + "(level)" + a, [=](const Objects&) {
                return new Input_Signal(age, 70.0, type);
            }));
            for (auto level : {Tarvik::Soft, Tarvik::Conversation, Tarvik::Raised,
                               Tarvik::Own_Voice, Tarvik::Loud, Tarvik::Shout}) {
                cases.push_back(constructed(
                    t + "(effort " + std::to_string(level) + ")" + a,
                    [=](const Objects&) { return new Input_Signal(age, level, type); }));
            }
        }
        // Despite its name this has the type of the outer loop, so it can also be a pure tone or a
        // composite signal. It is made from a vocal effort and not from elements, which the shared
        // container cases do not cover.
        const Factory speech = [type] { return new Input_Signal(600, Tarvik::Raised, type); };
        const Factory tone = [] { return new Input_Signal(600, 65.0, Tarvik::PURETONE); };
        // Assigning a pure tone changes the type, the levels and the derived records at once. The
        // casts select the operator of Input_Signal in place of the one of the base.
        cases.push_back(method(t + "::operator=(Input_Signal)", speech, tone, [](Objects& o) {
            static_cast<Input_Signal&>(*o.obj) = static_cast<const Input_Signal&>(*o.source);
        }));
        // A source with more bands than a new list holds: copying them grows it.
        cases.push_back(method(
            t + "::operator=(Input_Signal with bands)", speech,
            [] { return new Input_Signal(many().data(), 30, Tarvik::COMPOSITE); },
            [](Objects& o) {
                static_cast<Input_Signal&>(*o.obj) = static_cast<const Input_Signal&>(*o.source);
            }));
        // Here the operator of the base is applied to a signal. The levels_agree entry shows
        // whether the signal's record still follows its levels after such an assignment.
        cases.push_back(method(
            t + "::operator=(DataContainer)", speech,
            [] { return new DataContainer(many().data(), 30, DataContainer::HL); },
            [](Objects& o) {
                static_cast<DataContainer&>(*o.obj) = static_cast<const DataContainer&>(*o.source);
            }));
        // Covers both forms of the query: one fills a container and one answers for a single
        // frequency. The container is made new in the operation, so a repeated call starts from an
        // empty one.
        cases.push_back(method(t + "::real_ear_level", speech, nullptr, [](Objects& o) {
            auto& s = static_cast<Input_Signal&>(*o.obj);
            o.out = std::make_unique<DataContainer>(DataContainer::NONE);
            s.real_ear_level(o.out.get());
            o.results = {snap_value("at 1000", s.real_ear_level(1000))};
        }));
        cases.push_back(method(t + "::soundfield_level", speech, nullptr, [](Objects& o) {
            auto& s = static_cast<Input_Signal&>(*o.obj);
            o.out = std::make_unique<DataContainer>(DataContainer::NONE);
            s.soundfield_level(o.out.get());
            o.results = {snap_value("at 1000", s.soundfield_level(1000)),
                         snap_value("record", s.get_object() != nullptr)};
        }));
        cases.push_back(
            method(t + "::clear speech", speech, nullptr, [](Objects& o) { o.obj->clear(); }));
        // The insert goes through the base interface, so the signal has to keep its own record in
        // step with a change it did not start. The clear and erase cases put the same demand on
        // it.
        cases.push_back(method(t + "::insert into speech", speech, nullptr,
                               [](Objects& o) { o.obj->insert(1100, 50.0); }));
        cases.push_back(method(t + "::erase from speech", speech, nullptr,
                               [](Objects& o) { o.obj->erase(1000); }));
    }
    sweep(cases);
}

TEST_F(Sweep, Vents) {
    std::vector<Sweep_Case> cases;
    using V = Venting_Correction;
    for (auto size : {V::VENT_CUSTOM, V::VENT_OPEN, V::VENT_1MM}) {
        container_methods(vent_family(size), &cases);
    }
    // A vent whose correction cannot be derived keeps the caller's levels, as
    // with a missing table: that is the stated state of the failed step.
    for (Sweep_Case& c : cases) {
        // The fallback belongs to 6 cases only: three sizes, each made from two element lists.
        // They are found by their exact names, so a change to the labels in container_methods
        // would leave them without a fallback, and no error would point to it.
        for (auto size : {V::VENT_CUSTOM, V::VENT_OPEN, V::VENT_1MM}) {
            const std::string family = vent_family(size).name;
            for (auto levels :
                 {std::make_pair("(elements)", &many), std::make_pair("(odd elements)", &odd)}) {
                if (c.name != family + levels.first) continue;
                const auto given = levels.second;
                // These counts must be the ones container_methods passes for the same list, or the
                // fallback would describe another set of levels.
                const int count = given == &many ? 30 : 7;
                c.fallback = [given, count, size] {
                    Objects kept;
                    // VENT_NONE gives an object that holds the caller's levels, while the failed
                    // object still reports the size it was asked for. The loop below therefore
                    // puts that size into the vent_size entry. There is no source, as in the cases
                    // it is compared with.
                    kept.obj = std::make_unique<V>(given().data(), count, V::VENT_NONE);
                    Snapshot s = observe(kept);
                    for (Snap& x : s) {
                        if (x.label == "object/vent_size") x.overall = size;
                    }
                    return s;
                };
            }
        }
    }
    // Runs from -1 to 6, eight sizes with three cases each. The object that gets a new size starts
    // as a custom vent with five levels of its own, so its old levels can be told from those of
    // the new size.
    for (int size = -1; size <= 6; ++size) {
        const auto s = static_cast<V::STD_Venting_Size>(size);
        const std::string n = "Venting_Correction(" + std::to_string(size) + ")";
        cases.push_back(constructed(n, [s](const Objects&) { return new V(s); }));
        cases.push_back(method(
            n + "::set_vent_size", [] { return new V(few().data(), 5, V::VENT_CUSTOM); }, nullptr,
            [s](Objects& o) { static_cast<V&>(*o.obj).set_vent_size(s); }));
        // The assigned object has a standard size and the source has 30 elements with the size
        // under test, so both the size and a list that must grow have to arrive together.
        cases.push_back(method(
            n + "::operator=", [] { return new V(V::VENT_2MM); },
            [s] { return new V(many().data(), 30, s); },
            [](Objects& o) { static_cast<V&>(*o.obj) = static_cast<const V&>(*o.source); }));
    }
    sweep(cases);
}

struct Channels {
    std::unique_ptr<Channel_Array> obj;
    std::unique_ptr<Channel_Array> source;
    Snapshot results;
};

Snapshot observe_channels(Channels& c) {
    Snapshot s;
    for (const Channel_Array* a : {c.obj.get(), c.source.get()}) {
        const std::string label = a == c.obj.get() ? "object" : "source";
        // An absent array has size -1 and no elements, so it is not mistaken for an array that
        // exists but is empty.
        Snap x{label, -1, 0, {}};
        if (a != nullptr) {
            x.overall = a->size();
            // Channel arrays are indexed from 1, so the loop runs up to and including size(). Each
            // frequency is stored as an element with level 0.
            for (int i = 1; i <= a->size(); ++i) x.elements.emplace_back((*a)[i], 0.0);
            x.unit = a->get_object() != nullptr ? 1 : 0;
        }
        s.push_back(x);
        for (unsigned short f : {200, 1000, 5000, 8000}) {
            // get_channel may throw for a frequency it cannot place. call_outcome catches that,
            // and the entry keeps -1, so the snapshot can be completed for any array.
            int channel = -1;
            if (a != nullptr) call_outcome([&] { channel = a->get_channel(f); });
            s.push_back(snap_value(label + " channel of " + std::to_string(f), channel));
        }
    }
    s.insert(s.end(), c.results.begin(), c.results.end());
    return s;
}

// The source, when asked for, has nine channels, so assigning it to an object of four changes the
// count visibly.
Sweep_Case channel_case(const std::string& name, int channels, bool with_source,
                        std::function<void(Channels&)> op) {
    return sweep_case<Channels>(
        name,
        [=] {
            auto c = std::make_unique<Channels>();
            c->obj = std::make_unique<Channel_Array>(channels);
            if (with_source) c->source = std::make_unique<Channel_Array>(9);
            return c.release();
        },
        op, observe_channels);
}

TEST_F(Sweep, ChannelArrays) {
    std::vector<Sweep_Case> cases;
    // Includes negative, zero and very large counts. Nothing here states which are accepted: the
    // clean run decides, and the failed runs are held to it.
    for (int n : {-1, 0, 1, 2, 4, 8, 17, 18, 1000}) {
        cases.push_back(with_follow<Channels>(
            sweep_case<Channels>(
                "Channel_Array(" + std::to_string(n) + ")", [] { return new Channels(); },
                [n](Channels& c) { c.obj = std::make_unique<Channel_Array>(n); }, observe_channels),
            [](Channels& c) {
                // Sets a fixed number of channels first, so the follow-up reaches the same layout
                // for each n, and then adds a cutoff to show that the array can still change.
                c.obj->set_number_of_channels(6);
                c.obj->add_cutoff_frequency(1100);
            }));
        cases.push_back(
            channel_case("Channel_Array::set_number_of_channels(" + std::to_string(n) + ")", 4,
                         false, [n](Channels& c) { c.obj->set_number_of_channels(n); }));
    }
    cases.push_back(with_follow<Channels>(
        sweep_case<Channels>(
            "Channel_Array(copy)",
            [] {
                auto c = std::make_unique<Channels>();
                c->source = std::make_unique<Channel_Array>(12);
                return c.release();
            },
            [](Channels& c) { c.obj = std::make_unique<Channel_Array>(*c.source); },
            observe_channels),
        [](Channels& c) {
            // Changes the copy and leaves the source alone. Both are in the snapshot, so a copy
            // that shared its storage with the source would show up as a changed source.
            c.obj->set_number_of_channels(6);
            c.obj->add_cutoff_frequency(1100);
        }));
    cases.push_back(
        channel_case("Channel_Array::operator=", 4, true, [](Channels& c) { *c.obj = *c.source; }));
    cases.push_back(channel_case("Channel_Array::add_cutoff_frequency", 4, false,
                                 [](Channels& c) { c.obj->add_cutoff_frequency(1100); }));
    cases.push_back(channel_case("Channel_Array::add_crossover_frequency", 4, false,
                                 [](Channels& c) { c.obj->add_crossover_frequency(2200); }));
    // The frequency to remove is read from the array inside the operation, as its second entry
    // counted from 1, so the case does not depend on where the cutoffs of eight channels lie.
    cases.push_back(channel_case("Channel_Array::remove_cutoff_frequency", 8, false,
                                 [](Channels& c) { c.obj->remove_cutoff_frequency((*c.obj)[2]); }));
    cases.push_back(channel_case("Channel_Array::remove_channel", 8, false,
                                 [](Channels& c) { c.obj->remove_channel(3); }));
    cases.push_back(channel_case("Channel_Array::queries", 8, false, [](Channels& c) {
        c.results = {snap_value("channel", c.obj->get_channel(1000)),
                     snap_value("size", c.obj->size())};
    }));
    cases.push_back(channel_case("Channel_Array::get_channel outside", 8, false,
                                 [](Channels& c) { (void)c.obj->get_channel(9000); }));
    // Index 0 is outside because the entries start at 1.
    cases.push_back(channel_case("Channel_Array::operator[] outside", 8, false,
                                 [](Channels& c) { (void)(*c.obj)[0]; }));
    sweep(cases);
}

// The exceptions hold fixed buffers: no operation may allocate or throw.
struct Raised {
    std::string text;
    int code = 0;
};

TEST_F(Sweep, Exceptions) {
    using Tarvik::Exception::Internal;
    using Tarvik::Exception::io;
    const std::string long_text(5000, 'x');
    std::vector<Sweep_Case> cases;
    auto add = [&](const char* name, std::function<void(Raised&)> op) {
        // The message is used as the label and the code as the value, so a changed text appears as
        // an entry with another name.
        cases.push_back(sweep_case<Raised>(
            name, [] { return new Raised(); }, op,
            [](Raised& r) { return Snapshot{snap_value(r.text, r.code)}; }));
    };
    add("io(code, text)", [&](Raised& r) {
        // The text is captured by reference, which holds because the cases run before this test
        // returns. At 5000 characters it tests a message far longer than usual, and what() is
        // copied into a string while the exception still exists.
        const io e(io::INVALID_UNIT, long_text.c_str());
        r = Raised{e.what(), e.code()};
    });
    add("io(text), copy, assignment", [](Raised& r) {
        const io a("detail");
        io b(a);
        // Assigns an exception with an unlisted code and no text over the copy. The result joins
        // both messages and takes the code from b, so it shows that the assignment reached b and
        // left a alone.
        b = io(static_cast<io::Codes>(99), nullptr);
        r = Raised{std::string(a.what()) + "|" + b.what(), b.code()};
    });
    add("Internal(code, text), copy, assignment", [&](Raised& r) {
        Internal a(Internal::ENVIRONMENT_VARIABLE_NOT_SET, long_text.c_str());
        const Internal b(a);
        // The original is changed after it was copied. The recorded code is that of the copy, so
        // it must still be the environment variable code, while the first half of the text comes
        // from the new value of a.
        a = Internal("detail");
        r = Raised{std::string(a.what()) + "|" + b.what(), b.code()};
    });
    sweep(cases);
    EXPECT_EQ(kelvra::mem_count(), 0);
}

}  // namespace
}  // namespace kelvra_reliability
