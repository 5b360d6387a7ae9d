#pragma once

#include <QString>

class TLColumn;
class TLColumnEditorState;
class TLEditorState;

// A column as a tree controller presents it: the model column, its state in the controller's editor state and the
// key its nodes answer the column's value under.
class TLItemTreeColumn {
public:
    explicit TLItemTreeColumn(const QString& valueKey)
        : m_valueKey(valueKey) {} // initWithValueKey:
    TLItemTreeColumn(TLColumn* column, TLEditorState* editorState, const QString& valueKey)
        : m_column(column)
        , m_editorState(editorState)
        , m_valueKey(valueKey) {}

    TLColumn* column() const { return m_column; }
    TLEditorState* editorState() const { return m_editorState; }
    TLColumnEditorState* columnEditorState() const;
    const QString& valueKey() const { return m_valueKey; }

private:
    friend class TLItemTreeController;
    TLColumn* m_column = nullptr;
    TLEditorState* m_editorState = nullptr;
    QString m_valueKey;
};
