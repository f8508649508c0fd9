/*
 * Factory functions that give each exception its fixed message; FromErrno also keeps the errno
 * value.
 */
#include "platform/core/Exceptions.h"

#include <cerrno>

EConvertError EConvertError::InvalidInteger(const std::string& text)
{
    return EConvertError("'" + text + "' is not a valid integer value");
}

EOutOfResources EOutOfResources::LineInsertion()
{
    return EOutOfResources("RichEdit line insertion error");
}

EInOutError EInOutError::FromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return EInOutError("File not found", error);
    case ENOTDIR:
        return EInOutError("Invalid filename", error);
    case EMFILE:
    case ENFILE:
        return EInOutError("Too many open files", error);
    case EACCES:
    case EPERM:
        return EInOutError("File access denied", error);
    default:
        // Any other code keeps only its number, e.g. 28 gives "I/O error 28".
        return EInOutError("I/O error " + std::to_string(error), error);
    }
}
