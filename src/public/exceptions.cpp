// Exception messages: the table text of the code, optionally followed by
// ": " and a detail text, cut to the buffer's size.
#include <tarvik/exceptions.h>

#include <cstddef>
#include <cstring>

namespace Tarvik {
namespace Exception {
namespace {

// Appends `text` to the NUL-terminated `buffer` of `size` bytes, stopping
// when it is full.
void append(char* buffer, std::size_t size, const char* text) {
    // The buffer must already hold a terminated string. With size 8 and "abc" in it, used runs
    // from 3 to 7, so four more characters fit and the NUL takes index 7.
    std::size_t used = std::strlen(buffer);
    while (*text != '\0' && used + 1 < size) buffer[used++] = *text++;
    buffer[used] = '\0';
}

// Builds "table text[: detail]"; a code outside the table has no table text.
template <std::size_t Size, std::size_t Codes>
void build(char (&buffer)[Size], const char* const (&table)[Codes], int code, const char* text) {
    // append measures the buffer with strlen, so it must be terminated before the first call.
    buffer[0] = '\0';
    // The sign is tested before the cast, which would turn a negative code into a huge index.
    if (code >= 0 && static_cast<std::size_t>(code) < Codes) append(buffer, Size, table[code]);
    // Code 10 of the io table with the detail "x" gives "Invalid Method: x"; a null detail leaves
    // out the separator too.
    if (text != nullptr) {
        append(buffer, Size, ": ");
        append(buffer, Size, text);
    }
}

template <std::size_t Size>
void copy_text(char (&buffer)[Size], const char* text) {
    buffer[0] = '\0';
    if (text != nullptr) append(buffer, Size, text);
}

}  // namespace

// The error code is the index, so an entry inserted in the middle shifts the message of each later
// code. The bound must match the class declaration, and build takes its range limit from it.
const char* const io::m_errorCodeMessage[22] = {
    "",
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
    "Channel_Array Bound limits",
};

// The text is composed here into the object's own buffer, so the caller's string need not outlive
// the constructor.
io::io(Codes code, const char* text) : std::exception(), m_errorCode(code) {
    build(m_errorMessage, m_errorCodeMessage, code, text);
}

// Without a code there is no table text or separator; a null text leaves the message empty.
io::io(const char* text) : std::exception(), m_errorCode(UNSPECIFIED) {
    copy_text(m_errorMessage, text);
}

io::io(const io& other) : std::exception(), m_errorCode(other.m_errorCode) {
    std::memcpy(m_errorMessage, other.m_errorMessage, sizeof m_errorMessage);
}

io& io::operator=(const io& other) {
    // memcpy must not be given overlapping buffers, so self-assignment returns first.
    if (this == &other) return *this;
    std::memcpy(m_errorMessage, other.m_errorMessage, sizeof m_errorMessage);
    m_errorCode = other.m_errorCode;
    return *this;
}

io::~io() noexcept = default;

// The pointer refers to the buffer inside this object: it is valid only while the exception lives,
// and assignment changes the text behind it.
const char* io::what() const noexcept { return m_errorMessage; }

// Indexed by internalCodes in the same way; build gives a code of 3 or more no table text.
const char* const Internal::m_errorCodeMessage[3] = {
    "",
    "\"TARVIK\" environment variable not set.",
    "Missing Data in Array",
};

Internal::Internal(internalCodes code, const char* text) : std::exception(), m_errorCode(code) {
    build(m_errorMessage, m_errorCodeMessage, code, text);
}

Internal::Internal(const char* text) : std::exception(), m_errorCode(UNSPECIFIED) {
    copy_text(m_errorMessage, text);
}

Internal::Internal(const Internal& other) : std::exception(), m_errorCode(other.m_errorCode) {
    std::memcpy(m_errorMessage, other.m_errorMessage, sizeof m_errorMessage);
}

Internal& Internal::operator=(const Internal& other) {
    if (this == &other) return *this;
    std::memcpy(m_errorMessage, other.m_errorMessage, sizeof m_errorMessage);
    m_errorCode = other.m_errorCode;
    return *this;
}

Internal::~Internal() noexcept = default;

const char* Internal::what() const noexcept { return m_errorMessage; }

}  // namespace Exception
}  // namespace Tarvik
