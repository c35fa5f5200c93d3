#pragma once
#include "forms/FrmOBaseU.h"

#include <QAction>
#include <QPushButton>
#include <array>
#include <functional>

class QMenuBar;

// Creates one working form with the main menu as its owner.
using FormFactory = std::function<QDialog *(QWidget *owner)>;
// The factory behind menu button 1..9; an empty one leaves the button disabled.
FormFactory menuFormFactory(int button);

// The main menu: the only modeless window. Each button opens its working form
// modally and releases it when it closes.
class TFrmMenu : public TFrmOBase
{
    Q_OBJECT
public:
    explicit TFrmMenu(QWidget *parent = nullptr);

    // Opens the shared connection on the database of the data folder. A
    // database that cannot be opened is said in an error box (and on
    // stderr) with the file, the cause and what to do, such as the newest
    // backup to restore; the caller then ends the program. An open one is
    // checked once: a read-only file is said, and the day's first start
    // leaves a backup.
    bool OpenDatabase(QString *error = nullptr);

    void openForm(int button);
    void showHelp();
    void showVersion();

    // Where buttons find their forms; tests replace it.
    static std::function<FormFactory(int button)> factories;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void buildMenuBar();
    QWidget *buildBanner();
    // Menu buttons BitBtn1..13: six main ones and seven occasional ones.
    void buildButtons(QWidget *main, QWidget *extra);
    QLayout *buildCloseRow();

    void sayStartFailure(const QString &text, QString *error);
    QString startFailureText(const QString &path, const QString &openError) const;
    void checkAtStart(const QString &path);

    std::array<QPushButton *, 13> buttons{};
    QPushButton *bbtnClose = nullptr;
    QMenuBar *menuBar = nullptr;
    QAction *actHelp = nullptr;
    QAction *actVersion = nullptr;
    bool m_centred = false;
};
