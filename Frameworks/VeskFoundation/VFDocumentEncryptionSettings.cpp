/*
 * Encrypts a document with a key derived from a password, and reads such files back. A file is a
 * fixed prefix, a JSON header with the salt, nonce and derivation costs, then the ciphertext with
 * its tag. Reading goes through readHeader, which checks every header field before deriveSettings
 * spends time and memory on the key. A settings object keeps the key with its salt and costs, so
 * encryptData can write again without the password.
 */
#include "Frameworks/VeskFoundation/VFDocumentEncryptionSettings.h"

#include "Platform/Foundation/FileWrapper.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QtEndian>

#include <cmath>

#include <sodium.h>

namespace {

// 16 bytes long; the offsets 16 and 17 used in this file depend on that.
const QByteArray kMagic = QByteArrayLiteral("TandrelEncrypted");
constexpr char kFormat = 1;
// Magic, one format byte and the four-byte header length: 21 bytes before the JSON begins.
constexpr int kPrefixLength = 16 + 1 + 4;
constexpr quint32 kMaxHeaderLength = 64 * 1024;
// Costs a hostile file may ask for before we refuse to derive a key.
// The most work a header may ask of each password attempt: what the writer uses, with a margin. More would let a
// file hold the program for many seconds and gigabytes per attempt.
constexpr quint64 kMaxOpsLimit = 4;
// 256 MiB, in bytes. The defaults used for new documents must stay within both limits, or
// readHeader would refuse files that encryptData has just written.
constexpr quint64 kMaxMemLimit = quint64(256) << 20;
const QString kKdfName = QStringLiteral("argon2id13");

kit::Error makeError(int code, const QString& description) {
    return kit::Error::make(VFEncryptionErrorDomain, code, description);
}

bool sodiumReady(kit::Error* error) {
    // Runs once per process and the outcome is remembered, a failure included. sodium_init answers
    // 1 when the library was already started, which counts as ready.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        kit::Error::assign(
            error, makeError(VFEncryptionErrorCrypto, QStringLiteral("The encryption library could not start.")));
    return ready;
}

struct Header {
    QByteArray prefixAndHeader; // additional data of the ciphertext
    QByteArray salt;
    QByteArray nonce;
    quint64 opsLimit = 0;
    quint64 memLimit = 0;
    QString hint;
    qsizetype ciphertextOffset = 0;
};

