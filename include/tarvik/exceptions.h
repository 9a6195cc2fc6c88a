// The exceptions the public classes throw.
#ifndef TARVIK_EXCEPTIONS_H
#define TARVIK_EXCEPTIONS_H

#include <tarvik/export.h>

#include <exception>

namespace Tarvik {
namespace Exception {

// Errors in what the caller passed in. what() is the code's fixed message,
// followed by ": " and the text when the text is not null, cut at 1023
// characters.
//
// The library raises INVALID_UNIT, INVALID_HEARING_AID_STYLE,
// INVALID_TRANSDUCER_STYLE, INVALID_TRANSFORM_TYPE, INVALID_OUTPUT_FORMAT,
// INVALID_METHOD (a transform procedure), INVALID_PROGRAM_SELECTION,
// UNSUPPORTED_CLIENT and INVALID_CIRCUIT for enumeration values outside their
// range (kelvra.h names them at each call), MISSING_USER_DATA for a container
// index outside it (levels.h) and CHANNEL_ARRAY_BOUND_LIMITS for a channel
// outside the array (channel_array.h). The other codes (UNSPECIFIED, the IO
// region codes, INVALID_VENTING_SIZE, INVALID_INPUT_SIGNAL,
// INVALID_FREQUENCY, OCL, the MISSING_* codes of a transform, transducer,
// input signal or container) are never raised by the library; they keep
// their values and messages for callers that build their own exceptions.
// OCL (15) stands for no condition of this library: its message is the bare
// "OCL".
class TARVIK_API io : public std::exception {
  public:
    enum Codes : int {
        UNSPECIFIED = 0,
        BELOW_IO_REGION,
        ABOVE_IO_REGION,
        INVALID_UNIT,
        INVALID_HEARING_AID_STYLE,
        INVALID_VENTING_SIZE,
        INVALID_INPUT_SIGNAL,
        INVALID_TRANSDUCER_STYLE,
        INVALID_TRANSFORM_TYPE,
        INVALID_OUTPUT_FORMAT,
        INVALID_METHOD,
        INVALID_FREQUENCY,
        INVALID_PROGRAM_SELECTION,
        UNSUPPORTED_CLIENT,
        INVALID_CIRCUIT,
        OCL,
        MISSING_TRANSFORM,
        MISSING_TRANSDUCER,
        MISSING_INPUT_SIGNAL,
        MISSING_DATACONTAINER,
        MISSING_USER_DATA,
        CHANNEL_ARRAY_BOUND_LIMITS
    };

    io(Codes code, const char* text);  // text may be null
    explicit io(const char* text);     // UNSPECIFIED; what() is the text alone
    io(const io& other);
    io& operator=(const io& other);
    ~io() noexcept override;
    const char* what() const noexcept override;

    // The code this exception was made with (UNSPECIFIED for the text-only form).
    Codes code() const noexcept { return m_errorCode; }

  private:
    char m_errorMessage[1024];
    Codes m_errorCode;
    static const char* const m_errorCodeMessage[22];
};

// Errors of the library's own set-up; public for callers, never raised by the
// library (it reads no environment variable). Messages as io's, cut at 255.
class TARVIK_API Internal : public std::exception {
  public:
    enum internalCodes : int {
        UNSPECIFIED = 0,
        ENVIRONMENT_VARIABLE_NOT_SET,
        MISSING_DATA_IN_ARRAY
    };

    Internal(internalCodes code, const char* text);
    explicit Internal(const char* text);
    Internal(const Internal& other);
    Internal& operator=(const Internal& other);
    ~Internal() noexcept override;
    const char* what() const noexcept override;

    internalCodes code() const noexcept { return m_errorCode; }

  private:
    char m_errorMessage[256];
    internalCodes m_errorCode;
    static const char* const m_errorCodeMessage[3];
};

}  // namespace Exception
}  // namespace Tarvik

#endif
