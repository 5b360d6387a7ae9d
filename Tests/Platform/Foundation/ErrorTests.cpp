/*
 * Checks that an error keeps its domain, code, texts and cause, that a default-built error counts
 * as null, and that an error can be handed back through a pointer that may itself be null.
 */
#include "Platform/Foundation/Error.h"

#include <gtest/gtest.h>

using kit::Error;

TEST(Error, CarriesDomainCodeTextsAndUnderlyingCause) {
    Error cause = Error::make(kit::POSIXErrorDomain, 2, QStringLiteral("No such file or directory"));
    Error error = Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileReadNoSuchFile,
                              QStringLiteral("The file doesn\u2019t exist."), QStringLiteral("Check the name."));
    error.setUnderlyingError(cause);

    EXPECT_TRUE(error.is(kit::FoundationErrorDomain, 260));
    EXPECT_EQ(error.localizedRecoverySuggestion(), QStringLiteral("Check the name."));
    ASSERT_NE(error.underlyingError(), nullptr);
    EXPECT_EQ(error.underlyingError()->code(), 2);

    Error copy = error; // copies share the cause and keep it alive
    // Overwriting the original drops its hold on the cause, so the checks below pass only if the
    // copy holds it too.
    error = Error();
    ASSERT_NE(copy.underlyingError(), nullptr);
    EXPECT_EQ(copy.underlyingError()->localizedDescription(), QStringLiteral("No such file or directory"));
}

TEST(Error, NullErrorAndGenericDescription) {
    Error none;
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(none.localizedDescription().isEmpty());

    // No description is given here, so the text is generated and must contain the numeric code,
    // -1002.
    Error bare(kit::URLErrorDomain, kit::ErrorCode::URLUnsupported);
    EXPECT_FALSE(bare.isNull());
    EXPECT_TRUE(bare.localizedDescription().contains(QStringLiteral("-1002")));

    Error cancelled(kit::FoundationErrorDomain, kit::ErrorCode::UserCancelled);
    EXPECT_TRUE(cancelled.isUserCancelled());

    Error* nowhere = nullptr;
    Error::assign(nowhere, cancelled); // no out-parameter: nothing happens
    Error out;
    Error::assign(&out, cancelled);
    EXPECT_EQ(out, cancelled);
}
