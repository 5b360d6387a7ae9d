// Run: QT_QPA_PLATFORM=offscreen ./MOREImporterFuzzer -max_len=65536 corpus/
// The first byte picks the attachment format, so the picture decoder is fuzzed too.
#include "FileTypes/MORE/com_veskgroup_Tandrel_FileType_MORE_Importer.h"
#include "Frameworks/TLModel/TLOutline.h"
#include "Frameworks/VeskFoundation/VFPreference.h"
#include "Platform/Foundation/FileWrapper.h"

#include <QGuiApplication>

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // QGuiApplication keeps references to argc and argv, so they have to live as long as it does.
    static int argc = 1;
    static char name[] = "MOREImporterFuzzer";
    static char* argv[] = {name, nullptr};
    // Created on the first input and kept for the whole process. The platform is set before the
    // constructor, which is where Qt reads it.
    static QGuiApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)application;
    // Without a first byte there is no format to pick, and data[0] would be out of bounds.
    if (size == 0)
        return 0;
    static const char* formats[] = {"pict", "tiff", "pdf"};
    // Set for every input, since the preference would otherwise carry over from the one before.
    com_veskgroup_Tandrel_FileType_MORE_Importer::attachmentFormatPreference()->setStringValue(
        QString::fromLatin1(formats[data[0] % 3]));

    TLOutline outline;
    // The format byte is left out, so an input of one byte imports an empty file.
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    com_veskgroup_Tandrel_FileType_MORE_Importer importer(MOREFileType,
                                                          kit::FileWrapper::regularFileWithContents(bytes), &outline);
    importer.performImport(nullptr);
    return 0;
}
