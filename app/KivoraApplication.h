#pragma once
#include <QApplication>

// The application object. A database error (or any other exception) that
// escapes an event handler ends the current action and is shown in an error
// box with its own text; the program and the form go on.
class KivoraApplication : public QApplication
{
    Q_OBJECT
public:
    KivoraApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The program speaks Japanese whatever the system language: dates and
// calendars in the Japanese locale, and Qt's own texts (file dialogs, edit
// menus) from Qt's Japanese catalogue; without the catalogue they stay
// English. Run by the application object; safe to run again.
void installJapanese(QCoreApplication &app);

// Shows an escaped error in the error box; also used around modal loops.
void reportUncaught(const std::exception &e);
