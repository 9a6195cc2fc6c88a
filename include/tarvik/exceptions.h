// The exceptions the public classes throw.
#ifndef TARVIK_EXCEPTIONS_H
#define TARVIK_EXCEPTIONS_H

#include <tarvik/export.h>

#include <exception>

namespace Tarvik {
namespace Exception {

// Errors in what the caller passed in.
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

    io(Codes code, const char* text);
    explicit io(const char* text);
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

// Errors of the library's own set-up; public for callers, never raised by the library.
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
