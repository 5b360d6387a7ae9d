#pragma once

#include "Platform/Foundation/Error.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace kit {
class FileWrapper;
}

inline const QString VFEncryptionErrorDomain = QStringLiteral("com.veskgroup.VeskFoundation.Encryption");

// Codes of VFEncryptionErrorDomain.
enum VFEncryptionErrorCode : int {
    VFEncryptionErrorNotEncrypted = 1,  // the data does not start with the encrypted-document header
    VFEncryptionErrorDamaged = 2,       // a header that does not read, or a truncated file
    VFEncryptionErrorWrongPassword = 3, // the password does not open the file (or the file was altered)
    VFEncryptionErrorUnsupported = 4,   // a newer version, or key-derivation costs beyond what we accept
    VFEncryptionErrorNoPassword = 5,    // the settings hold no key (made without a password)
    VFEncryptionErrorCrypto = 6,        // the crypto library failed (out of memory, not initialised)
};

// What the encrypted form tells without its password: that it is encrypted, and the hint. Answers addMetadata
// (a metadata importer's attribute dictionary) with nothing of the contents.
class VFEncryptionInfo {
public:
    explicit VFEncryptionInfo(QString hint)
        : m_hint(std::move(hint)) {}
    const QString& passwordHint() const { return m_hint; }
    // Nothing of an encrypted document is indexable without its password: no attribute is added.
    void addMetadata(QVariantMap& attributes) const { Q_UNUSED(attributes); }

private:
    QString m_hint;
};

// The password-derived key of an encrypted document, and the encrypted file form.
//
// The form is one regular file: the 16-byte magic "TandrelEncrypted", a format byte (1), a 4-byte big-endian
// header length and a header (a JSON object: key-derivation parameters, salt, nonce, hint), then the
// XChaCha20-Poly1305 ciphertext of the payload with magic, format byte, length and header as additional data.
// The key comes from the password by Argon2id. Neither password nor key is ever stored or logged; the key lives
// in locked, zeroed-on-free memory while the settings live.
class VFDocumentEncryptionSettings {
public:
    using Ptr = std::shared_ptr<VFDocumentEncryptionSettings>;

    // New settings with a fresh salt. An empty password is refused.
    static Ptr settingsWithPassword(const QString& password, const QString& hint = {}, kit::Error* error = nullptr);
    ~VFDocumentEncryptionSettings();
    VFDocumentEncryptionSettings(const VFDocumentEncryptionSettings&) = delete;
    VFDocumentEncryptionSettings& operator=(const VFDocumentEncryptionSettings&) = delete;

    // Whether the password gives this key. No password (nullopt or empty) answers false: nothing is stored to
    // compare it with, so every change or removal of the encryption must be confirmed by the password.
    bool passwordDidMatch(const std::optional<QString>& password) const;
    const QString& passwordHint() const { return m_hint; }

    // The encrypted file form of payload, with a fresh nonce.
    QByteArray encryptData(const QByteArray& payload, kit::Error* error = nullptr) const;
    // Opens data in the encrypted form with the password: the payload, and (in *settings, when given) settings
    // holding the key, to save with again. A wrong password or altered data gives WrongPassword, never garbage.
    static std::optional<QByteArray> decryptData(const QByteArray& data, const QString& password,
                                                 Ptr* settings = nullptr, kit::Error* error = nullptr);

    // Class tests on the encrypted form, by its header (no password needed).
    static bool dataMayBeEncrypted(const QByteArray& data);
    static bool fileWrapperMayBeEncrypted(const kit::FileWrapper& wrapper);
    // The same test on the file at path, reading only its first bytes; false for anything but a regular file that reads.
    static bool fileMayBeEncrypted(const QString& path);
    // The hint stored in data of the encrypted form; nullopt when the header does not read.
    static std::optional<QString> passwordHintForData(const QByteArray& data, kit::Error* error = nullptr);

    // For readers that only look: when the wrapper is in the encrypted form, *info (when given) tells what can be
    // told without the password and, with a password, the readable wrapper is returned (the payload as one
    // regular file); with none, or for a wrapper that is not encrypted, nullptr. A wrapper that is not encrypted
    // comes back unchanged.
    static std::shared_ptr<kit::FileWrapper> decryptFileWrapper(const std::shared_ptr<kit::FileWrapper>& wrapper,
                                                                std::shared_ptr<VFEncryptionInfo>* info,
                                                                const std::optional<QString>& password,
                                                                kit::Error* error = nullptr);

    // What the settings are, for people: the scheme and whether a hint is set; never key material, password or hint.
    // "Not encrypted" for none.
    static QString describeEncryptionSettings(const Ptr& settings);

    // Key-derivation cost written into new files: libsodium's moderate limits (about a second and 256 MiB per
    // password, run off the main thread), within what reading accepts.
    static quint64 defaultOpsLimit();
    static quint64 defaultMemLimit();

private:
    VFDocumentEncryptionSettings() = default;
    static Ptr deriveSettings(const QString& password, const QByteArray& salt, quint64 opsLimit, quint64 memLimit,
                              const QString& hint, kit::Error* error);

    unsigned char* m_key = nullptr; // sodium_malloc'ed, 32 bytes
    QByteArray m_salt;
    quint64 m_opsLimit = 0;
    quint64 m_memLimit = 0;
    QString m_hint;
};
