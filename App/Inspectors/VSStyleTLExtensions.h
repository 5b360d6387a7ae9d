#pragma once

#include "Frameworks/VeskStyle/VSStyle.h"

#include <QList>

#include <any>

// The styles an inspector should edit among inspected objects when no text is selected: named styles and row
// styles win, and when any is present the outline-level styles are dropped; otherwise the most specific kind of
// outline-level style wins (column styles over level styles over the base style). The column title style, other
// outline-owned styles and styles of any other owner are never returned. Input order; duplicates stay.
VSStyleList itemStylesFrom(const QList<std::any>& objects);
