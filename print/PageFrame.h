#pragma once
// The page frame: paper and printable area in page units (0.1 mm), from a
// printer's device values.
#include "print/TplSetPrinter.h"

struct PageFrame
{
    int PaperW = 0;
    int PaperH = 0;
    int PrintW = 0;
    int PrintH = 0;
    int MarginB = 0;
    int OffX = 0;
    int OffY = 0;
    int PrintR = 0;

    // False when there is no usable paper (no resolution, no size).
    bool valid() const { return PaperW > 0 && PaperH > 0; }
    // The printable area in page units: what the drawing is cut to.
    int printBottom() const { return PaperH - MarginB; }
};

// Kind 1 at index 0 (dpiX, dpiY, paper w/h, printable w/h, top offset,
// top + printable h, left offset, left + printable w).
PageFrame computePageFrame(const DeviceValues &dv);
PageFrame computePageFrame(const TplSetPrinter &printer);
