#pragma once

#include "Frameworks/VeskStyle/VSIdentifierRegistry.h"
#include "Frameworks/VeskStyle/VSStyle.h"

// A style with a unique identifier and a user-visible name, kept in its context's named-style list and
// inherited by rows. Its identifier is registered in the context's identifier registry while it lives.
class VSNamedStyle : public VSStyle, public VSIdentifiedObject {
public:
    // An empty or taken identifier is replaced by a fresh one.
    VSNamedStyle(const std::shared_ptr<VSStyleContext>& context, const QString& identifier, const QString& name);
    ~VSNamedStyle() override;

    static std::shared_ptr<VSNamedStyle> create(const std::shared_ptr<VSStyleContext>& context, const QString& name,
                                                const QString& identifier = {});

    bool isNamedStyle() const override { return true; }
    QString identifier() const override { return m_identifier; }

    const QString& name() const { return m_name; }
    // Renames; undoable through the context's undo manager when given one.
    void setName(const QString& name, kit::UndoManager* undoManager = nullptr);

private:
    QString m_identifier;
    QString m_name;
};
