/*
 * Checks that a book saved with a password opens again only with that password, shows none of its
 * text in the saved bytes, and is refused when the data is damaged. Each test calls encrypt()
 * first, because the settings have to be on the book when it is written. The wrapper that comes
 * out is then searched directly or read into a separate TLBook, with a ScriptedPasswords delegate
 * answering in place of the user.
 */
#include "BookFixture.h"

#include "Frameworks/VeskFoundation/VFDocumentEncryptionSettings.h"

namespace {

class TLBookEncryptionTest : public BookFixture {
public:
    void encrypt(const QString& password = QStringLiteral("secret pw"), const QString& hint = QStringLiteral("pet")) {
        fill();
        kit::Error error;
        auto settings = VFDocumentEncryptionSettings::settingsWithPassword(password, hint, &error);
        // ASSERT_TRUE returns from the function it stands in, so encrypt() has to stay void.
        ASSERT_TRUE(settings) << error.localizedDescription().toStdString();
        book.setEncryptionSettings(settings);
    }
    std::shared_ptr<kit::FileWrapper> previewedWrite(const QString& type) {
        return write(type, [](TLPreviewAdder& adder) {
            adder.addPreviewImageData(QByteArrayLiteral("jpeg"), QStringLiteral("public.jpeg"), 10, 13);
        });
    }
};

} // namespace

TEST_F(TLBookEncryptionTest, RightPasswordAfterAWrongOneOpensEverything) {
    encrypt();
    auto wrapper = previewedWrite(TLUTI::tloutlinePackage());
    ASSERT_TRUE(wrapper && wrapper->isRegularFile()); // always one file, whatever the type
    EXPECT_TRUE(VFDocumentEncryptionSettings::fileWrapperMayBeEncrypted(*wrapper));

    ScriptedPasswords delegate({QStringLiteral("wrong"), QStringLiteral("secret pw")});
    TLBook copy;
    QList<std::shared_ptr<TLEditorState>> states;
    kit::Error error;
    ASSERT_TRUE(copy.readFromFileWrapper(wrapper, {}, nullptr, &states, &delegate, &error))
        << error.localizedFailureReason().toStdString();
    // The count given with each prompt starts at 1, so the wrong password leads to prompt 2 and
    // the right one ends the asking.
    EXPECT_EQ(delegate.counts, (QList<int>{1, 2}));
    EXPECT_EQ(delegate.hints, (QStringList{QStringLiteral("pet"), QStringLiteral("pet")}));
    expectSameOutline(outline(), *copy.outline());
    EXPECT_EQ(copy.metadata(), book.metadata());
    ASSERT_TRUE(copy.encryptionSettings());
    EXPECT_TRUE(copy.encryptionSettings()->passwordDidMatch(QStringLiteral("secret pw")));
    EXPECT_EQ(states.size(), 1);
}

TEST_F(TLBookEncryptionTest, NothingOfTheContentsIsInTheClear) {
    encrypt();
    const QByteArray bytes = previewedWrite(TLUTI::tloutline())->regularFileContents();
    // Entry names are searched as well as text: a zip holds names uncompressed, so they would show
    // up even where the compressed contents hide the words.
    for (const char* clear : {"Alpha", "Plan", "contents.xml", "metadata.xml", "previews", "Ann", "secret pw"})
        EXPECT_FALSE(bytes.contains(clear)) << clear;
    EXPECT_TRUE(bytes.startsWith("TandrelEncrypted"));
}

TEST_F(TLBookEncryptionTest, CancelledPromptAndMissingDelegateFail) {
    encrypt();
    auto wrapper = write(TLUTI::tloutline());
    ScriptedPasswords cancels;
    kit::Error error;
    TLBook copy;
    const TLOutline* before = copy.outline();
    EXPECT_FALSE(copy.readFromFileWrapper(wrapper, {}, nullptr, nullptr, &cancels, &error));
    EXPECT_TRUE(error.isUserCancelled());
    EXPECT_EQ(copy.outline(), before); // a failed read leaves the book as it was
    // With no delegate there is nobody to ask, which is reported as an encryption error and not as
    // a cancel.
    EXPECT_FALSE(copy.readFromFileWrapper(wrapper, {}, nullptr, nullptr, nullptr, &error));
    EXPECT_EQ(error.code(), TLModelErrorEncryption);
}

TEST_F(TLBookEncryptionTest, DamagedOrTruncatedCiphertextIsAnErrorNotGarbage) {
    encrypt();
    const QByteArray bytes = write(TLUTI::tloutline())->regularFileContents();
    QByteArray flipped = bytes;
    // One bit changes and the length stays the same, so only a check of the contents can notice
    // it.
    flipped[flipped.size() - 20] = char(flipped[flipped.size() - 20] ^ 0x40);
    QByteArray header = bytes;
    header[30] = char(header[30] ^ 0x01); // inside the authenticated header
    // The marker "TandrelEncrypted" is 16 bytes long, so even the 18-byte cut still begins like an
    // encrypted file.
    const QList<QByteArray> damaged = {flipped, bytes.left(bytes.size() - 5), bytes.left(40), bytes.left(18), header};
    for (const QByteArray& data : damaged) {
        // The right password is given at the first prompt, so a failure comes from the data and
        // not from the password.
        ScriptedPasswords delegate({QStringLiteral("secret pw")});
        kit::Error error;
        TLBook copy;
        EXPECT_FALSE(copy.readFromFileWrapper(kit::FileWrapper::regularFileWithContents(data), {}, nullptr, nullptr,
                                              &delegate, &error))
            << data.size();
        EXPECT_TRUE(error) << data.size();
    }
}

TEST_F(TLBookEncryptionTest, RemovingTheSettingsSavesInTheClearAgain) {
    encrypt();
    book.setEncryptionSettings(nullptr);
    book.setTypeOfFileOnDisk(TLBookTypeOfFileOnDiskPackage);
    auto wrapper = previewedWrite(TLUTI::tloutlinePackage());
    ASSERT_TRUE(wrapper->isDirectory());
    EXPECT_TRUE(wrapper->fileWrapperForKey(QStringLiteral("previews")));
    EXPECT_FALSE(VFDocumentEncryptionSettings::fileWrapperMayBeEncrypted(*wrapper));
}
