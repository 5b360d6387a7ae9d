#pragma once

#include "Platform/Kit/PrintInfo.h"

#include <memory>

class VFXMLElement;

// The application's additions to the print info.

// The value stored under "TLScaleDocumentToFitPageWidth" (false when absent).
bool scaleDocumentToFitPageWidth(const kit::PrintInfo& printInfo);

// Once per process: the shared print info is not centred, paginates automatically both ways and has margins of
// 36 points on every side.
void setupSharedPrintInfo();

// A copy of the shared print info with each "print-info-key" child (attributes "name" and "type", the value as
// text) put over it. Types: int, float, char, boolean, size ("{w, h}"), string, and coded: base64 of a property
// list holding one plain value (string, number, boolean, date or data). Anything else is logged and skipped.
kit::PrintInfo tl3_printInfoFromXMLElement(const VFXMLElement* element);
