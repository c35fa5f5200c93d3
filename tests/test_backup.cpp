// Backups: the day's first start keeps a checked copy (the last 14 days),
// kivora-tool backup and restore, and a damaged database at start.
#include "app/FrmMenuU.h"
#include "store/Backup.h"
#include "store/DataFolder.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The name of reception 1 as stored in a database file.
QString nameIn(const QString &path)
{
    QString name;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT KANRINM FROM D_HED WHERE KANRINO = 1")) && q.next())
                name = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return name;
}

// Overwrites everything after the first `keep` bytes with junk.
void damageAfter(const QString &path, qint64 keep)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    ASSERT_GT(size, keep);
    f.seek(keep);
    f.write(QByteArray(size - keep, 'Z'));
}

const QString RestoreAdvice =
    QStringLiteral("最新のバックアップ：\r\n%1\r\n\r\nキボラを閉じてから、次のコマンドで戻せます：\r\n"
                   "kivora-tool restore \"%1\"");

} // namespace

class Backups : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
        ReceptionBuilder(1).named(QStringLiteral("最初")).guest(QStringLiteral("青木 一郎"), 1, 1, 0, 1).write();
    }

    void rename(const QString &name)
    {
        exec(QStringLiteral("UPDATE D_HED SET KANRINM = '%1' WHERE KANRINO = 1").arg(name));
    }

    QStringList backups() const { return QDir(backup::folderOf(dataFolder())).entryList(QDir::Files, QDir::Name); }
};

TEST_F(Backups, OneCheckedCopyPerDayTheLastFourteenKept)
{
    const QDate first(2027, 3, 1);
    for (int day = 1; day <= 16; ++day) {
        SCOPED_TRACE(day);
        const QDate date = first.addDays(day - 1);
        rename(QStringLiteral("%1日目").arg(day));
        const backup::Daily made = backup::makeDaily(dm.ADOCMDB(), dataFolder(), date);
        ASSERT_EQ(made.status, backup::DailyStatus::Made) << made.error.toStdString();
        EXPECT_EQ(made.path, backup::folderOf(dataFolder())
                                 + QStringLiteral("kivora-%1.mdb").arg(date.toString(QStringLiteral("yyyyMMdd"))));
        EXPECT_TRUE(backup::checkDatabase(made.path));

        // Later that day: the day's copy stays as it was.
        const QByteArray copy = contents(made.path);
        rename(QStringLiteral("%1日目の午後").arg(day));
        EXPECT_EQ(backup::makeDaily(dm.ADOCMDB(), dataFolder(), date).status, backup::DailyStatus::AlreadyDone);
        EXPECT_EQ(contents(made.path), copy);
        EXPECT_EQ(backups().size(), std::min(day, backup::KeepDaily));
    }
    // The oldest went first; each copy holds its day's morning.
    const QStringList kept = backups();
    EXPECT_EQ(kept.first(), QStringLiteral("kivora-20270303.mdb"));
    EXPECT_EQ(kept.last(), QStringLiteral("kivora-20270316.mdb"));
    EXPECT_EQ(nameIn(backup::folderOf(dataFolder()) + kept.first()), QStringLiteral("3日目"));
    EXPECT_EQ(nameIn(backup::folderOf(dataFolder()) + kept.last()), QStringLiteral("16日目"));
    // Only files are made: nothing temporary is left over.
    EXPECT_EQ(QDir(backup::folderOf(dataFolder())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              kept);
}

TEST_F(Backups, TheProgramsFirstStartOfTheDayMakesIt)
{
    const QString today = backup::dailyPath(dataFolder(), QDate::currentDate());
    dm.Close();
    {
        TFrmMenu menu;
        ASSERT_TRUE(menu.OpenDatabase());
    }
    EXPECT_TRUE(backup::checkDatabase(today));
    EXPECT_EQ(nameIn(today), QStringLiteral("最初"));
    const QByteArray copy = contents(today);
    rename(QStringLiteral("変更"));
    dm.Close();
    {
        TFrmMenu menu;
        ASSERT_TRUE(menu.OpenDatabase());
    }
    EXPECT_EQ(contents(today), copy);
    EXPECT_EQ(backups(), QStringList{QFileInfo(today).fileName()});
    EXPECT_TRUE(scripted().all().isEmpty());
}

// A database damaged overnight: the day's copy fails its check, no older copy
// is removed, and the start says which copy to restore.
TEST_F(Backups, ADamagedDatabaseKeepsEveryOlderCopy)
{
    // Enough guests that their pages lie well after the system row's.
    ReceptionBuilder b(2);
    for (int i = 0; i < 400; ++i)
        b.guest(QStringLiteral("出席者 %1").arg(i));
    b.write();
    const QDate today = QDate::currentDate();
    for (int day = backup::KeepDaily; day >= 1; --day)
        ASSERT_EQ(backup::makeDaily(dm.ADOCMDB(), dataFolder(), today.addDays(-day)).status, backup::DailyStatus::Made);
    const QStringList before = backups();
    dm.Close();
    damageAfter(DatabasePath(), QFileInfo(DatabasePath()).size() / 2);

    TFrmMenu menu;
    ASSERT_TRUE(menu.OpenDatabase()); // the system row is still readable
    EXPECT_EQ(backups(), before);
    EXPECT_FALSE(QFileInfo::exists(backup::dailyPath(dataFolder(), today)));
    const QStringList warnings = scripted().texts(QStringLiteral("warning"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("本日のバックアップを作成できませんでした。\r\n")));
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("原因：データベースが壊れています。")))
        << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].endsWith(
        RestoreAdvice.arg(QDir::toNativeSeparators(backup::folderOf(dataFolder()) + before.last()))));
}

