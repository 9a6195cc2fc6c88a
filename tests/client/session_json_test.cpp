// Client files in the session form: shared fields at the top, each ear's own
// under "ears", the binaural rule, and errors that name the ear or say
// where a misplaced field goes.
#include "session_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "client_json.h"

using namespace kelvra_client;
using nlohmann::json;

namespace {

// Builds the assessment part of one ear, with points at 500 and 2000 Hz. In a brace list nlohmann
// makes an object only when every element is a pair that starts with a string. The thresholds list
// holds two objects instead, so it becomes an array, and its braces must keep that nesting.
json ear(int low, int high) {
    return {{"assessment",
             {{"transducer", "headphone"},
              {"thresholds",
               {{{"frequency", 500}, {"level", low}}, {{"frequency", 2000}, {"level", high}}}}}}};
}

// A session of a left ear at 30/50 dB HL and a right at 40/60.
json two_ears() {
    json ears = {{"left", ear(30, 50)}, {"right", ear(40, 60)}};
    // Only the left ear gets a hearing aid, so the right one shows what an ear without that field
    // falls back to.
    ears["left"]["hearing_aid"] = {{"style", "itc"}};
    return {{"id", "s1"}, {"age_months", 600}, {"format", "coupler-gain"}, {"ears", ears}};
}

// Returns the InputError text, or "(accepted)" when the document is read without one. No expected
// message starts that way, so a document accepted by mistake fails the comparison. Exceptions of
// other types pass through to the test.
std::string error_of(const json& doc) {
    try {
        session_from_json(doc, "stem");
    } catch (const InputError& e) {
        return e.what();
    }
    return "(accepted)";
}

}  // namespace

TEST(SessionJson, SharedFieldsReachBothEarsAndEachKeepsItsOwn) {
    const Session s = session_from_json(two_ears(), "stem");
    // Must be an ASSERT: the lines below dereference both optionals, which is undefined when one
    // is empty.
    ASSERT_TRUE(s.right && s.left);
    EXPECT_EQ(s.id, "s1");
    for (const Client* c : {&*s.right, &*s.left}) {
        EXPECT_EQ(c->id, "s1");
        EXPECT_EQ(c->age_months, 600u);
        EXPECT_EQ(c->format, 3);  // coupler gain
        EXPECT_TRUE(c->binaural);
    }
    EXPECT_EQ(s.left->thresholds[0].level, 30.0);
    EXPECT_EQ(s.right->thresholds[0].level, 40.0);
    EXPECT_EQ(s.left->style, 1);   // itc
    EXPECT_EQ(s.right->style, 0);  // the default bte
    // The order is right before left, although two_ears() names the left ear first.
    EXPECT_EQ(s.ears(), (std::vector<Ear>{Ear::RIGHT, Ear::LEFT}));
}

// Each row removes the ears marked false from a fresh two_ears() and sets "binaural" only if the
// row gives one. Without it, both ears give true and a single ear gives false. A given value wins
// either way: false with two ears, true with the left ear alone.
TEST(SessionJson, BinauralFollowsTheAidedEarsUnlessTheFileSays) {
    const struct {
        bool right, left;
        json binaural;  // null: not given
        bool expected;
    } cases[] = {{true, true, nullptr, true},
                 {true, false, nullptr, false},
                 {false, true, nullptr, false},
                 {true, true, false, false},
                 {false, true, true, true}};
    for (const auto& c : cases) {
        json doc = two_ears();
        if (!c.right) doc["ears"].erase("right");
        if (!c.left) doc["ears"].erase("left");
        // A null row leaves the key out altogether instead of writing a JSON null.
        if (!c.binaural.is_null()) doc["binaural"] = c.binaural;
        const Session s = session_from_json(doc, "stem");
        EXPECT_EQ(s.binaural, c.expected) << doc.dump();
        EXPECT_EQ(s.right.has_value(), c.right);
        EXPECT_EQ(s.left.has_value(), c.left);
        // The flag must also reach each ear present, not just the session.
        for (Ear e : s.ears()) EXPECT_EQ(s.ear(e)->binaural, c.expected);
    }
}

