#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace kit {
class UndoManager;
}
class VFPreference;
class VSNamedStyle;
class VSStyleContext;

// Posted after each change of a named-style list (the list is the object); palettes reload.
inline const QString VSNamedStyleListDidChangeNotification = QStringLiteral("VSNamedStyleListDidChangeNotification");

// The ordered named styles of a style context. Edits register their undo with the context's undo manager
// (when undo is on). Styles that rows still inherit stay alive after removal; rows keep what they show.
class VSNamedStyleList {
public:
    explicit VSNamedStyleList(VSStyleContext* context);

    int count() const { return int(m_styles.size()); }
    const QList<std::shared_ptr<VSNamedStyle>>& styles() const { return m_styles; }
    std::shared_ptr<VSNamedStyle> styleAtIndex(int index) const; // null out of range
    std::shared_ptr<VSNamedStyle> styleWithIdentifier(const QString& identifier) const;
    std::shared_ptr<VSNamedStyle> styleWithName(const QString& name) const; // the first with that name
    int indexOfStyle(const VSNamedStyle* style) const;                      // -1 when absent

    // Index checks: false (nothing changes) for an index out of range, a null style or one already listed.
    bool insertStyle(const std::shared_ptr<VSNamedStyle>& style, int index);
    bool appendStyle(const std::shared_ptr<VSNamedStyle>& style) { return insertStyle(style, count()); }
    bool replaceStyleAtIndex(int index, const std::shared_ptr<VSNamedStyle>& style);
    bool removeStyleAtIndex(int index);
    bool moveStyle(int fromIndex, int toIndex);

    // Which keys apply named styles by their position in the list (an integer preference; 0 by default).
    static std::shared_ptr<VFPreference> namedStyleKeyBinding();

    VSStyleContext* context() const { return m_context; }

private:
    kit::UndoManager* undoManager() const;
    void registerUndo(std::function<void(VSNamedStyleList&)> undo);
    void changed();

    VSStyleContext* m_context;
    QList<std::shared_ptr<VSNamedStyle>> m_styles;
};
