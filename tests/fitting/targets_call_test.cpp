// The targets call: what it validates when, what an exception leaves behind,
// the optional containers, and callers' derived classes.
#include <cmath>
#include <memory>

#include "fitting/fitting.h"
#include "support/alloc_failure.h"

using namespace kelvra_test;
using Tarvik::DataContainer;
using Tarvik::Input_Signal;
using Tarvik::Kelvra;
using Tarvik::Venting_Correction;
using Code = Tarvik::Exception::io::Codes;

namespace {

class TargetsCall : public Fitting {
  protected:
    // The code thrown by a call with these options, or -1.
    int code_of(const Options& o, const Input_Signal* signal) {
        try {
            targets(o, signal);
        } catch (const Tarvik::Exception::io& e) {
            return e.code();
        }
        return -1;
    }
};

// Turns a plain int into an enum, including values with no enumerator, so that a test can pass
// arguments such as circuit 7 that the types do not offer.
template <class E>
E as(int value) {
    return static_cast<E>(value);
}

// Each row spoils one argument, and some spoil a later one too, which shows the order of the
// checks. The first row has both circuit 2 and client 3 and expects the circuit's code; the fifth
// has format 5 and style 9 and expects the format's. Circuit, client and program are judged before
// a result is stored, format and style after it.
TEST_F(TargetsCall, ValidatesInOrderAndKeepsWhatTheSpotAllows) {
    const struct {
        const char* what;
        int circuit, client, program, format, style;
        int code;
        bool result;  // a (possibly unfinished) result is stored afterwards
    } cases[] = {
        {"circuit before client", 2, 3, 0, 0, 0, Code::INVALID_CIRCUIT, false},
        {"client", 1, 3, 0, 0, 0, Code::UNSUPPORTED_CLIENT, false},
        {"program", 1, 1, 2, 0, 0, Code::INVALID_PROGRAM_SELECTION, false},
        {"negative program", 1, 1, -1, 0, 0, Code::INVALID_PROGRAM_SELECTION, false},
        {"format after the result", 1, 1, 0, 5, 9, Code::INVALID_OUTPUT_FORMAT, true},
        {"style after the format", 1, 1, 0, 4, 8, Code::INVALID_HEARING_AID_STYLE, true},
    };
    // Only the failing call is given this signal, and the check at the end of the loop looks for
    // its level.
    const Input_Signal loud(kAge, Tarvik::Loud, Tarvik::SPEECH);
    const Tarvik::Channel_Array channels(3);
    const Venting_Correction vent(Venting_Correction::VENT_1MM);
    const DataContainer overall(60.0, DataContainer::reSPL);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        targets();  // a finished result to be replaced
        Options o;
        o.circuit = as<Tarvik::Circuit_Type>(c.circuit);
        o.client = as<Tarvik::Client_Type>(c.client);
        o.program = as<Tarvik::Program_Type>(c.program);
        o.format = as<Tarvik::Verification_Format>(c.format);
        o.style = as<Tarvik::Hearing_Aid_Style>(c.style);
        DataContainer out;
        // A level is put in first, so the later check for an empty container shows that the call
        // cleared it before throwing.
        out.insert(1000, 1.0);
        try {
            // The call's own vent record and override list are released on the way out.
            kelvra.report_Kelvra_targets(&out, &loud, o.format, o.style, o.program, o.client,
                                         o.binaural, o.circuit, &channels, &vent, &overall);
            // This failure is not fatal, so the state checks below and the remaining rows still
            // run.
            ADD_FAILURE() << "no exception";
        } catch (const Tarvik::Exception::io& e) {
            EXPECT_EQ(e.code(), c.code);
        }
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(out.get_unit(), DataContainer::NONE);
        // A finished result was stored at the top of the loop. An empty report therefore means
        // that the failing call dropped the old result, not that there never was one.
        EXPECT_EQ(report(&Kelvra::report_bolt).empty(), !c.result);
        EXPECT_EQ(report(&Kelvra::report_compression_threshold).empty(), !c.result);
        // An unfinished result has no RECD and no hearing-aid data.
        EXPECT_TRUE(report(&Kelvra::report_recd).empty());
        DataContainer first, second;
        kelvra.report_tereo(&first, &second);
        EXPECT_TRUE(first.empty() && second.empty());
        // The signal copy is the new one in every case.
        DataContainer real_ear, sound_field;
        kelvra.report_input_signal(&real_ear, &sound_field);
        EXPECT_DOUBLE_EQ(sound_field.level(1000), loud.soundfield_level(1000));
    }
}

