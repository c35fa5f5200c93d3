// kivora-tool: installing the data folder and working without a window.
#include "store/DbLocation.h"
#include "store/Installer.h"
#include "tools/BackupCommands.h"
#include "tools/CardsCommand.h"
#include "tools/ChartCommands.h"
#include "tools/CopyCommand.h"
#include "tools/DemoCommand.h"
#include "tools/ExportCommand.h"
#include "tools/ImportCommand.h"
#include "tools/ListCommand.h"
#include "tools/ReportCommand.h"
#include "tools/SeatCommand.h"
#include "tools/ToolIo.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <memory>

namespace {

using toolio::err;

// Prints the full usage: each command's own usage line with its leading "使い方: " cut off and
// replaced by indentation, then a note on --database.
void usage()
{
    err(QStringLiteral("使い方: kivora-tool init [--data-folder DIR | --database URL]"));
    err(QStringLiteral("        kivora-tool demo [--data-folder DIR] [--replace]"));
    err(QStringLiteral("        ") + chartUsageLine().mid(QStringLiteral("使い方: ").size()));
    err(QStringLiteral("        ") + importUsageLine().mid(QStringLiteral("使い方: ").size()));
    err(QStringLiteral("        ") + exportUsageLine().mid(QStringLiteral("使い方: ").size()));
    err(QStringLiteral("        ") + backupUsageLine().mid(QStringLiteral("使い方: ").size()));
    err(QStringLiteral("        ") + restoreUsageLine().mid(QStringLiteral("使い方: ").size()));
    err(QStringLiteral("        ") + listUsageLine().mid(QStringLiteral("使い方: ").size()));
    err(QStringLiteral("        ") + reportUsageLine().mid(QStringLiteral("使い方: ").size()));
    err(QStringLiteral("        ") + cardsUsageLine().mid(QStringLiteral("使い方: ").size()));
    err(QStringLiteral("        ") + copyUsageLine().mid(QStringLiteral("使い方: ").size()));
    err(QStringLiteral("        ") + seatUsageLine().mid(QStringLiteral("使い方: ").size()));
    err(QStringLiteral("どのコマンドにも --database（ファイルまたは postgresql://…）を付けられます。"
                       "KIVORA_DATABASE と設定ファイルより優先します。"));
}

int cmdInit(const QStringList &args)
{
    QString folder;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // Only --data-folder is parsed here, because main has already removed --database from
        // args.
        if (args[i] == QLatin1String("--data-folder") && i + 1 < args.size()) {
            folder = args[++i];
        } else {
            // One line, like every other failure of init.
            err(QStringLiteral("使い方: kivora-tool init [--data-folder DIR | --database URL]"));
            return 2;
        }
    }
    if (!toolio::resolveDataFolder(folder))
        return 1;
    QString message;
    // A server chosen (--database, KIVORA_DATABASE, the settings) gets the
    // tables; otherwise the data folder its file.
    const QString database = toolio::databasePath(folder);
    // A server location chosen through --database, the environment or the settings gets its tables
    // created; any other location installs the data folder.
    const InstallResult r =
        dbloc::isServerUrl(database) ? installServer(database, &message) : installDataFolder(folder, &message);
    if (r == InstallResult::Failed) {
        err(message);
        return 1;
    }
    toolio::out(message);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Charts measure text, which needs fonts and so a GUI application.
    const bool gui = argc > 1 && commandNeedsGui(argv[1]);
    // The headless platform must be chosen before the QGuiApplication is constructed, because Qt
    // fixes the platform at construction.
    if (gui)
        chooseHeadlessPlatform();
    std::unique_ptr<QCoreApplication> app =
        gui ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    // The program name is dropped, so the first remaining argument is the command.
    QStringList args = app->arguments().mid(1);
    if (args.isEmpty()) {
        usage();
        return 2;
    }
    const QString command = args.takeFirst();
    // --database is taken out before any command sees its arguments, so every command accepts it
    // and a missing value is a usage error for all of them.
    if (!toolio::takeDatabaseOption(args)) {
        usage();
        return 2;
    }
    // --version with any further argument matches no command and falls through to the full usage.
    if (command == QLatin1String("--version") && args.isEmpty()) {
        toolio::out(QStringLiteral("kivora-tool " KIVORA_VERSION));
        return 0;
    }
    if (command == QLatin1String("init"))
        return cmdInit(args);
    if (command == QLatin1String("demo"))
        return cmdDemo(args);
    if (command == QLatin1String("chart"))
        return cmdChart(args);
    if (command == QLatin1String("import"))
        return cmdImport(args);
    if (command == QLatin1String("backup"))
        return cmdBackup(args);
    if (command == QLatin1String("restore"))
        return cmdRestore(args);
    if (command == QLatin1String("list"))
        return cmdList(args);
    if (command == QLatin1String("cards"))
        return cmdCards(args);
    if (command == QLatin1String("export"))
        return cmdExport(args);
    if (command == QLatin1String("report"))
        return cmdReport(args);
    if (command == QLatin1String("copy"))
        return cmdCopy(args);
    if (command == QLatin1String("seat"))
        return cmdSeat(args);
    // Any unknown command prints the full usage and exits with 2, the same code as other wrong
    // arguments.
    usage();
    return 2;
}
