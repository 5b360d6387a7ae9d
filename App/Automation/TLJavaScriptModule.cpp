/*
 * Gives scripts the links between selections, outlines, documents and editors as properties.
 * Building the module ties each property name to a getter from TLScriptPropertyGetter; when a
 * script reads the property, that getter checks the target, runs the small lambda given here and
 * converts its result. The editors property takes its list from outlineDocumentEditors, which
 * walks the document's window controllers at the time of the read.
 */
#include "App/Automation/TLJavaScriptModule.h"

#include "App/Content/ContentTreeController.h"
#include "App/Window/TLWindowController.h"
#include "Frameworks/TLModel/TLItemTreeController.h"

using VeskJS::ClassMembers;
using VeskJS::Runtime;

QList<TLItemTreeController*> outlineDocumentEditors(const TLDocument& document) {
    QList<TLItemTreeController*> editors;
    // Given an outline window with a tree controller, a window of another kind and an outline
    // window without a tree controller, the list holds just the first window's controller. With no
    // windows it is empty.
    for (kit::WindowController* controller : document.orderedWindowControllers()) {
        auto* windowController = dynamic_cast<TLWindowController*>(controller);
        if (!windowController)
            continue;
        if (TLItemTreeController* editor = windowController->treeController())
            editors.append(editor);
    }
    return editors;
}

const VeskJS::Module& TandrelJavaScriptModule() {
    static const VeskJS::Module module = [] {
        const ClassMembers::Documentation::Container documentation(TandrelDocumentationBundleIdentifier,
                                                                   TandrelDocumentationStringsFilename);
        // documentType and outlineType each serve in two roles: as a class that gains members and
        // as the value type of properties on the other classes.
        const VeskJS::TypeInfo& documentType = Runtime::getTypeInfo<TLDocument>();
        const VeskJS::TypeInfo& outlineType = Runtime::getTypeInfo<TLOutline>();
        const VeskJS::TypeInfo& editorsType = Runtime::getTypeInfo<QList<TLItemTreeController*>>();
        const QString document = QStringLiteral("document");
        const QString outline = QStringLiteral("outline");
        const QString editors = QStringLiteral("editors");

        // Each property name is given twice, to the property and to its getter, which uses it just
        // to name the member in a validation error. The shared constants keep the two equal.
        ClassMembers selectionMembers(
            Runtime::getTypeInfo<TLActionSelection>(), documentation[QStringLiteral("TLActionSelection")],
            {ClassMembers::property(document, false,
                                    TLScriptPropertyGetter<TLActionSelection>(
                                        document,
                                        [](TLActionSelection& selection) {
                                            return TLDocument::documentWithOutline(selection.outline());
                                        }),
                                    documentType, documentation[QStringLiteral("TLActionSelection.document")])});
        ClassMembers documentMembers(
            documentType, documentation[QStringLiteral("TLDocument")],
            {ClassMembers::property(outline, false,
                                    TLScriptPropertyGetter<TLDocument>(
                                        outline, [](TLDocument& owner) { return owner.outline(); }),
                                    outlineType, documentation[QStringLiteral("TLDocument.outline")]),
             ClassMembers::property(editors, false,
                                    TLScriptPropertyGetter<TLDocument>(
                                        editors, [](TLDocument& owner) { return outlineDocumentEditors(owner); }),
                                    editorsType, documentation[QStringLiteral("TLDocument.editors")])});
        // With this a script can go from a document to its outline and back, through the same
        // lookup that serves a selection's document.
        ClassMembers outlineMembers(
            outlineType, documentation[QStringLiteral("TLOutline")],
            {ClassMembers::property(document, false,
                                    TLScriptPropertyGetter<TLOutline>(
                                        document,
                                        [](TLOutline& owner) { return TLDocument::documentWithOutline(&owner); }),
                                    documentType, documentation[QStringLiteral("TLOutline.document")])});
        return VeskJS::Module(TandrelJavaScriptModuleName, TandrelDocumentationBundleIdentifier,
                              TandrelDocumentationStringsFilename,
                              {selectionMembers, documentMembers, outlineMembers});
    }();
    return module;
}
