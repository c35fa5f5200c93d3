#pragma once
// kivora-tool cards: the place cards of a reception without a window.
#include <QStringList>

int cmdCards(const QStringList &args);
// The one-line usage of "cards".
QString cardsUsageLine();