// Checks from the outside in: magic, format, length, JSON, then the single fields. Nothing here is
// authenticated yet, because the tag can be checked only once a key has been derived from these
// values.
std::optional<Header> readHeader(const QByteArray& data, kit::Error* error) {
    if (!VFDocumentEncryptionSettings::dataMayBeEncrypted(data)) {
        kit::Error::assign(error,
                           makeError(VFEncryptionErrorNotEncrypted, QStringLiteral("The file is not encrypted.")));
        return std::nullopt;
    }
    // The magic check has ensured that this byte exists. It is tested before the length, so a file
    // of another format is reported as unsupported even when it is short.
    if (data.at(16) != kFormat) {
        kit::Error::assign(error, makeError(VFEncryptionErrorUnsupported,
                                            QStringLiteral("The file was encrypted by a newer version.")));
        return std::nullopt;
    }
    const kit::Error damaged =
        makeError(VFEncryptionErrorDamaged, QStringLiteral("The encrypted file is damaged or incomplete."));
    if (data.size() < kPrefixLength) {
        kit::Error::assign(error, damaged);
        return std::nullopt;
    }
    const quint32 length = qFromBigEndian<quint32>(data.constData() + 17);
    // A length of 100 needs at least 121 bytes of data. The sum is made in qsizetype so that it
    // cannot wrap in 32 bits.
    if (length > kMaxHeaderLength || qsizetype(kPrefixLength) + qsizetype(length) > data.size()) {
        kit::Error::assign(error, damaged);
        return std::nullopt;
    }
    const QByteArray json = data.mid(kPrefixLength, length);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        kit::Error::assign(error, damaged);
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    Header header;
    // The raw bytes are kept instead of the parsed JSON: the tag covers them exactly, and writing
    // the object out again could change spacing or key order.
    header.prefixAndHeader = data.left(kPrefixLength + length);
    header.salt = QByteArray::fromBase64(object.value(QStringLiteral("salt")).toString().toLatin1());
    header.nonce = QByteArray::fromBase64(object.value(QStringLiteral("nonce")).toString().toLatin1());
    if (object.value(QStringLiteral("kdf")).toString() != kKdfName) {
        kit::Error::assign(error, makeError(VFEncryptionErrorUnsupported,
                                            QStringLiteral("The file uses an unknown kind of encryption.")));
        return std::nullopt;
    }
    // Every field of its JSON type first; the costs whole numbers a double holds exactly, so that converting them is
    // defined.
    auto wholeNumber = [&](const QString& key) -> std::optional<quint64> {
        const QJsonValue value = object.value(key);
        if (!value.isDouble())
            return std::nullopt;
        const double number = value.toDouble();
        // The bound is 2 to the power 53, up to which a double holds every whole number. So 3
        // passes, while 3.5 and -1 give none; a missing key or the string "3" has already failed
        // the type test.
        if (!(number >= 0 && number <= 9007199254740992.0) || std::floor(number) != number)
            return std::nullopt;
        return quint64(number);
    };
    const std::optional<quint64> ops = wholeNumber(QStringLiteral("ops"));
    const std::optional<quint64> mem = wholeNumber(QStringLiteral("mem"));
    const QJsonValue hint = object.value(QStringLiteral("hint"));
    // toString gives an empty string for a value of another type, so the types are tested apart
    // from the contents. The hint alone may be absent.
    if (!object.value(QStringLiteral("salt")).isString() || !object.value(QStringLiteral("nonce")).isString() ||
        !(hint.isUndefined() || hint.isString())) {
        kit::Error::assign(error, damaged);
        return std::nullopt;
    }
    header.hint = hint.toString();
    header.ciphertextOffset = kPrefixLength + length;
    // libsodium reads fixed numbers of bytes through bare pointers, so a shorter salt or nonce
    // would be read past its end. The Base64 decoder skips invalid characters, and text damaged
    // that way usually shows up here as a wrong length.
    if (header.salt.size() != crypto_pwhash_SALTBYTES ||
        header.nonce.size() != crypto_aead_xchacha20poly1305_ietf_NPUBBYTES || !ops || !mem) {
        kit::Error::assign(error, damaged);
        return std::nullopt;
    }
    header.opsLimit = *ops;
    header.memLimit = *mem;
    // The lower bounds are libsodium's own, below which the derivation fails.
    if (header.opsLimit < crypto_pwhash_OPSLIMIT_MIN || header.opsLimit > kMaxOpsLimit ||
        header.memLimit < crypto_pwhash_MEMLIMIT_MIN || header.memLimit > kMaxMemLimit) {
        kit::Error::assign(error, makeError(VFEncryptionErrorUnsupported,
                                            QStringLiteral("The document's encryption settings are not supported.")));
        return std::nullopt;
    }
    // The tag alone must fit, which keeps the payload size computed in decryptData from going
    // negative. A file with exactly the tag left holds an empty payload.
    if (data.size() - header.ciphertextOffset < qsizetype(crypto_aead_xchacha20poly1305_ietf_ABYTES)) {
        kit::Error::assign(error, damaged);
        return std::nullopt;
    }
    return header;
}

} // namespace

// Used only for new passwords. Each file records its own costs, so changing a default leaves
// existing files readable as long as they stay within the limits above.
quint64 VFDocumentEncryptionSettings::defaultOpsLimit() {
    return crypto_pwhash_OPSLIMIT_MODERATE;
}
quint64 VFDocumentEncryptionSettings::defaultMemLimit() {
    return crypto_pwhash_MEMLIMIT_MODERATE;
}

VFDocumentEncryptionSettings::~VFDocumentEncryptionSettings() {
    // sodium_free overwrites the key before it releases the memory.
    if (m_key)
        sodium_free(m_key);
}

