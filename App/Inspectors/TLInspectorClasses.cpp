#include "App/Inspectors/TLInspectorClasses.h"

#include "App/Inspectors/TLRowInspector.h"

#include "App/Inspectors/TLColumnTypeInspector.h"

void TLRegisterInspectorClasses() {
    static const bool registered = [] {
        TLRowInspector::registerClass();

        TLColumnTypeInspector::registerClass();
        return true;
    }();
    (void)registered;
}
