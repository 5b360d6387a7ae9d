#pragma once

#include "App/Documents/TLDocument.h"
#include "Frameworks/TLModel/TLRuntimeConfiguration.h"
#include "Frameworks/VeskJS/VJSEngineClasses.h"
#include "Frameworks/VeskJS/VJSRuntime.h"

#include <QJSEngine>
#include <QList>
#include <QString>

class TLItemTreeController;

VJS_DECLARE_TYPE(TLDocument, "TLDocument", kit::Document)

// The script object of an outline document: the engine's document proxy, whose members beyond the engine's are the
// module's "outline" and "editors".
class OutlineDocument : public VeskJS::ProxyObject<TLDocument> {
public:
    OutlineDocument(VeskJS::Proxy target, VeskJS::Runtime& runtime)
        : ProxyObject(std::move(target), runtime) {}
    explicit OutlineDocument(VeskJS::Runtime& runtime)
        : ProxyObject(runtime) {}
};

VJS_DECLARE_TYPE(OutlineDocument, "OutlineDocument", void)

inline const QString TandrelJavaScriptModuleName = QStringLiteral("Tandrel");
inline const QString TandrelDocumentationBundleIdentifier = QStringLiteral("com.veskgroup.Tandrel6");
inline const QString TandrelDocumentationStringsFilename = QStringLiteral("Tandrel-Interfaces");

// The program's script module: from an outline or an action's selection to its open document, from a document to
// its outline and the editors of its windows. Built once, on first use from any thread.
const VeskJS::Module& TandrelJavaScriptModule();

// The tree controllers of the document's windows, front to back; windows of other kinds and windows without one are
// passed over.
QList<TLItemTreeController*> outlineDocumentEditors(const TLDocument& document);

// How every member of the module reads: the script object's target as T, checked to be still a valid scripting
// target (the error naming "T.name", made only then), the value computed anew, converted for the script.
template <class T, class Compute>
VeskJS::ClassMembers::Getter TLScriptPropertyGetter(const QString& name, Compute compute) {
    return [name, compute](VeskJS::ProxyObjectBase& object, VeskJS::Runtime& runtime, QJSEngine& jsContext,
                           kit::Error* error) -> QJSValue {
        const VeskJS::Proxy& target = object.proxy();
        const auto errorContext = [&name] {
            return VeskJS::Runtime::propertyContext(VeskJS::Runtime::getTypeInfo<T>(), name);
        };
        if (!runtime.ensureValidScriptingTarget(target, errorContext, error))
            return {};
        T* native = target.template target<T>();
        if (!native)
            return QJSValue(QJSValue::NullValue);
        return runtime.convertNativeToJSValue(compute(*native), jsContext);
    };
}
