// Start-up of the program to the shown main menu with an open database:
// application object, data module, opening kivora.mdb, building and showing
// the menu. Run with QT_QPA_PLATFORM=offscreen (set below when unset).
#include "app/FrmMenuU.h"
#include "app/KivoraApplication.h"
#include "bench/BenchEnv.h"
#include "forms/QtPrompter.h"
#include "store/DataFolder.h"
#include "store/Installer.h"
#include "store/UntDM.h"

#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

static void BM_StartupToShownMenu(benchmark::State &state)
{
    QTemporaryDir home;
    // The variable is set to the temporary folder before any application object is created.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    {
        int argc = 1;
        char name[] = "kivora";
        char *argv[] = {name, nullptr};
        // This application object exists only while the data folder is installed once, untimed. Qt
        // allows one application object at a time, so each iteration builds its own only after
        // this one is gone.
        KivoraApplication setupApp(argc, argv);
        installDataFolder(DataFolder(), nullptr);
    }
    for (auto _ : state) {
        int argc = 1;
        char name[] = "kivora";
        char *argv[] = {name, nullptr};
        KivoraApplication app(argc, argv);
        QtPrompter prompter;
        setPrompter(&prompter);
        TdmMAIN dm;
        setDmMAIN(&dm);
        {
            TFrmMenu menu;
            if (!menu.OpenDatabase()) {
                state.SkipWithError("database did not open");
                break;
            }
            menu.show();
            if (!QTest::qWaitForWindowExposed(&menu)) {
                state.SkipWithError("menu not shown");
                break;
            }
        }
        // Cleared before dm and the prompter go out of scope at the end of the iteration.
        setDmMAIN(nullptr);
        setPrompter(nullptr);
    }
}
BENCHMARK(BM_StartupToShownMenu)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Sets QT_QPA_PLATFORM=offscreen when it is unset, before the benchmark creates any
    // application object.
    bench::useOffscreenPlatform();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
