#pragma once

#include <exception>
#include <string>

// The error classes of the platform. Every failure the program reports is one
// of these, carrying the fixed message that the user sees in the error box.
// Messages are UTF-8 text, like every other string of the program.
class Exception : public std::exception {
public:
    explicit Exception(std::string message)
        : m_message(std::move(message))
    {
    }

    const std::string& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_message.c_str(); }
    // The class name as the user-facing tools print it ("EConvertError", ...).
    virtual const char* ClassName() const noexcept { return "Exception"; }

private:
    std::string m_message;
};

// "'%s' is not a valid integer value" and other conversion failures.
class EConvertError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EConvertError"; }

    static EConvertError InvalidInteger(const std::string& text);
};

// File input and output. ErrorCode is the platform's error number behind it.
class EInOutError : public Exception {
public:
    EInOutError(std::string message, int errorCode)
        : Exception(std::move(message))
        , m_errorCode(errorCode)
    {
    }
    const char* ClassName() const noexcept override { return "EInOutError"; }
    int ErrorCode() const noexcept { return m_errorCode; }

    // Maps an errno value onto the message the user sees: "File not found",
    // "Invalid filename", "Too many open files", "File access denied", or
    // "I/O error %d" with the number.
    static EInOutError FromErrno(int error);

private:
    int m_errorCode = 0;
};

// "RichEdit line insertion error" when the results view is full.
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EOutOfResources"; }

    static EOutOfResources LineInsertion();
};

// Failures of the per-user settings store.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "ERegistryException"; }
};
