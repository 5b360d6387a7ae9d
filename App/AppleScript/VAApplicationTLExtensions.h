#pragma once

#include "Platform/Scripting/ScriptValue.h"

#include <QList>
#include <QString>

#include <memory>

class TLXSLPlugin;
class VAApplication;

// Application-wide settings and the export transforms as the application's script keys.
namespace VAApplicationTLExtensions {

QString buildNumber(const VAApplication& application);
bool promptOnFileFormatUpgrade(const VAApplication& application);
void setPromptOnFileFormatUpgrade(VAApplication& application, bool value);
bool importedFilesShouldStoreCompressed(const VAApplication& application);
void setImportedFilesShouldStoreCompressed(VAApplication& application, bool value);

// The element xslTransforms: every export transform plug-in, in order. Changes are not supported: they only log.
QList<std::shared_ptr<TLXSLPlugin>> xslTransforms(const VAApplication& application);
std::shared_ptr<TLXSLPlugin> valueInXslTransformsAtIndex(const VAApplication& application, int index);
std::shared_ptr<TLXSLPlugin> valueInXslTransformsWithUniqueID(const VAApplication& application, const QString& identifier);
void insertInXslTransforms(VAApplication& application, const kit::ScriptObject& value);
void insertInXslTransformsAtIndex(VAApplication& application, const kit::ScriptObject& value, int index);
void replaceInXslTransformsAtIndex(VAApplication& application, const kit::ScriptObject& value, int index);
void removeFromXslTransformsAtIndex(VAApplication& application, int index);

} // namespace VAApplicationTLExtensions
