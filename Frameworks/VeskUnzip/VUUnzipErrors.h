#pragma once

#include <QString>

inline const QString VUUnzipErrorDomain = QStringLiteral("com.veskgroup.VeskUnzip");

// Codes of VUUnzipErrorDomain.
enum VUUnzipErrorCode : int {
    VUUnzipErrorNotAZipArchive = 1,  // the data is no zip archive at all
    VUUnzipErrorDamaged = 2,         // a zip archive, but truncated or corrupt
    VUUnzipErrorUnsafeEntryName = 3, // an entry's name would leave the archive (absolute, "..", backslashes)
    VUUnzipErrorTooLarge = 4,        // an entry or the whole archive unpacks to more than the limits allow
    VUUnzipErrorNoSuchEntry = 5,
    VUUnzipErrorUnsupported = 6, // encrypted entries, unknown compression methods
};
