#pragma once

#include "Frameworks/TLModel/TLModelConstants.h"
#include "Platform/Foundation/Error.h"

// Codes of TLModelErrorDomain given by the book, its readers and writers, and the plug-ins.
enum TLModelErrorCode : int {
    TLModelErrorUnknownFileType = 100,  // no reader or writer for the type
    TLModelErrorMalformedFile = 101,    // not well-formed XML, or not the expected document
    TLModelErrorMissingEntry = 102,     // a package or archive without "contents.xml"
    TLModelErrorBadValue = 103,         // a value of the wrong type or out of range
    TLModelErrorTooLarge = 104,         // past the reading limits
    TLModelErrorNewerVersion = 105,     // written by a newer version, and not opened
    TLModelErrorWriteFailed = 106,      // the document could not be built or archived
    TLModelErrorEncryption = 107,       // encrypting or decrypting failed (the underlying error says why)
    TLModelErrorImportFailed = 108,     // an importer or exporter plug-in failed
    TLModelErrorPlugInLoadFailed = 109, // a plug-in module could not be loaded
};

namespace TLModelErrors {
// An error of TLModelErrorDomain; reason goes in the failure reason (what was wrong, where).
inline kit::Error make(int code, const QString& description, const QString& reason = {}) {
    kit::Error error = kit::Error::make(TLModelErrorDomain, code, description);
    if (!reason.isEmpty())
        error.setUserInfoValue(kit::LocalizedFailureReasonKey, reason);
    return error;
}
} // namespace TLModelErrors
