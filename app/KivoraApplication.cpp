/*
 * Sets up the application: it sets the organisation, application name and version used for
 * settings, and installs the Japanese locale and Qt's Japanese catalogue. notify wraps every event
 * delivery, so an exception from any handler goes to reportUncaught. reportUncaught prefers a
 * database error's message with its cause, and falls back to stderr when showing the box itself
 * throws.
 */
#include "app/KivoraApplication.h"

#include "print/Prompter.h"
#include "store/DbError.h"
#include "store/DbFailure.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>

KivoraApplication::KivoraApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // The organisation names the user settings (the last PDF folder).
    setOrganizationName(QStringLiteral("Kivora"));
    setApplicationName(QStringLiteral("Kivora"));
    setApplicationVersion(QStringLiteral(KIVORA_VERSION));
    installJapanese(*this);
}

void installJapanese(QCoreApplication &app)
{
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);

    const QString name = QStringLiteral("qtbaseJapanese");
    // The object name marks an installed translator, so a second call returns without adding a
    // duplicate.
    if (app.findChild<QTranslator *>(name))
        return;
    auto *translator = new QTranslator(&app);
    translator->setObjectName(name);
    // Qt's own folder, or one beside the program where a Windows or macOS
    // bundle carries its catalogues.
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    // The first folder holding a loadable qtbase file for the locale wins.
    for (const QString &folder : folders) {
        if (translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            app.installTranslator(translator);
            return;
        }
    }
    // No catalogue was found. Deleting the translator lets a later call try again, since findChild
    // finds nothing.
    delete translator;
}

void reportUncaught(const std::exception &e)
{
    // Database errors are recognised by type so their cause text can be added.
    const auto *db = dynamic_cast<const DbError *>(&e);
    const QString text = db ? dbfail::withCause(db->message(), *db) : QString::fromLocal8Bit(e.what());
    try {
        prompter().error(text);
    } catch (...) {
        QTextStream(stderr) << text << Qt::endl;
    }
}

bool KivoraApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportUncaught(e);
    }
    // Reached only after a reported exception; the event counts as not handled.
    return false;
}
