#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Scripting/ScriptCommand.h"
#include "Platform/Scripting/ScriptKeyValueCoding.h"

#include <QList>
#include <QUrl>

#include <initializer_list>
#include <optional>

// Helpers of script commands over the core. Each that can fail sets the command's script error itself, so that
// callers answer nil without an error of their own.

// The command's direct parameter as one flat list of objects (specifiers evaluated, nested lists flattened), each
// of requiredClass or a subclass (null: any class); nullopt when it can't be collected.
std::optional<QList<kit::ScriptObject>> collectFlattenedParametersRequiringClass(
    kit::ScriptCommand& command, const kit::ScriptClassDescription* requiredClass);
// The same for an argument's value; nullopt or an empty list when it holds no such objects.
std::optional<QList<kit::ScriptObject>> collectFlattenedObjectsFromArguments(
    kit::ScriptCommand& command, const kit::ScriptValue& argument, const kit::ScriptClassDescription* requiredClass);
// Typed forms: the objects as T (requiring T's class).
template <class T>
std::optional<QList<std::shared_ptr<T>>> collectFlattenedParametersRequiringClass(kit::ScriptCommand& command) {
    const kit::ScriptClassDescription* requiredClass = kit::ScriptClassDescription::forType<T>();
    std::optional<QList<kit::ScriptObject>> objects = collectFlattenedParametersRequiringClass(command, requiredClass);
    if (!objects || !requiredClass)
        return std::nullopt;
    QList<std::shared_ptr<T>> typed;
    for (const kit::ScriptObject& object : *objects)
        typed.append(object.shared<T>());
    return typed;
}

// The command's direct parameter as one flat list of file URLs (files, or absolute paths as text; nested lists
// flattened); nullopt, with error 6, when an element is neither.
std::optional<QList<QUrl>> collectFlattenedFileURLParameters(kit::ScriptCommand& command);

// The one class of the list to which every object belongs (the first such); null when they don't all belong to
// one of them.
const kit::ScriptClassDescription* requireObjectsInArray(const QList<kit::ScriptObject>& objects,
                                                         std::initializer_list<const kit::ScriptClassDescription*> classes);

// The insertion location that the argument under locationArgumentKey names (a positional specifier, or an object
// specifier meaning its end), for objects of the direct parameter's class: the container, the element key and the
// index (-1: at the end). False (with the error set) when it can't be resolved. insertionClass, when given, is the
// class of what is inserted instead (commands whose direct parameter is no object, such as files).
bool getInsertionContainer(kit::ScriptCommand& command, kit::ScriptObject* container, QString* key, int* index,
                           const QString& locationArgumentKey,
                           const kit::ScriptClassDescription* insertionClass = nullptr);

// Sets the command's script error number and text from the error (its code and localized description).
void setScriptError(kit::ScriptCommand& command, const kit::Error& error);
