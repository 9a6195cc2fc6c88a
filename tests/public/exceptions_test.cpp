/*
 * Pins what the library's two exception classes, io and Internal, show to a catcher: the message
 * text, the numeric code and the length at which a message is cut. Each test builds exceptions
 * from a code with an optional detail text, or from a text alone, and reads them back through
 * what() and, for io, code(). The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>
#include <tarvik/channel_array.h>
#include <tarvik/exceptions.h>

#include <exception>
#include <string>

using Tarvik::Exception::Internal;
using Tarvik::Exception::io;

// The array is positional: an entry's index is the code that must produce it, so inserting or
// moving a line shifts every text after it. The null detail matters, because any non-null one
// would add ": " to the message.
TEST(Exceptions, IoMessageTableCharacterForCharacter) {
    const char* const expected[22] = {"",
                                      "Input value is below IO region",
                                      "Input value is above IO region",
                                      "Invalid Unit specified",
                                      "Invalid Hearing Aid Style",
                                      "Invalid Venting Size",
                                      "Invalid Input Signal",
                                      "Invalid Transducer Style",
                                      "Invalid Transform Type",
                                      "Invalid Output Format",
                                      "Invalid Method",
                                      "Invalid Frequency Specified",
                                      "Invalid Program Selection",
                                      "Unsupported Client Specified",
                                      "Invalid Circuit Specified",
                                      "OCL",
                                      "Missing Transform",
                                      "Missing Transducer",
                                      "Missing Input Signal",
                                      "Missing DataContainer",
                                      "Missing User Data",
                                      "Channel_Array Bound limits"};
    for (int code = 0; code < 22; ++code) {
        const io e(static_cast<io::Codes>(code), nullptr);
        EXPECT_STREQ(e.what(), expected[code]) << code;
        EXPECT_EQ(e.code(), code);
    }
    // The loop above works on plain integers, so it would not notice an enumerator whose value had
    // moved. These lines tie names to numbers, for example INVALID_UNIT to 3 and so to "Invalid
    // Unit specified".
    EXPECT_EQ(io::CHANNEL_ARRAY_BOUND_LIMITS, 21);
    EXPECT_EQ(io::MISSING_USER_DATA, 20);
    EXPECT_EQ(io::INVALID_UNIT, 3);
}

TEST(Exceptions, InternalMessageTable) {
    EXPECT_STREQ(Internal(Internal::UNSPECIFIED, nullptr).what(), "");
    EXPECT_STREQ(Internal(Internal::ENVIRONMENT_VARIABLE_NOT_SET, nullptr).what(),
                 "\"TARVIK\" environment variable not set.");
    EXPECT_STREQ(Internal(Internal::MISSING_DATA_IN_ARRAY, nullptr).what(),
                 "Missing Data in Array");
    EXPECT_EQ(Internal::MISSING_DATA_IN_ARRAY, 2);
}

// The separator depends only on the detail being non-null. An empty code text still gives ": x",
// and an empty detail still gives "OCL: ". The text-only form has no prefix, and a null text reads
// as an empty message.
TEST(Exceptions, DetailTextAndTextOnlyForms) {
    const struct {
        io made;
        const char* expected;
    } cases[] = {
        {io(io::INVALID_UNIT, "x"), "Invalid Unit specified: x"},
        {io(io::UNSPECIFIED, "x"), ": x"},
        {io(io::UNSPECIFIED, nullptr), ""},
        {io(io::OCL, ""), "OCL: "},
        {io(nullptr), ""},
        {io("abc"), "abc"},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.made.what(), c.expected);
    EXPECT_STREQ(Internal(Internal::MISSING_DATA_IN_ARRAY, "t").what(), "Missing Data in Array: t");
    EXPECT_STREQ(Internal("abc").what(), "abc");
    EXPECT_STREQ(Internal(nullptr).what(), "");
}

TEST(Exceptions, LongTextsAreCutAt1023And255) {
    const std::string long_text(2000, 'y');
    // The limit covers the whole message, prefix included: "Invalid Method: " takes 16 characters,
    // which leaves room for 1007 of the 2000.
    const std::string io_with_code = io(io::INVALID_METHOD, long_text.c_str()).what();
    EXPECT_EQ(io_with_code.size(), 1023u);
    EXPECT_EQ(io_with_code.substr(0, 16), "Invalid Method: ");
    EXPECT_EQ(std::string(io(long_text.c_str()).what()), long_text.substr(0, 1023));
    EXPECT_EQ(std::string(Internal(long_text.c_str()).what()), long_text.substr(0, 255));
    const std::string internal_with_code =
        Internal(Internal::MISSING_DATA_IN_ARRAY, long_text.c_str()).what();
    EXPECT_EQ(internal_with_code.size(), 255u);
    // A text that exactly fills the buffer is kept whole.
    const std::string exact(1023 - 5, 'z');
    // "OCL: " is 5 characters and the detail 1018, together exactly 1023, so a limit one too small
    // would lose the last z.
    EXPECT_EQ(std::string(io(io::OCL, exact.c_str()).what()), "OCL: " + exact);
}

TEST(Exceptions, CopiesAndAssignmentsKeepCodeAndMessage) {
    const io source(io::INVALID_METHOD, "detail");
    io copy(source);
    io assigned("other");
    assigned = source;
    const io& same = assigned;
    // The reference names the same object, so this is self-assignment, which must leave the text
    // and code intact.
    assigned = same;
    for (const io* e : {&copy, &assigned}) {
        EXPECT_STREQ(e->what(), "Invalid Method: detail");
        EXPECT_EQ(e->code(), io::INVALID_METHOD);
    }
    const Internal internal(Internal::ENVIRONMENT_VARIABLE_NOT_SET, nullptr);
    Internal internal_assigned("x");
    internal_assigned = internal;
    EXPECT_STREQ(Internal(internal).what(), internal.what());
    EXPECT_STREQ(internal_assigned.what(), internal.what());
}

TEST(Exceptions, CaughtAsTheStandardBase) {
    const Tarvik::Channel_Array channels;
    try {
        // The array is empty, so even index 0 is out of bounds and must throw.
        channels[0];
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Channel_Array Bound limits");
        EXPECT_NE(dynamic_cast<const io*>(&e), nullptr);
    }
    try {
        throw Internal(Internal::MISSING_DATA_IN_ARRAY, nullptr);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Missing Data in Array");
    }
}