// The same password, salt and costs give the same key, which both decryption and passwordDidMatch
// rely on. The call is slow and memory-hungry by design of Argon2id, so keep it out of loops. The
// salt must already have the full length, as only its pointer is passed on.
VFDocumentEncryptionSettings::Ptr VFDocumentEncryptionSettings::deriveSettings(const QString& password,
                                                                               const QByteArray& salt, quint64 opsLimit,
                                                                               quint64 memLimit, const QString& hint,
                                                                               kit::Error* error) {
    if (!sodiumReady(error))
        return nullptr;
    Ptr settings(new VFDocumentEncryptionSettings);
    settings->m_key = static_cast<unsigned char*>(sodium_malloc(crypto_aead_xchacha20poly1305_ietf_KEYBYTES));
    if (!settings->m_key) {
        kit::Error::assign(error, makeError(VFEncryptionErrorCrypto, QStringLiteral("Out of secure memory.")));
        return nullptr;
    }
    QByteArray utf8 = password.toUtf8();
    const int result = crypto_pwhash(settings->m_key, crypto_aead_xchacha20poly1305_ietf_KEYBYTES, utf8.constData(),
                                     quint64(utf8.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                                     opsLimit, size_t(memLimit), crypto_pwhash_ALG_ARGON2ID13);
    // Wipes the UTF-8 copy before the result is looked at, so the failure path clears it too. The
    // caller's QString is not touched.
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    if (result != 0) {
        kit::Error::assign(
            error, makeError(VFEncryptionErrorCrypto, QStringLiteral("The key could not be derived (out of memory).")));
        return nullptr;
    }
    // Kept because encryptData must write them into the header; without them the key could not be
    // derived again from the password.
    settings->m_salt = salt;
    settings->m_opsLimit = opsLimit;
    settings->m_memLimit = memLimit;
    settings->m_hint = hint;
    return settings;
}

VFDocumentEncryptionSettings::Ptr
VFDocumentEncryptionSettings::settingsWithPassword(const QString& password, const QString& hint, kit::Error* error) {
    if (password.isEmpty()) {
        kit::Error::assign(error, makeError(VFEncryptionErrorNoPassword, QStringLiteral("A password is required.")));
        return nullptr;
    }
    if (!sodiumReady(error))
        return nullptr;
    // A fresh salt makes two documents with the same password use different keys.
    QByteArray salt(crypto_pwhash_SALTBYTES, Qt::Uninitialized);
    randombytes_buf(salt.data(), size_t(salt.size()));
    return deriveSettings(password, salt, defaultOpsLimit(), defaultMemLimit(), hint, error);
}

bool VFDocumentEncryptionSettings::passwordDidMatch(const std::optional<QString>& password) const {
    if (!password || password->isEmpty() || !m_key)
        return false;
    // Derives a key again with the stored salt and costs, so a check takes as long as opening the
    // file. sodium_memcmp takes the same time wherever the keys differ. A failed derivation also
    // counts as no match.
    Ptr other = deriveSettings(*password, m_salt, m_opsLimit, m_memLimit, m_hint, nullptr);
    return other && sodium_memcmp(other->m_key, m_key, crypto_aead_xchacha20poly1305_ietf_KEYBYTES) == 0;
}

// An empty result means failure: even an empty payload yields a prefix, a header and a tag.
QByteArray VFDocumentEncryptionSettings::encryptData(const QByteArray& payload, kit::Error* error) const {
    if (!m_key) {
        kit::Error::assign(error, makeError(VFEncryptionErrorNoPassword, QStringLiteral("No password is set.")));
        return {};
    }
    if (!sodiumReady(error))
        return {};
    // The key stays the same from save to save, so each call needs a new nonce; repeating one
    // under the same key would break the cipher. At 24 bytes, random nonces are long enough not to
    // collide in practice.
    QByteArray nonce(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, Qt::Uninitialized);
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    QJsonObject object{{QStringLiteral("kdf"), kKdfName},
                       {QStringLiteral("ops"), double(m_opsLimit)},
                       {QStringLiteral("mem"), double(m_memLimit)},
                       {QStringLiteral("salt"), QString::fromLatin1(m_salt.toBase64())},
                       {QStringLiteral("nonce"), QString::fromLatin1(nonce.toBase64())}};
    // The hint is stored readable, since it must be shown before the password is known. The tag
    // still covers it, so a later change makes decryption fail.
    if (!m_hint.isEmpty())
        object.insert(QStringLiteral("hint"), m_hint);
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);

    QByteArray out = kMagic;
    out.append(kFormat);
    char length[4];
    qToBigEndian<quint32>(quint32(json.size()), length);
    out.append(length, 4);
    out.append(json);
    // All bytes before this offset are the additional data, so the header must be complete by now.
    // With 150 bytes of JSON the offset is 171, and a payload of 1000 bytes makes a file of 171 +
    // 1000 + 16 = 1187.
    const qsizetype offset = out.size();
    // Resized before the pointers are taken, because growing the array may move it.
    out.resize(offset + payload.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES);
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        reinterpret_cast<unsigned char*>(out.data() + offset), &written,
        reinterpret_cast<const unsigned char*>(payload.constData()), quint64(payload.size()),
        reinterpret_cast<const unsigned char*>(out.constData()), quint64(offset), nullptr,
        reinterpret_cast<const unsigned char*>(nonce.constData()), m_key);
    out.resize(offset + qsizetype(written));
    return out;
}

