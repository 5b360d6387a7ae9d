/*
 * Builds an error from its parts and puts it in front of the one the caller already held; empty
 * texts are left unset.
 */
#include "Frameworks/VeskBase/VBErrors.h"

kit::Error VBWrapUnderlyingError(kit::Error* outError, const QString& domain, int code, const QString& description,
                                 const QString& recoverySuggestion, const QVariantMap& userInfo) {
    kit::Error error(domain, code, userInfo);
    if (!description.isEmpty())
        error.setLocalizedDescription(description);
    if (!recoverySuggestion.isEmpty())
        error.setLocalizedRecoverySuggestion(recoverySuggestion);
    if (outError) {
        // The old error is attached before the slot is overwritten, or the chain would lose it.
        if (!outError->isNull())
            error.setUnderlyingError(*outError);
        *outError = error;
    }
    return error;
}
