/*
 * Answers the application's script keys by forwarding to the classes that hold the state:
 * TLDocument for the upgrade prompt, TLDocumentImporter for compression, TLXSLPlugin for the
 * transforms. Only the build number is taken from the application passed in; the settings are
 * class-wide. The transforms can be read as a list, by index or by identifier, and the functions
 * that would change the list leave it as it is.
 */
#include "App/AppleScript/VAApplicationTLExtensions.h"

#include "App/Documents/TLDocument.h"
#include "Frameworks/TLModel/TLDocumentImporter.h"
#include "Frameworks/TLModel/TLXSLPlugin.h"
#include "Frameworks/VeskAppKit/VAApplication.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcApplicationScripting, "tandrel.applescript.application")

void notImplemented(const char* method) {
    qCWarning(lcApplicationScripting, "%s not implemented", method);
}

} // namespace

namespace VAApplicationTLExtensions {

QString buildNumber(const VAApplication& application) {
    return VAApplication::cleanVersionString(application.buildVersionNumber());
}

bool promptOnFileFormatUpgrade(const VAApplication&) {
    return TLDocument::promptOnFileFormatUpgrade();
}

void setPromptOnFileFormatUpgrade(VAApplication&, bool value) {
    TLDocument::setPromptOnFileFormatUpgrade(value);
}

bool importedFilesShouldStoreCompressed(const VAApplication&) {
    return TLDocumentImporter::importedFilesShouldStoreCompressed();
}

void setImportedFilesShouldStoreCompressed(VAApplication&, bool value) {
    TLDocumentImporter::setImportedFilesShouldStoreCompressed(value);
}

QList<std::shared_ptr<TLXSLPlugin>> xslTransforms(const VAApplication&) {
    return TLXSLPlugin::allPlugins();
}

std::shared_ptr<TLXSLPlugin> valueInXslTransformsAtIndex(const VAApplication& application, int index) {
    const auto plugins = xslTransforms(application);
    // Indices count from zero: with three plug-ins, 0 to 2 answer a plug-in, while -1 and 3 answer
    // null instead of reaching QList::at, which requires a valid index.
    return index >= 0 && index < plugins.size() ? plugins.at(index) : nullptr;
}

std::shared_ptr<TLXSLPlugin> valueInXslTransformsWithUniqueID(const VAApplication&, const QString& identifier) {
    return TLXSLPlugin::pluginWithIdentifier(identifier);
}

// The log line is the sole effect: the value is not looked at and nothing is reported to the
// caller.
void insertInXslTransforms(VAApplication&, const kit::ScriptObject&) {
    notImplemented("-[VAApplication(TLExtensions) insertInXslTransforms:]");
}

void insertInXslTransformsAtIndex(VAApplication&, const kit::ScriptObject&, int) {
    // Changes nothing, as the other changes of the list.
}

void replaceInXslTransformsAtIndex(VAApplication&, const kit::ScriptObject&, int) {
    notImplemented("-[VAApplication(TLExtensions) replaceInXslTransforms:atIndex:]");
}

void removeFromXslTransformsAtIndex(VAApplication&, int) {
    notImplemented("-[VAApplication(TLExtensions) removeFromXslTransformsAtIndex:]");
}

} // namespace VAApplicationTLExtensions