// Three ways to end without targets: a null output leaves the stored result alone, a missing
// assessment still clears the output, and a missing signal or age 0 gives empty targets.
TEST_F(TargetsCall, NullTargetsOrNoAssessmentValidateNothing) {
    const Levels before = targets();
    ASSERT_FALSE(before.empty());
    // Circuit 7 would surface as an exception and fail the test if it were validated. The null
    // output has to end the call before that point and before the stored result is touched.
    kelvra.report_Kelvra_targets(nullptr, &speech, Tarvik::FORMAT_REAL_EAR_SPL, Tarvik::STYLE_BTE,
                                 Tarvik::PROGRAM_STANDARD, Tarvik::CLIENT_ADULT, Tarvik::BINAURAL,
                                 as<Tarvik::Circuit_Type>(7));
    EXPECT_FALSE(report(&Kelvra::report_bolt).empty());

    // No assessment is defined here. Client 9 must pass without an exception, yet the output still
    // loses its level and its HL unit.
    Kelvra fresh(kAge);
    DataContainer out(DataContainer::HL);
    out.insert(500, 3.0);
    fresh.report_Kelvra_targets(&out, &speech, Tarvik::FORMAT_REAL_EAR_SPL, Tarvik::STYLE_BTE,
                                Tarvik::PROGRAM_STANDARD, as<Tarvik::Client_Type>(9),
                                Tarvik::BINAURAL, Tarvik::CIRCUIT_COMPRESSION);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(out.get_unit(), DataContainer::NONE);
    // The level put in beforehand must survive the report, and the null second container must be
    // accepted.
    DataContainer real_ear(DataContainer::HL);
    real_ear.insert(500, 3.0);
    fresh.report_input_signal(&real_ear, nullptr);
    EXPECT_EQ(real_ear.size(), 1);  // no signal copy was made

    // Without a signal, or for age 0, there is no result.
    EXPECT_TRUE(targets(Options(), nullptr).empty());
    EXPECT_TRUE(report(&Kelvra::report_bolt).empty());
    // This object does get thresholds, so the missing age is what leaves the targets empty, not a
    // missing assessment.
    Kelvra newborn;
    const Tarvik::element hl[] = {{500, 40}, {1000, 45}, {2000, 55}};
    DataContainer thresholds(hl, 3, DataContainer::HL);
    newborn.define_assessment(Tarvik::TRANSDUCER_INSERT_FOAMTIP, &thresholds);
    DataContainer none;
    newborn.report_Kelvra_targets(&none, &speech, Tarvik::FORMAT_REAL_EAR_SPL, Tarvik::STYLE_BTE,
                                  Tarvik::PROGRAM_STANDARD, Tarvik::CLIENT_ADULT, Tarvik::BINAURAL,
                                  Tarvik::CIRCUIT_COMPRESSION);
    EXPECT_TRUE(none.empty());
}

// The value 2 must give exactly the monaural targets, and the binaural targets must be lower at
// each frequency they contain.
TEST_F(TargetsCall, BinauralOtherThanOneIsMonaural) {
    Options mono;
    mono.binaural = Tarvik::MONAURAL;
    Options two;
    two.binaural = as<Tarvik::Binaural_Type>(2);
    const Levels monaural = targets(mono);
    EXPECT_EQ(targets(two), monaural);
    const Levels binaural = targets();
    for (const auto& [f, level] : binaural) EXPECT_LT(level, monaural.at(f)) << f;
}

