#pragma once

#include "Platform/Scripting/ScriptValue.h"

#include <QList>
#include <QString>

namespace kit {
class ScriptCommand;
}

// A container whose to-many property takes objects added by a script ("add"/"remove" a selection's objects)
// without making them: the objects already exist elsewhere.
class VFAddScriptCommandContainer {
public:
    virtual ~VFAddScriptCommandContainer() = default;
    virtual void addObjects(const QList<kit::ScriptObject>& objects, const QString& key, kit::ScriptCommand* command) = 0;
    virtual void removeObjects(const QList<kit::ScriptObject>& objects, const QString& key) = 0;
};
