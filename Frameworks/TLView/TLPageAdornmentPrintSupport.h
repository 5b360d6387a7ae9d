#pragma once

#include "Frameworks/TLViewTypes/TLPageAdornment.h"

#include <QSizeF>
#include <QVariant>

#include <memory>

class QPainter;

// What the headers and footers need of the view being printed.
class TLPageAdornmentPrintingView {
public:
    virtual ~TLPageAdornmentPrintingView() = default;
    virtual bool shouldPrintPageHeaders() const = 0;
    virtual double leftMarginForPage(int page) const = 0;
    virtual double rightMarginForPage(int page) const = 0;
    virtual double topMarginForPage(int page) const = 0;
    virtual double bottomMarginForPage(int page) const = 0;
    // The current value of a variable shown in the texts (page number, count, times, section title).
    virtual QVariant valueForVariable(const QString& identifier) const = 0;
};

// Draws a page's headers and footers: the adornment's six texts, left, centre and right in the top and bottom
// margins (left and right swapped on even pages when the margins mirror), with their variables resolved; nothing
// while the view does not print page headers.
class TLPageAdornmentPrintSupport {
public:
    TLPageAdornmentPrintSupport(std::shared_ptr<TLPageAdornment> pageAdornment, TLPageAdornmentPrintingView* view);

    const std::shared_ptr<TLPageAdornment>& pageAdornment() const { return m_pageAdornment; }
    // In paper points from the page's top left.
    void drawPageBorderWithSize(QPainter& painter, const QSizeF& size, int pageNumber) const;
    // The text drawn at a place of the page, variables resolved; null when none.
    TLTextStoragePtr resolvedTextAtPlace(TLPageAdornment::Position place, int pageNumber) const;

private:
    std::shared_ptr<TLPageAdornment> m_pageAdornment;
    TLPageAdornmentPrintingView* m_view;
};
