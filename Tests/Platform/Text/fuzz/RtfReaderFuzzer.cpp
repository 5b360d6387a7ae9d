// Feeds arbitrary bytes to the RTF reader and the flattened-RTFD reader; any crash, leak or undefined
// behaviour is a fault.
#include "Platform/Text/RtfReader.h"
#include "Platform/Text/Rtfd.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "RtfReaderFuzzer";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    kit::RtfReader::Limits limits;
    limits.maxPictureSize = 1 << 20;
    limits.maxTextLength = 1 << 20;
    kit::Error error;
    const kit::AttributedString text = kit::RtfReader(limits).read(bytes, &error);
    (void)text.runs();
    (void)kit::Rtfd::fromFlattened(bytes, &error);
    return 0;
}
