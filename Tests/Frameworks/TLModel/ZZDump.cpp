/*
 * Prints intermediate data to the console for a person to read: the XML of a filled book, which
 * values of the editor state's property list can be written, and the results of loading plug-ins
 * and reading OPML. These tests state no expectation of their own, so what is printed does not
 * decide whether they pass.
 */
#include "BookFixture.h"
#include <cstdio>
TEST_F(BookFixture, Dump) {
    fill();
    auto w = write(TLUTI::tloutlinePackage());
    printf("%s\n", w->fileWrapperForKey("contents.xml")->regularFileContents().constData());
}
#include "Frameworks/TLModel/TLXMLValueCoder.h"
TEST_F(BookFixture, Dump2) {
    fill();
    auto pl = editorState->propertyList();
    QVariant c = pl.value("columns");
    printf("type %s canWrite %d\n", c.typeName(), TLXMLValueCoder::canWrite(c));
    // Goes two levels down, as a map may be refused for one value deep inside it.
    for (auto v : c.toMap()) {
        printf(" inner %s %d\n", v.typeName(), TLXMLValueCoder::canWrite(v));
        for (auto w : v.toMap())
            printf("   %s %d\n", w.typeName(), TLXMLValueCoder::canWrite(w));
    }
}
#include "Frameworks/TLModel/TLOPMLReader.h"
#include "Frameworks/TLModel/TLPlugInRegistry.h"
TEST(Dump, Reg) {
    TLPlugInRegistry::shared().loadAllPlugIns();
    for (auto f : TLPlugInRegistry::plugInFolders())
        printf("folder %s\n", qPrintable(f));
    for (auto e : TLPlugInRegistry::shared().loadErrors())
        printf("err %s\n", qPrintable(e.localizedFailureReason()));
    TLOutline o;
    kit::Error error;
    // The entity is declared inside the document itself, so the printed flag shows how the reader
    // treats such a declaration.
    bool ok = TLOPMLReader::read("<!DOCTYPE opml [<!ENTITY e \"x\">]><opml><body><outline text=\"&e;\"/></body></opml>",
                                 o, nullptr, nullptr, nullptr, &error);
    printf("opml %d\n", ok);
}
