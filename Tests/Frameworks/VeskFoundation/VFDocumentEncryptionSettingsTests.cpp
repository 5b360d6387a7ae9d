/*
 * Seals data under a password, reads it back, and checks which error each bad password or altered
 * header gives. The sealed form has 17 leading bytes, a 4-byte big-endian header length, a JSON
 * header and then the rest, and the header tests cut and rebuild it at those offsets. The hint is
 * readable without the password, both from raw data and through a file wrapper.
 */
#include "Frameworks/VeskFoundation/VFDocumentEncryptionSettings.h"

#include "Platform/Foundation/FileWrapper.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

TEST(VFDocumentEncryptionSettingsTest, PasswordMatchingAndHint) {
    kit::Error error;
    // A null password is refused when the settings are made, so none exist without one.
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
    // The hint comes from the sealed bytes alone, with no password given.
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
    // With the length at offset 17, the JSON starts at 21 and the part after it at 21 + length.
    const quint32 length = qFromBigEndian<quint32>(sealed.constData() + 17);
    QByteArray json = sealed.mid(21, length);
    // Recomputes the length field for the new header, so a case fails for its content and not for
    // a length that no longer fits.
    auto withHeader = [&](const QByteArray& header) {
        QByteArray data = sealed.left(17);
        char size[4];
        qToBigEndian<quint32>(quint32(header.size()), size);
        data.append(size, 4).append(header).append(sealed.mid(21 + length));
        return data;
    };
    // Edits the JSON as text, which works only while the header states the default limit in
    // exactly this form. If nothing were replaced, the data would still decrypt and the case would
    // fail.
    QByteArray costly = json;
    costly.replace(QByteArray("\"mem\":") + QByteArray::number(VFDocumentEncryptionSettings::defaultMemLimit()),
                   "\"mem\":68719476736");
    auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject object = QJsonDocument::fromJson(json).object();
        object.insert(QLatin1String(key), value);
        return withHeader(QJsonDocument(object).toJson(QJsonDocument::Compact));
    };
    // Well-formed numbers beyond what is accepted count as unsupported, while wrong types,
    // fractions and negative values count as damaged. An empty object is unsupported, but text
    // that is not JSON is damaged. The last case claims a header of 4294967295 bytes with nothing
    // behind it.
    const struct {
        QByteArray data;
        int code;
    } cases[] = {
        {withHeader(costly), VFEncryptionErrorUnsupported},
        {with("ops", 32), VFEncryptionErrorUnsupported},
        {with("mem", double(quint64(1) << 30)), VFEncryptionErrorUnsupported},
        {with("ops", 2.5), VFEncryptionErrorDamaged},
        {with("ops", 1e300), VFEncryptionErrorDamaged}, // no defined conversion to an integer
        {with("mem", -65536), VFEncryptionErrorDamaged},
        {with("ops", QStringLiteral("2")), VFEncryptionErrorDamaged},
        {with("salt", 7), VFEncryptionErrorDamaged},
        {with("hint", QJsonArray{1}), VFEncryptionErrorDamaged},
        {withHeader("not json"), VFEncryptionErrorDamaged},
        {withHeader("{}"), VFEncryptionErrorUnsupported},
        {sealed.left(16) + char(2) + sealed.mid(17), VFEncryptionErrorUnsupported},
        {sealed.left(17) + QByteArray("\xff\xff\xff\xff", 4), VFEncryptionErrorDamaged},
    };
    for (const auto& c : cases) {
        kit::Error error;
        // The password is the right one, so each refusal is due to the altered data.
        EXPECT_FALSE(VFDocumentEncryptionSettings::decryptData(c.data, QStringLiteral("pw"), nullptr, &error));
        EXPECT_EQ(error.code(), c.code) << c.data.mid(21, 160).toStdString();
    }
    kit::Error error;
    // Reading the hint checks the rest of the header too: the hint itself is intact here, yet the
    // bad "ops" value blocks it.
    EXPECT_FALSE(VFDocumentEncryptionSettings::passwordHintForData(with("ops", 32), &error));
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("The document's encryption settings are not supported."));
}

TEST(VFDocumentEncryptionSettingsTest, DecryptFileWrapperTellsOnlyWhatItMayWithoutPassword) {
    auto settings = VFDocumentEncryptionSettings::settingsWithPassword(QStringLiteral("pw"), QStringLiteral("hint"));
    auto file = kit::FileWrapper::regularFileWithContents(settings->encryptData("zip"), QStringLiteral("a.tloutline"));
    std::shared_ptr<VFEncryptionInfo> info;
    // Opening fails without a password, but info is still filled in so that a caller can show the
    // hint.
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
    // Unencrypted input needs no password: the same wrapper comes back, and info ends up empty,
    // which tells the two kinds of file apart.
    EXPECT_EQ(VFDocumentEncryptionSettings::decryptFileWrapper(plain, &info, std::nullopt), plain);
    EXPECT_FALSE(info);
}
