// Feeds arbitrary bytes as a document's print-info element: parsed, read into a print info, written again and read
// back. Any crash, hang or sanitizer report is a fault; a missing print info is an expected outcome.
#include "App/Interface/Printing/PrintInfoTLExtensions.h"
#include "Frameworks/VeskFoundation/VFXMLDocument.h"
#include "Frameworks/VeskFoundation/VFXMLElement.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    auto document = VFXMLDocument::initWithData(bytes, nullptr, VFXMLWhitespaceHandling::Preserve);
    if (!document)
        return 0;
    if (auto info = tl3_printInfoFromXMLElement(document->rootElement().get()))
        tl3_printInfoFromXMLElement(tl3_printInfoElement(*info).get());
    return 0;
}
