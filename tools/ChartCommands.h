#pragma once
// kivora-tool chart, and what every subcommand that needs fonts shares.
#include <QStringList>

// True for the subcommands that need a QGuiApplication.
bool commandNeedsGui(const char *command);
// Without a display, use the offscreen platform (call before the application exists).
void chooseHeadlessPlatform();

int cmdChart(const QStringList &args);
// The one-line usage of "chart".
QString chartUsageLine();