// The override containers: levels pass as a list, an overall level alone
// sets the overall, and a container with neither changes nothing.
TEST_F(TargetsCall, CompressionThresholdOverrides) {
    targets();
    // Kept from a call without an override; the last step compares against it.
    const Levels own = report(&Kelvra::report_compression_threshold);

    const Tarvik::element levels[] = {{500, 50}, {2000, 60}};
    DataContainer list(levels, 2, DataContainer::reSPL);
    Options o;
    o.ct = &list;
    targets(o);
    Levels ct = report(&Kelvra::report_compression_threshold);
    EXPECT_DOUBLE_EQ(ct.at(500), 50.0);
    // Levels between the listed ones are interpolated over log frequency. 1000 Hz is one of the
    // two octaves from 500 to 2000 Hz, so it gets 50 + 10 / 2 = 55 dB; interpolating in Hz would
    // give about 53.3. Above the last entry the level is held, hence 60 dB at 4000 Hz.
    EXPECT_DOUBLE_EQ(ct.at(1000), 55.0);
    EXPECT_DOUBLE_EQ(ct.at(4000), 60.0);

    // An input signal given as the override passes its levels too.
    const Input_Signal signal_levels(levels, 2, Tarvik::SPEECH);
    o.ct = &signal_levels;
    targets(o);
    EXPECT_EQ(report(&Kelvra::report_compression_threshold), ct);

    DataContainer overall(70.0, DataContainer::reSPL);
    o.ct = &overall;
    targets(o);
    ct = report(&Kelvra::report_compression_threshold);
    double power = 0.0;  // the shift is made on the table frequencies
    // An overall level is a sum of powers, not of decibels. Five equal levels add 10 log10(5),
    // about 7 dB, so a flat threshold with an overall of 70 dB would lie near 63 dB at each of
    // these frequencies.
    for (unsigned short f : {250, 500, 1000, 2000, 4000}) power += std::pow(10.0, ct.at(f) / 10.0);
    EXPECT_NEAR(10.0 * std::log10(power), 70.0, 1e-9);

    // This container is not null but holds neither levels nor an overall. Equality with the first
    // report also shows that the 70 dB of the previous call is not carried over.
    DataContainer neither;
    o.ct = &neither;
    targets(o);
    EXPECT_EQ(report(&Kelvra::report_compression_threshold), own);
}

// A caller's derived classes take part through their virtual operations.
class CountingContainer : public DataContainer {
  public:
    void clear() override {
        ++clears;
        DataContainer::clear();
    }
    // The extra 100 dB marks levels that were written through this override. The using-declaration
    // below keeps the base's other insert overloads visible, which this one would otherwise hide.
    void insert(unsigned short f, double level) override {
        ++inserts;
        DataContainer::insert(f, level + 100.0);
    }
    void set_unit(Units unit) override {
        ++units;
        DataContainer::set_unit(unit);
    }
    using DataContainer::insert;
    int clears = 0, inserts = 0, units = 0;
};

// Lends another container's levels and claims their count.
class LendingContainer : public DataContainer {
  public:
    // The base part is default-constructed and gets nothing from the source, so the levels can be
    // reached only through the two overrides. The source is held by reference and must outlive
    // this object.
    explicit LendingContainer(const DataContainer& source) : source_(source) {}
    int size() const override { return source_.size(); }
    const void* get_object() const override { return source_.get_object(); }

  private:
    const DataContainer& source_;
};

// Hands the engine another signal's description.
class LendingSignal : public Input_Signal {
  public:
    // As with the lent container, the base part knows nothing of the source, so an engine that
    // bypassed get_object() would not see the lent speech.
    explicit LendingSignal(const Input_Signal& source) : source_(source) {}
    const void* get_object() const override { return source_.get_object(); }

  private:
    const Input_Signal& source_;
};

// The size is claimed through the virtual getter alone; the base is never told about it.
class ClaimedVent : public Venting_Correction {
  public:
    STD_Venting_Size get_vent_size() const override { return VENT_2MM; }
};

class LendingChannels : public Tarvik::Channel_Array {
  public:
    explicit LendingChannels(const Tarvik::Channel_Array& source) : source_(source) {}
    const void* get_object() const override { return source_.get_object(); }

  private:
    const Tarvik::Channel_Array& source_;
};

