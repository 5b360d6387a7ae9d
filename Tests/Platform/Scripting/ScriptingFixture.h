#pragma once

#include "Platform/Scripting/ScriptKeyValueCoding.h"
#include "Platform/Scripting/ScriptRunner.h"

#include <QColor>
#include <QString>

#include <memory>
#include <vector>

// A small scriptable world: an application with boxes, each box holding boxes. Loaded once into the process's
// dictionary; each test gets a fresh application as the top-level object.
namespace fixture {

struct Box : std::enable_shared_from_this<Box> {
    QString name;
    int uniqueID = 0;
    int size = 0;
    QColor tint;
    kit::FourCharCode shape = kit::fourCharCode("Frnd");
    std::vector<std::shared_ptr<Box>> inner;
    std::weak_ptr<Box> parent;
};

struct App {
    QString title;
    std::vector<std::shared_ptr<Box>> boxes;
    int nextID = 1;
    std::shared_ptr<Box> add(const QString& name, int size = 0, const std::shared_ptr<Box>& under = nullptr);
};

// Installs the dictionary and the bindings once; makes `app` the top-level object.
void install(App* app);

// Shorthands for specifiers of the fixture.
kit::ScriptObjectSpecifier::Ptr box(int index, kit::ScriptObjectSpecifier::Ptr container = nullptr);
kit::ScriptObjectSpecifier::Ptr boxNamed(const QString& name, kit::ScriptObjectSpecifier::Ptr container = nullptr);
kit::ScriptObjectSpecifier::Ptr boxes(kit::ScriptObjectSpecifier::Ptr container = nullptr);
kit::ScriptObjectSpecifier::Ptr property(const QString& key, kit::ScriptObjectSpecifier::Ptr container);

} // namespace fixture
