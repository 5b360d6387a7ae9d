/*
 * Checks how a new error is wrapped around the one an out parameter already holds. The new error
 * is both returned and written through the pointer, so passing the same variable again builds a
 * chain with the latest error outermost. An empty out parameter adds no underlying error, and a
 * null pointer leaves just the return value.
 */
#include "Frameworks/VeskBase/VBErrors.h"

#include <gtest/gtest.h>

namespace {

const QString Domain = QStringLiteral("TLModelErrorDomain");

TEST(VBWrapUnderlyingError, WrapsWhatTheOutParameterHeld) {
    kit::Error out = kit::Error::make(kit::FoundationErrorDomain, kit::ErrorCode::FileReadCorruptFile, "inner");
    const kit::Error made = VBWrapUnderlyingError(&out, Domain, 4, "Unable to load document.", "Try again.");

    EXPECT_TRUE(out.is(Domain, 4));
    EXPECT_EQ(out.localizedDescription(), "Unable to load document.");
    EXPECT_EQ(out.localizedRecoverySuggestion(), "Try again.");
    ASSERT_NE(out.underlyingError(), nullptr);
    // The old content of `out` has to be taken over before it is overwritten, or the inner error
    // would be lost here.
    EXPECT_TRUE(out.underlyingError()->is(kit::FoundationErrorDomain, kit::ErrorCode::FileReadCorruptFile));
    EXPECT_EQ(out.underlyingError()->localizedDescription(), "inner");
    EXPECT_EQ(made, out);
}

TEST(VBWrapUnderlyingError, EmptyOutParameterGetsNoUnderlyingError) {
    kit::Error out;
    VBWrapUnderlyingError(&out, kit::FoundationErrorDomain, kit::ErrorCode::UserCancelled, {});
    EXPECT_TRUE(out.isUserCancelled());
    EXPECT_EQ(out.underlyingError(), nullptr);
}

TEST(VBWrapUnderlyingError, WithoutOutParameterOnlyReturnsTheError) {
    const kit::Error made = VBWrapUnderlyingError(nullptr, Domain, 9, "Export failed.", {},
                                                  {{QStringLiteral("Type"), QStringLiteral("public.rtf")}});
    EXPECT_TRUE(made.is(Domain, 9));
    EXPECT_EQ(made.userInfo().value("Type").toString(), "public.rtf");
    EXPECT_EQ(made.underlyingError(), nullptr);
}

TEST(VBWrapUnderlyingError, RepeatedWrappingKeepsTheWholeChain) {
    kit::Error out;
    VBWrapUnderlyingError(&out, Domain, 1, "first");
    VBWrapUnderlyingError(&out, Domain, 2, "second");
    VBWrapUnderlyingError(&out, Domain, 3, "third");
    QList<int> codes;
    // Walks from the outermost error inwards: 3 holds 2, 2 holds 1, and 1 was wrapped around an
    // empty error, so its null pointer ends the loop.
    for (const kit::Error* e = &out; e; e = e->underlyingError())
        codes.append(e->code());
    EXPECT_EQ(codes, (QList<int>{3, 2, 1}));
}

} // namespace
