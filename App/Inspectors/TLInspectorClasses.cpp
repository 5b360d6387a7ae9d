#include "App/Inspectors/TLInspectorClasses.h"

#include "App/Inspectors/TLRowInspector.h"

#include "App/Inspectors/TLDocumentDisplayInspector.h"

void TLRegisterInspectorClasses() {
    static const bool registered = [] {
        TLRowInspector::registerClass();

        TLDocumentDisplayInspector::registerClass();
        return true;
    }();
    (void)registered;
}
