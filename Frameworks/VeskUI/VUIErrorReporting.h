#pragma once

#include <QString>

// User-info key of an error: false tells the error presenter not to offer reporting the error.
inline const QString VUIShouldOfferToReportErrorUserInfoKey = QStringLiteral("VUIShouldOfferToReportError");
