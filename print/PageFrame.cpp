/*
 * Converts a printer's device values, given in dots, into a page frame in 0.1 mm units; a dpi of
 * zero or less gives an all-zero, invalid frame.
 */
#include "print/PageFrame.h"

#include <algorithm>

namespace {
// Converts dots to 0.1 mm, truncating: 4960 dots at 600 dpi are 4960 × 254 / 600 = 2099.7, so
// 2099.
qint64 truncScaled(qint64 dots, int dpi) { return dpi > 0 ? dots * 254 / dpi : 0; }
} // namespace

PageFrame computePageFrame(const DeviceValues &dv)
{
    const int dpiX = dv[0];
    const int dpiY = dv[1];
    PageFrame f;
    if (dpiX <= 0 || dpiY <= 0)
        return f;
    f.PaperW = int(truncScaled(dv[2], dpiX));
    f.PaperH = int(truncScaled(dv[3], dpiY));
    f.PrintW = int(std::min<qint64>(truncScaled(dv[4], dpiX), f.PaperW));
    f.PrintH = int(std::min<qint64>(truncScaled(dv[5], dpiY), f.PaperH));
    // The bottom margin is the paper height minus the printable area's bottom edge, never below 0.
    f.MarginB = int(std::max<qint64>(truncScaled(qint64(dv[3]) - dv[7], dpiY), 0));
    f.OffX = int(std::max<qint64>(truncScaled(dv[8], dpiX), 0));
    f.PrintR = int(std::min<qint64>(truncScaled(dv[9], dpiX), f.PaperW));
    f.OffY = int(std::max<qint64>(truncScaled(dv[6], dpiY), 0));
    return f;
}

PageFrame computePageFrame(const TplSetPrinter &printer) { return computePageFrame(printer.deviceValues()); }