std::optional<QByteArray> VFDocumentEncryptionSettings::decryptData(const QByteArray& data, const QString& password,
                                                                    Ptr* settings, kit::Error* error) {
    std::optional<Header> header = readHeader(data, error);
    if (!header)
        return std::nullopt;
    // settingsWithPassword never accepts an empty password, so this answers at once without a
    // derivation.
    if (password.isEmpty()) {
        kit::Error::assign(error, makeError(VFEncryptionErrorWrongPassword, QStringLiteral("Incorrect password")));
        return std::nullopt;
    }
    Ptr derived = deriveSettings(password, header->salt, header->opsLimit, header->memLimit, header->hint, error);
    if (!derived)
        return std::nullopt;
    const qsizetype cipherLength = data.size() - header->ciphertextOffset;
    QByteArray payload(cipherLength - qsizetype(crypto_aead_xchacha20poly1305_ietf_ABYTES), Qt::Uninitialized);
    unsigned long long length = 0;
    // The tag is verified with the same prefix and header bytes that were passed in when
    // encrypting; a change to any of them fails here just as a changed ciphertext does.
    const int result = crypto_aead_xchacha20poly1305_ietf_decrypt(
        reinterpret_cast<unsigned char*>(payload.data()), &length, nullptr,
        reinterpret_cast<const unsigned char*>(data.constData() + header->ciphertextOffset), quint64(cipherLength),
        reinterpret_cast<const unsigned char*>(header->prefixAndHeader.constData()),
        quint64(header->prefixAndHeader.size()), reinterpret_cast<const unsigned char*>(header->nonce.constData()),
        derived->m_key);
    if (result != 0) {
        // The tag covers header and ciphertext: a wrong password and altered bytes look the same.
        kit::Error::assign(error, makeError(VFEncryptionErrorWrongPassword,
                                            QStringLiteral("Incorrect password, or the encrypted file is damaged.")));
        return std::nullopt;
    }
    payload.resize(qsizetype(length));
    // Handed over only after the tag matched, so the caller's settings stay as they were on
    // failure. They let the document be saved again under the same password and salt.
    if (settings)
        *settings = derived;
    return payload;
}

bool VFDocumentEncryptionSettings::dataMayBeEncrypted(const QByteArray& data) {
    // More than 16 bytes, so that the format byte after the magic can be read. This looks at the
    // magic only; readHeader decides whether the rest is usable.
    return data.size() > 16 && data.startsWith(kMagic);
}

bool VFDocumentEncryptionSettings::fileWrapperMayBeEncrypted(const kit::FileWrapper& wrapper) {
    return wrapper.isRegularFile() && dataMayBeEncrypted(wrapper.regularFileContents());
}

bool VFDocumentEncryptionSettings::fileMayBeEncrypted(const QString& path) {
    QFile file(path);
    // Tested before opening, so a folder or a pipe is never opened. A file that cannot be read
    // also answers false.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    // 17 bytes are enough for the test, so a large document is not loaded.
    return dataMayBeEncrypted(file.read(kMagic.size() + 1));
}

// Needs no password and derives no key. None means the header could not be read; an empty string
// means that it carries no hint.
std::optional<QString> VFDocumentEncryptionSettings::passwordHintForData(const QByteArray& data, kit::Error* error) {
    std::optional<Header> header = readHeader(data, error);
    if (!header)
        return std::nullopt;
    return header->hint;
}

// A plain wrapper comes back as the same object, and an encrypted one as a new wrapper with the
// decrypted contents. A null result has several causes, which the caller tells apart by info and
// error.
std::shared_ptr<kit::FileWrapper>
VFDocumentEncryptionSettings::decryptFileWrapper(const std::shared_ptr<kit::FileWrapper>& wrapper,
                                                 std::shared_ptr<VFEncryptionInfo>* info,
                                                 const std::optional<QString>& password, kit::Error* error) {
    // Cleared first, so that info is set after the call only when an encrypted file with a
    // readable header was found.
    if (info)
        info->reset();
    if (!wrapper)
        return nullptr;
    if (!fileWrapperMayBeEncrypted(*wrapper))
        return wrapper;
    const QByteArray data = wrapper->regularFileContents();
    std::optional<Header> header = readHeader(data, error);
    if (!header)
        return nullptr;
    if (info)
        *info = std::make_shared<VFEncryptionInfo>(header->hint);
    // No error is set here: null together with a filled info tells the caller to ask for a
    // password, with the hint at hand, and to call again.
    if (!password)
        return nullptr;
    std::optional<QByteArray> payload = decryptData(data, *password, nullptr, error);
    if (!payload)
        return nullptr;
    return kit::FileWrapper::regularFileWithContents(*payload, wrapper->preferredFilename());
}

QString VFDocumentEncryptionSettings::describeEncryptionSettings(const Ptr& settings) {
    if (!settings)
        return QObject::tr("Not encrypted");
    const QString scheme = QObject::tr("Encrypted with XChaCha20-Poly1305, key from the password (Argon2id)");
    // Says only whether there is a hint, and leaves its text out.
    return settings->passwordHint().isEmpty() ? QObject::tr("%1; no password hint").arg(scheme)
                                              : QObject::tr("%1; with a password hint").arg(scheme);
}
