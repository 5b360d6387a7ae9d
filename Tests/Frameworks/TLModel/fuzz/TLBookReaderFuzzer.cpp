// Feeds arbitrary bytes to the book as a file of unknown type (zip, gzip, encrypted header, native XML, OPML) and as
// item pasteboard data. Any crash, hang or sanitizer report is a fault; errors are the expected outcome.
#include "Frameworks/TLModel/TLBook.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Platform/Foundation/FileWrapper.h"

#include <cstddef>
#include <cstdint>

namespace {
class NoPassword : public TLBookEncryptionDelegate {
public:
    std::optional<QString> promptForPasswordWithCount(int count, const QString&, kit::Error*) override {
        if (count > 1)
            return std::nullopt;
        return QStringLiteral("fuzz");
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    NoPassword passwords;
    TLBook book;
    book.readFromFileWrapper(kit::FileWrapper::regularFileWithContents(bytes), {}, nullptr, nullptr, &passwords,
                             nullptr);
    book.itemsFromPasteboardData(bytes, nullptr);
    return 0;
}
