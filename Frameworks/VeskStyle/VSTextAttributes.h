#pragma once

#include "Frameworks/VeskStyle/VSStyle.h"
#include "Platform/Text/TextAttributes.h"

// The bridge between style values and the text system's attributes.

// The text attributes a style gives (its effective values): font, colours, lines, baseline, paragraph.
// Attributes at their neutral value (no underline, a transparent background, a default paragraph) are
// left out.
kit::TextAttributes VSTextAttributesForStyle(const VSStyle& style);

// Style values read back from text attributes, by attribute key. Only the keys the attributes carry
// appear; paragraph values appear when a paragraph style is present.
VSAttributeValues VSStyleValuesForTextAttributes(const kit::TextAttributes& attributes);

// The keys of text attributes that come from styles (the others, links and attachments, belong to the text).
bool VSIsStyleTextAttributeKey(const QString& key);

// Font weights: the style scale 1..14 (5 regular, 9 bold) and the text system's 100..900.
int VSTextWeightForStyleWeight(int weight);
int VSStyleWeightForTextWeight(int weight);