TEST(SessionJson, ErrorsNameTheEarOrWhereAFieldGoes) {
    // Applies one change to a fresh copy of the valid document, so each case has a single fault
    // and no case sees another's change.
    const auto with = [](const std::function<void(json&)>& change) {
        json doc = two_ears();
        change(doc);
        return doc;
    };
    const struct {
        json doc;
        std::string expected;
    } cases[] = {
        {with([](json& d) { d["ears"]["left"]["assessment"]["thresholds"][1]["level"] = "x"; }),
         "/ears/left/assessment/thresholds/1/level: expected a level in dB, got a string"},
        {with([](json& d) { d["ears"]["right"]["assessment"].erase("transducer"); }),
         "/ears/right/assessment/transducer: missing"},
        {with([](json& d) {
             d["ears"]["right"]["hearing_aid"] = {{"vent", "5mm"}};
         }),
         "/ears/right/hearing_aid/vent: unknown vent \"5mm\""},
        {with([](json& d) {
             d["ears"]["left"]["measured"] = {
                 {"quiet speech", {{{"frequency", 500}, {"level", 5}}}}};
         }),
         "/ears/left/measured/quiet speech: no signal named \"quiet speech\""},
        {with([](json& d) {
             d["hearing_aid"] = {{"style", "bte"}};
         }),
         "/hearing_aid: a field of one ear: in a session file it goes under /ears/left or "
         "/ears/right (/ears/left/hearing_aid)"},
        {with([](json& d) { d["ears"]["left"]["age_months"] = 600; }),
         "/ears/left/age_months: a field both ears share: in a session file it goes at the top "
         "(/age_months)"},
        {with([](json& d) { d["ears"]["left"]["colour"] = "blue"; }),
         "/ears/left/colour: unknown field (known fields of an ear: assessment, transforms, "
         "hearing_aid, overrides, measured)"},
        {with([](json& d) { d["ears"]["middle"] = json::object(); }),
         "/ears/middle: unknown ear (expected \"left\" or \"right\")"},
        {with([](json& d) { d["ears"] = json::object(); }),
         "/ears: expected at least one ear (\"left\", \"right\")"},
        {with([](json& d) { d["ears"]["left"] = 3; }),
         "/ears/left: expected an object of the ear's fields"},
        {with([](json& d) { d.erase("age_months"); }), "/age_months: missing"},
        {with([](json& d) { d["binaural"] = "yes"; }),
         "/binaural: expected true or false, got a string"},
    };
    for (const auto& c : cases) {
        const std::string error = error_of(c.doc);
        // Compares only as many characters as the expected text has, so a message may go on after
        // it. A shorter message is compared whole and fails.
        EXPECT_EQ(error.substr(0, c.expected.size()), c.expected) << c.doc.dump();
    }
}

// Without "ears" a file is the one-ear form, read as before.
TEST(SessionJson, TheOneEarFormIsReadAsBefore) {
    // The text has no "id", so the second argument, "stem", becomes the client's id.
    const std::string text = R"({"age_months": 600, "binaural": true, "assessment":
      {"transducer": "headphone", "thresholds": [{"frequency": 500, "level": 40},
                                                 {"frequency": 1000, "level": 50}]}})";
    const ClientFile file = client_file_from_json_text(text, "stem");
    ASSERT_TRUE(file.client.has_value());
    EXPECT_FALSE(file.session.has_value());
    EXPECT_EQ(file.client->id, "stem");
    EXPECT_TRUE(file.client->binaural);
    EXPECT_EQ(file.client->thresholds[1].level, 50.0);

    // The same reader takes both forms, and exactly one of client and session is set for each.
    const ClientFile session = client_file_from_json_text(two_ears().dump(), "stem");
    EXPECT_TRUE(session.session.has_value());
    EXPECT_FALSE(session.client.has_value());

    // The ears of a session at the top, without "ears": said where they go.
    json flat = two_ears();
    // The ear is copied to the top before "ears" is erased, because the erase destroys the source.
    // The right ear goes with it, so the error can only name /left.
    flat["left"] = flat["ears"]["left"];
    flat.erase("ears");
    try {
        client_file_from_json(flat, "stem");
        ADD_FAILURE() << "accepted an ear at the top";
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(),
                     "/left: an ear: in a session file the ears go under /ears (/ears/left)");
    }
}

TEST(SessionRecord, EarsMustAgreeOnWhatTheyShare) {
    Client right, left;
    right.age_months = left.age_months = 600;
    right.thresholds = left.thresholds = {{500, 40}, {1000, 50}};
    // The format is the only shared field that differs here. The right ear keeps its default, and
    // the message names the right ear's format first.
    left.format = 2;
    try {
        make_session("s", right, left, std::nullopt);
        FAIL() << "accepted ears in two formats";
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(),
                     "the ears of one session share format (real-ear-spl and "
                     "real-ear-insertion-gain): they must be the same");
    }
    // A session needs at least one ear, even when binaural is given.
    EXPECT_THROW(make_session("s", std::nullopt, std::nullopt, true), InputError);
    // With one ear and no binaural given the flag comes out false, and the ear takes the session's
    // id.
    const Session one = make_session("s", std::nullopt, left, std::nullopt);
    EXPECT_FALSE(one.binaural);
    EXPECT_EQ(one.left->id, "s");
}
