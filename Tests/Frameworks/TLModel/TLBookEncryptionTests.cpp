#include "BookFixture.h"

#include "Frameworks/VeskFoundation/VFDocumentEncryptionSettings.h"

#include <QtEndian>

namespace {

class TLBookEncryptionTest : public BookFixture {
public:
    void encrypt(const QString& password = QStringLiteral("secret pw"), const QString& hint = QStringLiteral("pet")) {
        fill();
        kit::Error error;
        auto settings = VFDocumentEncryptionSettings::settingsWithPassword(password, hint, &error);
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
    EXPECT_FALSE(copy.readFromFileWrapper(wrapper, {}, nullptr, nullptr, nullptr, &error));
    EXPECT_EQ(error.code(), TLModelErrorEncryption);
}

TEST_F(TLBookEncryptionTest, DamagedOrTruncatedCiphertextIsAnErrorNotGarbage) {
    encrypt();
    const QByteArray bytes = write(TLUTI::tloutline())->regularFileContents();
    QByteArray flipped = bytes;
    flipped[flipped.size() - 20] = char(flipped[flipped.size() - 20] ^ 0x40);
    QByteArray header = bytes;
    header[30] = char(header[30] ^ 0x01); // inside the authenticated header
    const QList<QByteArray> damaged = {flipped, bytes.left(bytes.size() - 5), bytes.left(40), bytes.left(18), header};
    for (const QByteArray& data : damaged) {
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
    auto wrapper = previewedWrite(TLUTI::tloutlinePackage());
    ASSERT_TRUE(wrapper->isDirectory());
    EXPECT_TRUE(wrapper->fileWrapperForKey(QStringLiteral("previews")));
    EXPECT_FALSE(VFDocumentEncryptionSettings::fileWrapperMayBeEncrypted(*wrapper));
}

TEST(VFDocumentEncryptionSettingsTest, PasswordMatchingAndHint) {
    kit::Error error;
    EXPECT_FALSE(VFDocumentEncryptionSettings::settingsWithPassword(QString(), {}, &error));
    EXPECT_EQ(error.code(), VFEncryptionErrorNoPassword);
    auto settings = VFDocumentEncryptionSettings::settingsWithPassword(QStringLiteral("pässwörd"), QStringLiteral("h"));
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->passwordDidMatch(QStringLiteral("pässwörd")));
    EXPECT_FALSE(settings->passwordDidMatch(QStringLiteral("passwort")));
    EXPECT_FALSE(settings->passwordDidMatch(std::nullopt)); // nothing stored to compare with
    EXPECT_FALSE(settings->passwordDidMatch(QString()));
    EXPECT_EQ(settings->passwordHint(), QStringLiteral("h"));

    const QByteArray sealed = settings->encryptData(QByteArrayLiteral("payload"));
    EXPECT_NE(sealed, settings->encryptData(QByteArrayLiteral("payload"))); // a fresh nonce each time
    EXPECT_EQ(VFDocumentEncryptionSettings::passwordHintForData(sealed), QStringLiteral("h"));
    EXPECT_EQ(VFDocumentEncryptionSettings::decryptData(sealed, QStringLiteral("pässwörd")), QByteArray("payload"));
    EXPECT_FALSE(VFDocumentEncryptionSettings::decryptData(sealed, QStringLiteral("x"), nullptr, &error));
    EXPECT_EQ(error.code(), VFEncryptionErrorWrongPassword);
    EXPECT_FALSE(
        VFDocumentEncryptionSettings::decryptData(QByteArrayLiteral("plain"), QStringLiteral("x"), nullptr, &error));
    EXPECT_EQ(error.code(), VFEncryptionErrorNotEncrypted);
}

TEST(VFDocumentEncryptionSettingsTest, HostileHeadersAreRefusedBeforeAnyKeyIsDerived) {
    auto settings = VFDocumentEncryptionSettings::settingsWithPassword(QStringLiteral("pw"));
    const QByteArray sealed = settings->encryptData(QByteArrayLiteral("payload"));
    const quint32 length = qFromBigEndian<quint32>(sealed.constData() + 17);
    QByteArray json = sealed.mid(21, length);
    auto withHeader = [&](const QByteArray& header) {
        QByteArray data = sealed.left(17);
        char size[4];
        qToBigEndian<quint32>(quint32(header.size()), size);
        data.append(size, 4).append(header).append(sealed.mid(21 + length));
        return data;
    };
    QByteArray costly = json;
    costly.replace(QByteArray("\"mem\":") + QByteArray::number(VFDocumentEncryptionSettings::defaultMemLimit()),
                   "\"mem\":68719476736");
    const struct {
        QByteArray data;
        int code;
    } cases[] = {
        {withHeader(costly), VFEncryptionErrorUnsupported},
        {withHeader("not json"), VFEncryptionErrorDamaged},
        {withHeader("{}"), VFEncryptionErrorUnsupported},
        {sealed.left(16) + char(2) + sealed.mid(17), VFEncryptionErrorUnsupported},
        {sealed.left(17) + QByteArray("\xff\xff\xff\xff", 4), VFEncryptionErrorDamaged},
    };
    for (const auto& c : cases) {
        kit::Error error;
        EXPECT_FALSE(VFDocumentEncryptionSettings::decryptData(c.data, QStringLiteral("pw"), nullptr, &error));
        EXPECT_EQ(error.code(), c.code) << c.data.left(60).toStdString();
    }
}

TEST(VFDocumentEncryptionSettingsTest, DecryptFileWrapperTellsOnlyWhatItMayWithoutPassword) {
    auto settings = VFDocumentEncryptionSettings::settingsWithPassword(QStringLiteral("pw"), QStringLiteral("hint"));
    auto file = kit::FileWrapper::regularFileWithContents(settings->encryptData("zip"), QStringLiteral("a.tloutline"));
    std::shared_ptr<VFEncryptionInfo> info;
    EXPECT_FALSE(VFDocumentEncryptionSettings::decryptFileWrapper(file, &info, std::nullopt));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->passwordHint(), QStringLiteral("hint"));
    QVariantMap attributes;
    info->addMetadata(attributes);
    EXPECT_TRUE(attributes.isEmpty());
    auto opened = VFDocumentEncryptionSettings::decryptFileWrapper(file, &info, QStringLiteral("pw"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->regularFileContents(), QByteArray("zip"));
    auto plain = kit::FileWrapper::regularFileWithContents("<outline/>");
    EXPECT_EQ(VFDocumentEncryptionSettings::decryptFileWrapper(plain, &info, std::nullopt), plain);
    EXPECT_FALSE(info);
}
