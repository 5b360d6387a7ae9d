/*
 * Gives key-value tests a chain of objects to observe, from controller to book to outline. The
 * setters go through setAndAnnounce so that a change is announced, observableForKey gives the next
 * object on a key path, and valueForKey gives the value at its end. The objects point at each
 * other without owning, so a test must keep them alive while they are linked.
 */
#pragma once

// Small observable classes shaped like the model: an outline, a book holding an outline, and a controller whose
// keys depend on the book's outline.
#include "Platform/Foundation/Observable.h"

#include <QStringList>

namespace kvtest {

class Outline : public kit::Observable {
public:
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { setAndAnnounce(QStringLiteral("isEditable"), m_editable, editable); }

    // Kept as a QVariant, so the count can also be unset, which is how it starts.
    QVariant count() const { return m_count; }
    void setCount(const QVariant& count) { setAndAnnounce(QStringLiteral("count"), m_count, count); }

    QStringList items;
    // The two announcements must pair around the insertion and carry the same index, which has to
    // lie between 0 and items.size(). Changing items directly announces nothing.
    void insertItem(int index, const QString& item) {
        const QString key = QStringLiteral("items");
        willChange(key, kit::KeyValueChangeKind::Insertion, {index});
        items.insert(index, item);
        didChange(key, kit::KeyValueChangeKind::Insertion, {index});
    }

    QVariant valueForKey(const QString& key) const override {
        if (key == QLatin1String("isEditable"))
            return m_editable;
        if (key == QLatin1String("count"))
            return m_count;
        if (key == QLatin1String("items"))
            return items;
        return {};
    }
    // Gives false for a key it can't set. That includes items, which can be read by key but is
    // changed through insertItem.
    bool setValueForKey(const QString& key, const QVariant& value) override {
        if (key == QLatin1String("isEditable"))
            setEditable(value.toBool());
        else if (key == QLatin1String("count"))
            setCount(value);
        else
            return false;
        return true;
    }

private:
    bool m_editable = false;
    QVariant m_count;
};

class Book : public kit::Observable {
public:
    Outline* outline() const { return m_outline; }
    void setOutline(Outline* outline) { setAndAnnounce(QStringLiteral("outline"), m_outline, outline); }

    Observable* observableForKey(const QString& key) const override {
        return key == QLatin1String("outline") ? m_outline : nullptr;
    }

private:
    Outline* m_outline = nullptr;
};

class Controller : public kit::Observable {
public:
    Book* book = nullptr;
    void setBook(Book* newBook) { setAndAnnounce(QStringLiteral("book"), book, newBook); }

    // Stops at the first null link, so the answer is false until both a book and its outline are
    // set.
    bool canEdit() const { return book && book->outline() && book->outline()->isEditable(); }
    bool canEditItemStyles() const { return canEdit(); }

    QVariant valueForKey(const QString& key) const override {
        if (key == QLatin1String("canEdit"))
            return canEdit();
        if (key == QLatin1String("canEditItemStyles"))
            return canEditItemStyles();
        return Observable::valueForKey(key);
    }
    Observable* observableForKey(const QString& key) const override {
        return key == QLatin1String("book") ? book : nullptr;
    }
    // canEditItemStyles names only canEdit, so it leads to the outline in two steps: first to
    // canEdit, then to book.outline.isEditable. A change of the book, the outline or the flag can
    // therefore affect both keys.
    QStringList keyPathsAffectingKey(const QString& key) const override {
        if (key == QLatin1String("canEdit"))
            return {QStringLiteral("book.outline.isEditable")};
        if (key == QLatin1String("canEditItemStyles"))
            return {QStringLiteral("canEdit")};
        return {};
    }
};

} // namespace kvtest
