#pragma once
// kivora-tool demo: reception 1 with sixty guests on three tiers, A3 landscape.
#include <QStringList>

int cmdDemo(const QStringList &args);