TEST_F(Backups, ToolBackupOnDemand)
{
    const QString target = home->path() + QStringLiteral("/elsewhere/copy.mdb");
    ToolRun r =
        tool({QStringLiteral("backup"), QStringLiteral("--data-folder"), dataFolder(), QStringLiteral("--to"), target});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QDir::toNativeSeparators(target));
    EXPECT_TRUE(backup::checkDatabase(target));
    EXPECT_EQ(nameIn(target), QStringLiteral("最初"));

    r = tool({QStringLiteral("backup"), QStringLiteral("--data-folder"), dataFolder()});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_EQ(backups().size(), 1);
    EXPECT_TRUE(backups()[0].contains(QRegularExpression(QStringLiteral("^kivora-\\d{8}-\\d{6}\\.mdb$"))));
    EXPECT_EQ(backup::newest(dataFolder()), backup::folderOf(dataFolder()) + backups()[0]);

    // A folder in the way is never written through.
    QDir().mkpath(home->path() + QStringLiteral("/adir.mdb"));
    r = tool({QStringLiteral("backup"), QStringLiteral("--data-folder"), dataFolder(), QStringLiteral("--to"),
              home->path() + QStringLiteral("/adir.mdb")});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.isEmpty());
    for (const QStringList &args :
         {QStringList{QStringLiteral("backup"), QStringLiteral("--to")}, QStringList{QStringLiteral("restore")},
          QStringList{QStringLiteral("restore"), QStringLiteral("a"), QStringLiteral("b")}})
        EXPECT_EQ(tool(args).code, 2) << args.join(QLatin1Char(' ')).toStdString();
}

TEST_F(Backups, RestoreRefusesWhatIsNotAKivoraDatabase)
{
    const QByteArray before = contents(DatabasePath());
    const QString text = home->path() + QStringLiteral("/notes.mdb");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();
    const QString other = home->path() + QStringLiteral("/other.sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(other);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE D_HED (KANRINO INTEGER)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));

    for (const QString &file : {text, other, home->path() + QStringLiteral("/missing.mdb"), home->path()}) {
        SCOPED_TRACE(file.toStdString());
        const ToolRun r = tool({QStringLiteral("restore"), file, QStringLiteral("--data-folder"), dataFolder()});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("このファイルは戻せません。"))) << r.err.toStdString();
        EXPECT_EQ(contents(DatabasePath()), before);
        EXPECT_TRUE(backups().isEmpty()); // refused before anything was touched
    }
}

// Restore with the program running: the current database is backed up
// first, then takes the copy's rows in one go; the open connection reads them.
TEST_F(Backups, RestoreBacksUpFirstThenBringsTheCopyBack)
{
    const QString copy = home->path() + QStringLiteral("/monday.mdb");
    ASSERT_EQ(
        tool({QStringLiteral("backup"), QStringLiteral("--data-folder"), dataFolder(), QStringLiteral("--to"), copy})
            .code,
        0);
    rename(QStringLiteral("間違えた変更"));
    ReceptionBuilder(2).named(QStringLiteral("後から")).write();

    const ToolRun r = tool({QStringLiteral("restore"), copy, QStringLiteral("--data-folder"), dataFolder()});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_EQ(backups().size(), 1);
    const QString saved = backup::folderOf(dataFolder()) + backups()[0];
    EXPECT_TRUE(r.out.contains(QDir::toNativeSeparators(saved)));
    EXPECT_EQ(nameIn(saved), QStringLiteral("間違えた変更"));
    EXPECT_TRUE(backup::checkDatabase(saved));

    // The program's own connection sees the restored rows.
    EXPECT_EQ(rec::receptionName(1).value_or(QString()), QStringLiteral("最初"));
    EXPECT_FALSE(rec::receptionExists(2));
    EXPECT_EQ(rec::loadAttendees(1).size(), 1);
    EXPECT_TRUE(backup::checkDatabase(DatabasePath()));
}

// A damaged kivora.mdb at start names the newest backup and the command; the
// command brings it back, keeping the damaged file's bytes.
TEST_F(Backups, DamagedDatabaseAtStartNamesTheBackupToRestore)
{
    ASSERT_EQ(backup::makeDaily(dm.ADOCMDB(), dataFolder(), QDate::currentDate().addDays(-2)).status,
              backup::DailyStatus::Made);
    ASSERT_EQ(tool({QStringLiteral("backup"), QStringLiteral("--data-folder"), dataFolder()}).code, 0);
    const QString newest = backup::newest(dataFolder());
    ASSERT_TRUE(QFileInfo(newest).fileName().contains(
        QLatin1Char('-') + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-')));
    dm.Close();
    damageAfter(DatabasePath(), 0);
    const QByteArray damaged = contents(DatabasePath());

    {
        TFrmMenu menu;
        QString error;
        EXPECT_FALSE(menu.OpenDatabase(&error));
        EXPECT_EQ(scripted().all(),
                  QStringList{QStringLiteral("error: データベースが壊れているため開けません。\r\n%1\r\n\r\n")
                                  .arg(QDir::toNativeSeparators(DatabasePath()))
                              + RestoreAdvice.arg(QDir::toNativeSeparators(newest))});
    }

    const ToolRun r = tool({QStringLiteral("restore"), newest, QStringLiteral("--data-folder"), dataFolder()});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList kept =
        QDir(backup::folderOf(dataFolder())).entryList({QStringLiteral("damaged-*.mdb")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(contents(backup::folderOf(dataFolder()) + kept[0]), damaged);

    scripted().clear();
    TFrmMenu menu;
    ASSERT_TRUE(menu.OpenDatabase());
    EXPECT_EQ(rec::receptionName(1).value_or(QString()), QStringLiteral("最初"));
    EXPECT_EQ(rec::loadAttendees(1).size(), 1);
}
