#include "App/Inspectors/TLInspectorClasses.h"

#include "App/Inspectors/TLRowInspector.h"

#include "App/Inspectors/TLDocumentDisplayInspector.h"
#include "App/Inspectors/TLDocumentMetadataInspector.h"

void TLRegisterInspectorClasses() {
    static const bool registered = [] {
        TLRowInspector::registerClass();

        TLDocumentDisplayInspector::registerClass();
        TLDocumentMetadataInspector::registerClass();
        return true;
    }();
    (void)registered;
}
