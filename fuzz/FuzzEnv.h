#pragma once
// What the fuzz targets share: a check that stops the run with a message,
// and the application object that fonts and image plugins need.
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

// An invariant of the code under test; a broken one is a finding like a crash.
#define FUZZ_CHECK(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "FUZZ_CHECK failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                        \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

// One QGuiApplication for the whole run, on the offscreen platform.
inline void fuzzApplication(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication *app = new QGuiApplication(*argc, *argv);
    (void)app;
}
