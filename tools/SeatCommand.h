#pragma once
// kivora-tool seat: automatic seating of a reception without a window.
#include <QStringList>

int cmdSeat(const QStringList &args);
// The one-line usage of "seat".
QString seatUsageLine();