TEST_F(TargetsCall, DerivedClassesTakePart) {
    const Input_Signal loud(kAge, Tarvik::Loud, Tarvik::SPEECH);
    const Levels loud_targets = targets(Options(), &loud);

    CountingContainer out;
    const LendingSignal lent(loud);
    kelvra.report_Kelvra_targets(&out, &lent, Tarvik::FORMAT_REAL_EAR_SPL, Tarvik::STYLE_BTE,
                                 Tarvik::PROGRAM_STANDARD, Tarvik::CLIENT_ADULT, Tarvik::BINAURAL,
                                 Tarvik::CIRCUIT_COMPRESSION);
    EXPECT_GE(out.clears, 1);
    EXPECT_GE(out.units, 1);
    // One insert for each target frequency: a second write to the same frequency would raise the
    // count.
    EXPECT_EQ(out.inserts, static_cast<int>(loud_targets.size()));
    // A match proves two things at once: the levels came from the lent loud signal, and they were
    // written through the overriding insert.
    for (const auto& [f, level] : loud_targets) EXPECT_DOUBLE_EQ(out.level(f), level + 100.0);

    // Reports write through the same slots.
    CountingContainer bolt;
    kelvra.report_bolt(&bolt);
    EXPECT_GT(bolt.inserts, 0);
    EXPECT_EQ(bolt.get_unit(), DataContainer::reSPL);

    const Tarvik::element levels[] = {{500, 50}, {2000, 60}};
    const DataContainer source(levels, 2, DataContainer::reSPL);
    const LendingContainer lending(source);
    Options o;
    o.ct = &lending;
    targets(o);
    // 55 dB is the interpolated value between the two lent levels.
    EXPECT_DOUBLE_EQ(report(&Kelvra::report_compression_threshold).at(1000), 55.0);

    // Starting from fresh options drops the pointer to the lent thresholds, so that only the vent
    // differs from the defaults.
    o = Options();
    const Venting_Correction real(Venting_Correction::VENT_2MM);
    o.venting = &real;
    targets(o);
    DataContainer expected, got, unused;
    kelvra.report_tereo(&expected, &unused);
    const ClaimedVent claimed;
    o.venting = &claimed;
    targets(o);
    kelvra.report_tereo(&got, &unused);
    EXPECT_EQ(levels_of(got), levels_of(expected));

    o = Options();
    const Tarvik::Channel_Array two(2);
    const LendingChannels lending_channels(two);
    o.channels = &lending_channels;
    targets(o);
    // The second argument asks for the thresholds per channel. The lambda is called on the spot so
    // that the result can be const.
    const Levels per_channel = [&] {
        DataContainer c;
        kelvra.report_compression_threshold(&c, true);
        return levels_of(c);
    }();
    ASSERT_EQ(per_channel.size(), 21u);
    // With two channels, 250 and 1000 Hz share one value while 2000 Hz has another, so the lent
    // channel boundary lies between 1000 and 2000 Hz.
    EXPECT_DOUBLE_EQ(per_channel.at(250), per_channel.at(1000));
    EXPECT_NE(per_channel.at(1000), per_channel.at(2000));
}

// Running out of memory anywhere in the call leaves the object usable and
// leaks nothing (checked under the sanitizer build).
TEST_F(TargetsCall, AllocationFailureAnywhereIsContained) {
    const Venting_Correction vent(Venting_Correction::VENT_2MM);
    const Tarvik::Channel_Array channels(4);
    DataContainer ct(65.0, DataContainer::reSPL);
    Options o;
    // Coupler format, vent, channels and an overall threshold are combined so that the allocations
    // of these optional parts are among those made to fail.
    o.format = Tarvik::FORMAT_COUPLER_SPL;
    o.venting = &vent;
    o.channels = &channels;
    o.ct = &ct;
    const long needed = count_allocations([&] { targets(o); });
    const Levels full = targets(o);
    // Limits the number of rounds for long calls. With 1000 allocations the step is 2, giving 500
    // rounds; below 800 it stays 1 and each allocation is tried.
    const long step = needed > 400 ? needed / 400 : 1;
    for (long n = 0; n < needed; n += step) {
        {
            // The inner block limits the failure to one round. The two reports run inside it as
            // well, so they meet whatever the call left behind while memory may still be short.
            FailAfter fail(n);
            targets(o);
            DataContainer sink;
            kelvra.report_compression_ratio(&sink);
            kelvra.report_2cc_threshold(&sink);
        }
    }
    // The same object must give the full targets again after all the failed rounds.
    EXPECT_EQ(targets(o), full);
}

}  // namespace
