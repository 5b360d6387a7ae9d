#pragma once

#include "Frameworks/VeskStyle/VSIdentifierRegistry.h"

#include <QList>

#include <memory>

namespace kit {
class UndoManager;
}
class VSNamedStyleList;
class VSStyle;
class VSStyleListener;
struct VSStyleChange;
class VSStyleOwner;

// The world of one document's styles: its undo manager, its named styles, the identifiers of its named
// styles and rows, and appearance settings. Shared (std::shared_ptr); the document's outline owns it and is
// its owner. Styles refer to it weakly.
class VSStyleContext : public std::enable_shared_from_this<VSStyleContext> {
public:
    static std::shared_ptr<VSStyleContext> create(VSStyleOwner* owner = nullptr);
    ~VSStyleContext();
    VSStyleContext(const VSStyleContext&) = delete;
    VSStyleContext& operator=(const VSStyleContext&) = delete;

    VSStyleOwner* owner() const { return m_owner; }
    void setOwner(VSStyleOwner* owner) { m_owner = owner; }

    // Not owned; the document's undo manager outlives its context's use of it.
    kit::UndoManager* undoManager() const { return m_undoManager; }
    void setUndoManager(kit::UndoManager* undoManager) { m_undoManager = undoManager; }
    // Off while a document loads or a preview is made.
    bool isUndoEnabled() const { return m_undoEnabled; }
    void setUndoEnabled(bool enabled) { m_undoEnabled = enabled; }

    VSIdentifierRegistry& identifierRegistry() { return m_registry; }
    const VSIdentifierRegistry& identifierRegistry() const { return m_registry; }
    VSNamedStyleList& namedStyleList() { return *m_namedStyles; }
    const VSNamedStyleList& namedStyleList() const { return *m_namedStyles; }

    // A context whose document has gone; styles made on it are not kept.
    bool isInvalidated() const { return m_invalidated; }
    void invalidate() { m_invalidated = true; }

    bool generatesDynamicTextColors() const { return m_generatesDynamicTextColors; }
    void setGeneratesDynamicTextColors(bool value) { m_generatesDynamicTextColors = value; }
    bool allowSettingIndependentAppearanceColors() const { return m_allowIndependentColors; }
    void setAllowSettingIndependentAppearanceColors(bool value) { m_allowIndependentColors = value; }
    bool currentInspectedAppearanceIsDark() const { return m_appearanceIsDark; }
    void setCurrentInspectedAppearanceIsDark(bool dark) { m_appearanceIsDark = dark; }

    // Told of every change to any style of this context (views re-lay out from here).
    void addListener(VSStyleListener* listener);
    void removeListener(VSStyleListener* listener);
    void styleWillChange(VSStyle* style, const VSStyleChange& change);
    void styleDidChange(VSStyle* style, const VSStyleChange& change);

private:
    explicit VSStyleContext(VSStyleOwner* owner);

    VSStyleOwner* m_owner = nullptr;
    kit::UndoManager* m_undoManager = nullptr;
    bool m_undoEnabled = true;
    bool m_invalidated = false;
    bool m_generatesDynamicTextColors = false;
    bool m_allowIndependentColors = false;
    bool m_appearanceIsDark = false;
    VSIdentifierRegistry m_registry;
    std::unique_ptr<VSNamedStyleList> m_namedStyles;
    QList<VSStyleListener*> m_listeners;
};
