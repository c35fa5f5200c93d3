// Installer, opening the database at start-up, and the main menu.
#include "app/FrmMenuU.h"
#include "app/FrmVerU.h"
#include "forms/Help.h"
#include "store/DataFolder.h"
#include "store/Installer.h"
#include "support/Controls.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {
// Lists every name in the folder, hidden ones too, sorted, without . and ..; tests compare it to
// show that no other file was left beside the database.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}
} // namespace

class Installer : public KivoraTest
{};

// Installing into a folder whose parents do not exist yet creates them, leaves only kivora.mdb,
// and seeds M_SYSTEM.
TEST_F(Installer, FreshFolderGetsEveryTableAndTheSystemRow)
{
    const QString folder = home->path() + QStringLiteral("/nested/Kivora");
    QString message;
    ASSERT_EQ(installDataFolder(folder, &message), InstallResult::Created) << message.toStdString();
    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("kivora.mdb")}); // no temporary left over

    ASSERT_TRUE(dm.OpenDatabase(folder + QStringLiteral("/kivora.mdb")));
    // scalar() is expected to return a valid value only when the query runs, so COUNT(*) checks
    // that each table exists.
    for (const char *table : {"M_SYSTEM", "D_HED", "D_HINA", "D_TABLE", "D_TABNM", "D_TABPOS"})
        EXPECT_TRUE(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).isValid()) << table;
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM M_SYSTEM")).toInt(), 1);
    // There is one row with CD = 1. NUM1 and NUM2 are 0, and each IS NULL test yields 1, so the
    // text reads 0/0/111 only when all three STR columns are NULL.
    EXPECT_EQ(
        scalar(
            QStringLiteral(
                "SELECT NUM1 || '/' || NUM2 || '/' || (STR1 IS NULL) || (STR2 IS NULL) || (STR3 IS NULL) FROM M_SYSTEM WHERE CD = 1"))
            .toString(),
        QStringLiteral("0/0/111"));
    // Seat columns default to 0 for rows that name only the person.
    exec(QStringLiteral("INSERT INTO D_TABLE (KANRINO, KJNNO, NAME) VALUES (1, 1, 'x')"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TBLROW + TBLCOL + TBLRL + SORTNO FROM D_TABLE")).toInt(), 0);
    // Keys hold.
    QSqlQuery q(dm.ADOCMDB());
    // This fails because a row with KANRINO 1 and KJNNO 1 already exists.
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO D_TABLE (KANRINO, KJNNO) VALUES (1, 1)")));
    // The two rows share KANRINO, TBLROW and TBLCOL and differ only in TBLPOS; the insert must
    // fail.
    EXPECT_FALSE(
        q.exec(QStringLiteral("INSERT INTO D_TABPOS (KANRINO, TBLROW, TBLCOL, TBLPOS) VALUES (1,1,1,1),(1,1,1,2)")));
}

TEST_F(Installer, ExistingDatabaseIsNeverTouched)
{
    openFreshDatabase();
    ReceptionBuilder(7).bare().named(QStringLiteral("keep")).write();
    // Releases the test's own connection before the installer looks at the file.
    dm.Close();
    QString message;
    EXPECT_EQ(installDataFolder(dataFolder(), &message), InstallResult::AlreadyPresent);
    ASSERT_TRUE(dm.OpenDatabase(DatabasePath()));
    EXPECT_EQ(scalar(QStringLiteral("SELECT KANRINM FROM D_HED WHERE KANRINO = 7")).toString(), QStringLiteral("keep"));
}

TEST_F(Installer, FailuresLeaveNothingBehind)
{
    // A file that is not a database in the way.
    QDir().mkpath(dataFolder());
    // dataFolder() is joined to the file name without a slash, so it ends in a separator.
    QFile junk(dataFolder() + QStringLiteral("kivora.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database at all");
    junk.close();
    QString message;
    // On a file that is not a database the installer fails and says why. The file keeps its bytes,
    // and nothing appears beside it.
    EXPECT_EQ(installDataFolder(dataFolder(), &message), InstallResult::Failed);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(entries(dataFolder()), QStringList{QStringLiteral("kivora.mdb")});
    QFile check(dataFolder() + QStringLiteral("kivora.mdb"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("not a database at all"));

    // A folder that cannot be made (a file stands where a parent folder should be).
    const QString blocked = home->path() + QStringLiteral("/plainfile");
    // blocked is a plain file, so no folder can be made under it.
    QFile f(blocked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(installDataFolder(blocked + QStringLiteral("/Kivora"), &message), InstallResult::Failed);
}

TEST_F(Installer, ToolReportsOneLineAndExitCode)
{
    // KIVORA_TOOL names the tool binary; each run gets 30 seconds to finish.
    const QString tool = qEnvironmentVariable("KIVORA_TOOL");
    ASSERT_FALSE(tool.isEmpty());
    const QString folder = home->path() + QStringLiteral("/tooldata");
    QProcess p;
    p.start(tool, {QStringLiteral("init"), QStringLiteral("--data-folder"), folder});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/kivora.mdb")));

    // A second init on the same folder still exits with 0.
    p.start(tool, {QStringLiteral("init"), QStringLiteral("--data-folder"), folder});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0); // already there: said so, nothing changed

    // A folder that cannot be made, and a folder option without its value.
    const QString blocked = folder + QStringLiteral("/kivora.mdb/sub");
    // kivora.mdb is a file, so sub cannot be made beneath it; the second case leaves --data-folder
    // without its value. Both must fail with exactly one line on standard error.
    for (const QStringList &args : {QStringList{QStringLiteral("init"), QStringLiteral("--data-folder"), blocked},
                                    QStringList{QStringLiteral("init"), QStringLiteral("--data-folder")}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        p.start(tool, args);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_NE(p.exitCode(), 0);
        const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        EXPECT_FALSE(err.isEmpty());
        EXPECT_EQ(err.count(QLatin1Char('\n')), 0) << err.toStdString();
    }
}

class StartUp : public KivoraTest
{};

// The program itself, started with each kind of data folder: it says why in
// an error box (and on stderr, written first), waits for the user there, and
// leaves the folder as it was. Under the offscreen platform the box stays
// up, so the run is ended once the line is there.
TEST_F(StartUp, ProgramSaysWhyTheDatabaseCannotBeOpenedAndChangesNothing)
{
    // KIVORA_APP names the program binary. XDG_DATA_HOME points at the test home, where the checks
    // below look for dataFolder().
    const QString app = qEnvironmentVariable("KIVORA_APP");
    ASSERT_FALSE(app.isEmpty());
    auto runApp = [&] {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home->path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        // Standard error is made the read channel so that waitForReadyRead() wakes on the
        // program's messages.
        p.setReadChannel(QProcess::StandardError);
        p.start(app, {});
        // The program's line, among whatever Qt itself says first.
        const QRegularExpression line(QStringLiteral("kivora: [^\n]*\n"));
        QString err;
        // Reads until a whole kivora: line has arrived, or until 30 seconds pass with no new
        // output.
        while (!err.contains(line) && p.waitForReadyRead(30000))
            err += QString::fromUtf8(p.readAllStandardError());
        err = err.mid(err.indexOf(QStringLiteral("kivora: ")));
        // Still there: the box waits for the user.
        EXPECT_FALSE(p.waitForFinished(500));
        p.kill();
        p.waitForFinished(30000);
        return err;
    };

    // No folder at all.
    EXPECT_TRUE(runApp().startsWith(QStringLiteral("kivora: データベースがありません。")));
    // The program does not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(dataFolder()));

    // Folder without the database.
    QDir().mkpath(dataFolder());
    EXPECT_TRUE(runApp().startsWith(QStringLiteral("kivora: データベースがありません。")));
    // Nor does it create a database in an empty folder.
    EXPECT_TRUE(entries(dataFolder()).isEmpty());

    // A damaged file.
    QFile damaged(dataFolder() + QStringLiteral("kivora.mdb"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Writes 4096 bytes that are not a database; afterwards the file must keep its size and stand
    // alone in the folder.
    damaged.write(QByteArray(4096, '\x5a'));
    damaged.close();
    EXPECT_TRUE(runApp().startsWith(QStringLiteral("kivora: データベースが壊れているため開けません。")));
    EXPECT_EQ(entries(dataFolder()), QStringList{QStringLiteral("kivora.mdb")});
    EXPECT_EQ(QFileInfo(dataFolder() + QStringLiteral("kivora.mdb")).size(), 4096);
}

// Each start-up failure as the error box says it: what is wrong, the file,
// and what to do; then the program ends.
TEST_F(StartUp, EveryStartUpFailureIsSaidWithTheFileTheCauseAndWhatToDo)
{
    // Each expected text is built as: what is wrong, CRLF, the database path with native
    // separators, a blank line, then the advice. Every case but the missing database first asks
    // for the thing to be moved away.
    const QString install = QStringLiteral(
        "バックアップはありません。インストーラー（kivora-tool init）でデータベースを作成してください。");
    const QString moveAway = QStringLiteral("そのファイル（フォルダ）を別の場所に移してください。\r\n");
    // Makes the folder and writes the bytes as the database file; f closes when the lambda
    // returns.
    const auto writeFile = [&](const QByteArray &bytes) {
        QDir().mkpath(dataFolder());
        QFile f(DatabasePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    struct Case
    {
        const char *what;
        std::function<void()> setUp;
        QString what_is_wrong;
        QString advice;
    };
    const QList<Case> cases = {
        {"no database", [] {}, QStringLiteral("データベースがありません。"), install},
        {"a 0-byte file", [&] { writeFile(QByteArray()); },
         QStringLiteral("データベースが空のファイル（0 バイト）のため開けません。"), moveAway + install},
        {"a folder", [&] { QDir().mkpath(DatabasePath()); },
         QStringLiteral("データベースの場所に、ファイルではないもの（フォルダなど）があります。"), moveAway + install},
        {"a damaged file without a backup", [&] { writeFile(QByteArray(4096, 'Z')); },
         QStringLiteral("データベースが壊れているため開けません。"), moveAway + install},
        {"a database of another program",
         [&] {
             QDir().mkpath(dataFolder());
             // Builds an SQLite file holding only an unrelated table X, over its own connection
             // named other.
             QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
             db.setDatabaseName(DatabasePath());
             ASSERT_TRUE(db.open());
             QSqlQuery(db).exec(QStringLiteral("CREATE TABLE X (A INTEGER)"));
             db.close();
         },
         QStringLiteral("キボラのデータベースではない（キボラの表がない）ため開けません。"), moveAway + install},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty data folder.
        QDir(dataFolder()).removeRecursively();
        c.setUp();
        // The connection's QSqlDatabase went out of scope inside the lambda, so its name can be
        // removed here.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        scripted().clear();
        TFrmMenu menu;
        QString error;
        // OpenDatabase fails, shows exactly one error box, and returns the same text through
        // error.
        EXPECT_FALSE(menu.OpenDatabase(&error));
        const QString expected =
            c.what_is_wrong + QStringLiteral("\r\n") + QDir::toNativeSeparators(DatabasePath()) + "\r\n\r\n" + c.advice;
        EXPECT_EQ(scripted().all(), QStringList{QStringLiteral("error: ") + expected});
        EXPECT_EQ(error, expected);
    }
}

// A database another program holds with an exclusive lock: waited for as a
// save waits, then said as in use, with what to do.
TEST_F(StartUp, ADatabaseHeldByAnotherProgramIsSaidAsInUse)
{
    // Makes a valid database and closes it, so the only holder is the connection below.
    openFreshDatabase();
    dm.Close();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        db.setDatabaseName(DatabasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // In SQLite's exclusive locking mode, the lock taken by the first write is kept until the
        // connection closes; the no-op UPDATE takes that lock.
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE M_SYSTEM SET NUM1 = NUM1")));
        {
            // The menu lives only in this scope, so it is gone before the lock is released.
            TFrmMenu menu;
            EXPECT_FALSE(menu.OpenDatabase());
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    EXPECT_EQ(scripted().all(),
              QStringList{QStringLiteral("error: ほかのプログラムがデータベースを使用中のため開けません。\r\n")
                          + QDir::toNativeSeparators(DatabasePath())
                          + QStringLiteral("\r\n\r\nデータベースを使っているほかのプログラム（もう一つのキボラや "
                                           "kivora-tool など）を閉じてから、もう一度起動してください。")});
    // Let go, the program starts.
    scripted().clear();
    // With the holder closed and removed, a fresh menu opens the same file.
    TFrmMenu menu;
    EXPECT_TRUE(menu.OpenDatabase());
}

TEST_F(StartUp, OpenDatabaseRefusesWhatIsNotOurs)
{
    QString error;
    // With no file at the path, opening fails with a message and does not create a file.
    EXPECT_FALSE(dm.OpenDatabase(DatabasePath(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(DatabasePath()));

    // An SQLite file without the system table.
    QDir().mkpath(dataFolder());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(DatabasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE X (A INTEGER)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    // The refused connection is really let go: Qt warns when a connection is
    // removed while its handle or a query still holds the file.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { warnings << m; });
    EXPECT_FALSE(dm.OpenDatabase(DatabasePath(), &error));
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.filter(QStringLiteral("still in use")).isEmpty())
        << warnings.join(QLatin1Char('\n')).toStdString();
    // After the refusal the store is not open, and the file is still the folder's only entry.
    EXPECT_FALSE(dm.isOpen());
    EXPECT_EQ(entries(dataFolder()), QStringList{QStringLiteral("kivora.mdb")});

    // Removing the foreign file lets a fresh database open normally.
    QFile::remove(DatabasePath());
    openFreshDatabase();
    EXPECT_TRUE(dm.isOpen());
}

class MainMenu : public KivoraTest
{};

TEST_F(MainMenu, ElementsHintsAndStatus)
{
    openFreshDatabase();
    TFrmMenu menu;
    ASSERT_TRUE(menu.OpenDatabase());
    menu.show();
    EXPECT_EQ(menu.windowTitle(), QStringLiteral("キボラ"));
    EXPECT_EQ(menu.statusTitle(), QStringLiteral("メニュー"));
    // Panel 2 of the status bar is 110 wide, and the window is fixed in size.
    EXPECT_EQ(menu.stb()->panel(2)->width(), 110);
    EXPECT_EQ(menu.sizeHint(), menu.size());
    EXPECT_EQ(menu.minimumSize(), menu.maximumSize()); // fixed size

    const struct
    {
        const char *caption, *tip, *status;
    } expected[] = {
        {"初期登録", "初期登録", "まず最初に行います。"},
        {"出席者入力", "出席者入力", "出席予定の方を登録します。"},
        {"テーブル割付", "テーブル割付", "出席する方々を各テーブルに割り付けます。"},
        {"テーブル位置設定", "テーブル位置設定", "必要であればテーブルの位置を変えます。"},
        {"雛壇設定", "雛壇設定", "雛壇設定"},
        {"席次表印刷", "席次表印刷", "席次表の印刷を行います。"},
        {"出席者CSV取込", "出席者ＣＳＶ取り込み", "ＣＳＶファイルから出席者を一括取り込みします。"},
        {"出席者一覧リスト", "出席者の一覧を出力します。", "出席者の一覧を出力します。"},
        {"初期値設定処理", "席次表作成時の初期値を設定します。", "席次表作成時の初期値を設定します。"},
        {"出席者属性", "出席者属性", "側・間柄・引出物・料理など、出席者ごとの情報を入力します。"},
        {"座席配置", "座席配置", "席次表の上で出席者を割り付け、自動割付を行います。"},
        {"席札印刷", "席札印刷", "出席者ごとの席札を印刷します。"},
        {"スタッフ用一覧", "スタッフ用一覧", "料理・アレルギー・引出物などをテーブルごとに集計します。"},
    };
    // The buttons are BitBtn1 to BitBtn13 in table order. A button is enabled exactly when
    // menuFormFactory returns a non-empty factory for its number.
    for (int i = 0; i < int(std::size(expected)); ++i) {
        QPushButton *b = menu.findChild<QPushButton *>(QStringLiteral("BitBtn%1").arg(i + 1));
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(b->text(), QString::fromUtf8(expected[i].caption));
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(expected[i].tip));
        EXPECT_EQ(b->statusTip(), QString::fromUtf8(expected[i].status));
        EXPECT_EQ(b->isEnabled(), bool(menuFormFactory(i + 1)));
    }
    auto *close = menu.findChild<QPushButton *>(QStringLiteral("bbtnClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("閉じる"));
    EXPECT_EQ(close->statusTip(), QStringLiteral("処理を終了します。"));

    QStringList items;
    // The first menu of the bar is ヘルプ; its items are listed, with - for a separator.
    for (QAction *a : control<QMenuBar>(&menu, "MainMenu")->actions().first()->menu()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(control<QMenuBar>(&menu, "MainMenu")->actions().first()->text(), QStringLiteral("ヘルプ"));
    EXPECT_EQ(items, (QStringList{QStringLiteral("ヘルプ"), QStringLiteral("-"), QStringLiteral("バージョン情報")}));
}

TEST_F(MainMenu, EscEndsWithoutQuestionAndHelpProblemsAreWarnings)
{
    openFreshDatabase();
    TFrmMenu menu;
    menu.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // Esc on a button closes the menu without asking anything.
    QTest::keyClick(menu.findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::Key_Escape);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(scripted().asked.isEmpty()); // no question

    // Help: a manual that is nowhere is a warning naming the old help file;
    // a desktop without a browser shows the start page in our own viewer.
    const auto restore =
        qScopeGuard([find = help::findManual, browser = help::openInBrowser, viewer = help::showViewer] {
            // Puts the three help hooks back when the guard goes out of scope, even after a failed
            // ASSERT.
            help::findManual = find;
            help::openInBrowser = browser;
            help::showViewer = viewer;
        });
    // With no manual found there is one warning naming キボラ.chm, and the browser is not tried.
    help::findManual = [] {
        return QString();
    };
    int opened = 0;
    help::openInBrowser = [&](const QUrl &) {
        ++opened;
        return false;
    };
    QUrl viewed;
    help::showViewer = [&](QWidget *, const QUrl &url) {
        viewed = url;
    };
    menu.showHelp();
    ASSERT_EQ(scripted().texts(QStringLiteral("warning")).size(), 1);
    EXPECT_TRUE(scripted().texts(QStringLiteral("warning"))[0].contains(QStringLiteral("キボラ.chm")));
    EXPECT_EQ(opened, 0);
    const QString manual = dataFolder();
    // With a manual folder the browser is tried once. It fails, so the viewer shows index.html
    // from that folder, and no new warning is added.
    help::findManual = [&] {
        return manual;
    };
    menu.showHelp();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(viewed, QUrl::fromLocalFile(manual + QStringLiteral("/index.html")));
    EXPECT_EQ(scripted().texts(QStringLiteral("warning")).size(), 1);
}

TEST(AboutBox, ShowsTheBuildVersion)
{
    TFrmVer ver;
    ver.setProductName(QStringLiteral("キボラ"));
    EXPECT_EQ(ver.windowTitle(), QStringLiteral("バージョン情報"));
    EXPECT_TRUE(control<QLabel>(&ver, "lblProduct")->font().bold());
    // KIVORA_VERSION is a string literal joined to "Version " at compile time.
    EXPECT_EQ(control<QLabel>(&ver, "lblVersion")->text(), QStringLiteral("Version " KIVORA_VERSION));
}

namespace {
// A working form that fails while it is shown, then closes.
class FailingForm : public QDialog
{
public:
    using QDialog::QDialog;

protected:
    // Once shown, the dialog throws DbError from a zero-delay timer and rejects itself 10 ms
    // later, so it fails while running and still closes.
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        QTimer::singleShot(0, this, [] { throw DbError(QStringLiteral("disk I/O error")); });
        QTimer::singleShot(10, this, [this] { reject(); });
    }
};
} // namespace

TEST_F(MainMenu, ButtonsOpenFreshFormsAndReleaseThemAlsoAfterFailures)
{
    openFreshDatabase();
    int created = 0, destroyed = 0;
    // Button 1 builds a FailingForm and counts its creation and destruction. Button 2 throws
    // before any form exists. Every other button gets an empty factory and is disabled.
    TFrmMenu::factories = [&](int button) -> FormFactory {
        if (button == 1)
            return [&](QWidget *owner) {
                auto *f = new FailingForm(owner);
                ++created;
                QObject::connect(f, &QObject::destroyed, [&] { ++destroyed; });
                return f;
            };
        if (button == 2)
            return [](QWidget *) -> QDialog * {
                throw DbError(QStringLiteral("no such table: D_TABLE"));
            };
        return {};
    };
    TFrmMenu menu;
    menu.show();
    EXPECT_TRUE(control<QPushButton>(&menu, "BitBtn1")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(&menu, "BitBtn3")->isEnabled());
    // Two clicks make two forms, and both are destroyed, so a failure does not keep a form alive.
    control<QPushButton>(&menu, "BitBtn1")->click();
    control<QPushButton>(&menu, "BitBtn1")->click();
    EXPECT_EQ(created, 2);
    EXPECT_EQ(destroyed, 2);
    control<QPushButton>(&menu, "BitBtn2")->click();
    // Each failure reaches an error box with the exception's text, in order, and the menu stays
    // up.
    EXPECT_EQ(scripted().texts(QStringLiteral("error")),
              (QStringList{QStringLiteral("disk I/O error"), QStringLiteral("disk I/O error"),
                           QStringLiteral("no such table: D_TABLE")}));
    EXPECT_TRUE(menu.isVisible());
    // Puts the real factories back for the tests that follow.
    TFrmMenu::factories = menuFormFactory;
}
