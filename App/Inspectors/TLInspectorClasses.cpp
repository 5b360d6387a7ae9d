/*
 * Makes every inspector class of the program known by calling each one's own registration in turn;
 * a new inspector class needs its line in this list.
 */
#include "App/Inspectors/TLInspectorClasses.h"

#include "App/Inspectors/TLColumnTypeInspector.h"
#include "App/Inspectors/TLDocumentDisplayInspector.h"
#include "App/Inspectors/TLDocumentMetadataInspector.h"
#include "App/Inspectors/TLFontInspector.h"
#include "App/Inspectors/TLOPMLDocumentInspector.h"
#include "App/Inspectors/TLParagraphInspector.h"
#include "App/Inspectors/TLRowInspector.h"
#include "App/Inspectors/TLStyleAttributeInspector.h"
#include "App/Inspectors/TLStylePreviewInspector.h"

void TLRegisterInspectorClasses() {
    // The initializer of a function-local static runs once, even when several threads arrive
    // together, and that is what makes later calls do nothing.
    static const bool registered = [] {
        TLRowInspector::registerClass();
        TLFontInspector::registerClass();
        TLParagraphInspector::registerClass();
        TLStyleAttributeInspector::registerClass();
        TLStylePreviewInspector::registerClass();
        TLColumnTypeInspector::registerClass();
        TLDocumentDisplayInspector::registerClass();
        TLDocumentMetadataInspector::registerClass();
        TLOPMLDocumentInspector::registerClass();
        return true;
    }();
    (void)registered;
}
