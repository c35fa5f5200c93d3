// Backups: the day's first start keeps a checked copy (the last 14 days),
// kivora-tool backup and restore, and a damaged database at start.
#include "app/FrmMenuU.h"
#include "store/Backup.h"
#include "store/DataFolder.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Exercises the backup store and the kivora-tool backup and restore commands through their effects
// on files: the daily copy and its rotation, copies made on demand, restores that save the current
// database first and take only checked rows, the write lock held during a restore, refusals to
// overwrite, and start-up over a damaged database. The fixture opens a fresh database with
// reception 1 named 最初 and one guest. rename changes that name, so nameIn can tell which moment a
// copy holds. The helpers open short-lived named QSQLITE connections and drop the handle before
// removeDatabase. contents itself returns an empty array when the file cannot be opened, so a
// missing file compares equal to an empty one.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The name of reception 1 as stored in a database file.
QString nameIn(const QString &path)
{
    // Stays empty when the file will not open, the query fails or there is no reception 1, so a
    // failed read shows up as a mismatch against the expected name.
    QString name;
    {
        // The handle lives in its own scope so it is destroyed before removeDatabase below;
        // otherwise Qt would still count the "peek" connection as in use.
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
    // An ASSERT failure here only returns from this helper; the calling test goes on with the file
    // as it stands.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    ASSERT_GT(size, keep);
    // With keep = 0 the whole file becomes 'Z' bytes and no SQLite header is left. With keep =
    // size / 2 the first half, including the header and early pages, stays readable.
    f.seek(keep);
    f.write(QByteArray(size - keep, 'Z'));
}

// Both %1 take the same path in one arg() call, so the copy's path appears twice: once on its own
// line and once quoted inside the restore command.
const QString RestoreAdvice =
    QStringLiteral("最新のバックアップ：\r\n%1\r\n\r\nキボラを閉じてから、次のコマンドで戻せます：\r\n"
                   "kivora-tool restore \"%1\"");

} // namespace

// Each test starts from the same small database, so the copy's contents can be checked by the one
// reception name.
class Backups : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
        // Reception 1 gets one guest, which later checks rely on: loadAttendees(1).size() == 1
        // after a restore.
        ReceptionBuilder(1).named(QStringLiteral("最初")).guest(QStringLiteral("青木 一郎"), 1, 1, 0, 1).write();
    }

    void rename(const QString &name)
    {
        // The name is pasted into the SQL text, so a name passed here must not contain a single
        // quote.
        exec(QStringLiteral("UPDATE D_HED SET KANRINM = '%1' WHERE KANRINO = 1").arg(name));
    }

    // Only files, sorted by name; because the names carry yyyyMMdd, name order is date order, so
    // first() is the oldest and last() the newest.
    QStringList backups() const { return QDir(backup::folderOf(dataFolder())).entryList(QDir::Files, QDir::Name); }
};

TEST_F(Backups, OneCheckedCopyPerDayTheLastFourteenKept)
{
    // Sixteen days from 2027-03-01 end on 2027-03-16. With KeepDaily copies kept, the two oldest
    // (0301, 0302) must be gone at the end.
    const QDate first(2027, 3, 1);
    for (int day = 1; day <= 16; ++day) {
        SCOPED_TRACE(day);
        const QDate date = first.addDays(day - 1);
        rename(QStringLiteral("%1日目").arg(day));
        // The morning call for each date must create that date's file and return its path.
        const backup::Daily made = backup::makeDaily(dm.ADOCMDB(), dataFolder(), date);
        ASSERT_EQ(made.status, backup::DailyStatus::Made) << made.error.toStdString();
        EXPECT_EQ(made.path, backup::folderOf(dataFolder())
                                 + QStringLiteral("kivora-%1.mdb").arg(date.toString(QStringLiteral("yyyyMMdd"))));
        EXPECT_TRUE(backup::checkDatabase(made.path));

        // Later that day: the day's copy stays as it was.
        const QByteArray copy = contents(made.path);
        // The name changes after the morning copy, so a second copy that day would hold different
        // rows from the first.
        rename(QStringLiteral("%1日目の午後").arg(day));
        // A second call on the same date must report AlreadyDone and leave the bytes untouched.
        EXPECT_EQ(backup::makeDaily(dm.ADOCMDB(), dataFolder(), date).status, backup::DailyStatus::AlreadyDone);
        EXPECT_EQ(contents(made.path), copy);
        // The count grows by one a day until it reaches KeepDaily, then stays there as each new
        // copy pushes out the oldest.
        EXPECT_EQ(backups().size(), std::min(day, backup::KeepDaily));
    }
    // The oldest went first; each copy holds its day's morning.
    const QStringList kept = backups();
    EXPECT_EQ(kept.first(), QStringLiteral("kivora-20270303.mdb"));
    EXPECT_EQ(kept.last(), QStringLiteral("kivora-20270316.mdb"));
    // The oldest kept copy holds the morning name "3日目", not the afternoon one, which shows the
    // second call never rewrote it.
    EXPECT_EQ(nameIn(backup::folderOf(dataFolder()) + kept.first()), QStringLiteral("3日目"));
    EXPECT_EQ(nameIn(backup::folderOf(dataFolder()) + kept.last()), QStringLiteral("16日目"));
    // Only files are made: nothing temporary is left over.
    EXPECT_EQ(QDir(backup::folderOf(dataFolder())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              kept);
}

TEST_F(Backups, TheProgramsFirstStartOfTheDayMakesIt)
{
    // The path today's copy must have, worked out before the program starts.
    const QString today = backup::dailyPath(dataFolder(), QDate::currentDate());
    // The test's own connection is closed so the menu's start does the opening and makes the copy.
    dm.Close();
    {
        // The menu lives only inside this block, so it is destroyed before the copy is inspected.
        TFrmMenu menu;
        ASSERT_TRUE(menu.OpenDatabase());
    }
    EXPECT_TRUE(backup::checkDatabase(today));
    EXPECT_EQ(nameIn(today), QStringLiteral("最初"));
    const QByteArray copy = contents(today);
    // After the change, a second start on the same day must find the copy already made and leave
    // it as it was.
    rename(QStringLiteral("変更"));
    dm.Close();
    {
        TFrmMenu menu;
        ASSERT_TRUE(menu.OpenDatabase());
    }
    EXPECT_EQ(contents(today), copy);
    // Exactly one copy exists after two starts on the same day.
    EXPECT_EQ(backups(), QStringList{QFileInfo(today).fileName()});
    // scripted() recorded nothing across both starts.
    EXPECT_TRUE(scripted().all().isEmpty());
}

// A database damaged overnight: the day's copy fails its check, no older copy
// is removed, and the start says which copy to restore.
TEST_F(Backups, ADamagedDatabaseKeepsEveryOlderCopy)
{
    // Enough guests that their pages lie well after the system row's.
    ReceptionBuilder b(2);
    // Four hundred guests push D_TABLE's pages far past the first half of the file, so the damage
    // below hits guest data while the start-up reads still succeed.
    for (int i = 0; i < 400; ++i)
        b.guest(QStringLiteral("出席者 %1").arg(i));
    b.write();
    const QDate today = QDate::currentDate();
    // KeepDaily copies for the days before today, oldest first, so the folder is full before
    // today's copy is attempted.
    for (int day = backup::KeepDaily; day >= 1; --day)
        ASSERT_EQ(backup::makeDaily(dm.ADOCMDB(), dataFolder(), today.addDays(-day)).status, backup::DailyStatus::Made);
    const QStringList before = backups();
    dm.Close();
    // Everything after the midpoint is overwritten, leaving a file that opens but fails its check.
    damageAfter(DatabasePath(), QFileInfo(DatabasePath()).size() / 2);

    TFrmMenu menu;
    ASSERT_TRUE(menu.OpenDatabase()); // the system row is still readable
    // A failed copy must not start the rotation, so every older copy is still there.
    EXPECT_EQ(backups(), before);
    // The failed check leaves no file under today's name.
    EXPECT_FALSE(QFileInfo::exists(backup::dailyPath(dataFolder(), today)));
    const QStringList warnings = scripted().texts(QStringLiteral("warning"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("本日のバックアップを作成できませんでした。\r\n")));
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("原因：データベースが壊れています。")))
        << warnings[0].toStdString();
    // before.last() is yesterday's copy, the newest by name, and the warning must close with the
    // advice for that copy.
    EXPECT_TRUE(warnings[0].endsWith(
        RestoreAdvice.arg(QDir::toNativeSeparators(backup::folderOf(dataFolder()) + before.last()))));
}

TEST_F(Backups, ToolBackupOnDemand)
{
    // A target outside the data folder, given with --to.
    const QString target = home->path() + QStringLiteral("/elsewhere/copy.mdb");
    ToolRun r =
        tool({QStringLiteral("backup"), QStringLiteral("--data-folder"), dataFolder(), QStringLiteral("--to"), target});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The tool prints the path it wrote, with native separators.
    EXPECT_EQ(r.out.trimmed(), QDir::toNativeSeparators(target));
    EXPECT_TRUE(backup::checkDatabase(target));
    EXPECT_EQ(nameIn(target), QStringLiteral("最初"));

    // Without --to the copy goes into the backup folder, named by date and time
    // (kivora-yyyyMMdd-hhmmss.mdb, per the pattern below).
    r = tool({QStringLiteral("backup"), QStringLiteral("--data-folder"), dataFolder()});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_EQ(backups().size(), 1);
    EXPECT_TRUE(backups()[0].contains(QRegularExpression(QStringLiteral("^kivora-\\d{8}-\\d{6}\\.mdb$"))));
    // newest() must pick that timed copy as the data folder's most recent backup.
    EXPECT_EQ(backup::newest(dataFolder()), backup::folderOf(dataFolder()) + backups()[0]);

    // A folder in the way is never written through.
    QDir().mkpath(home->path() + QStringLiteral("/adir.mdb"));
    r = tool({QStringLiteral("backup"), QStringLiteral("--data-folder"), dataFolder(), QStringLiteral("--to"),
              home->path() + QStringLiteral("/adir.mdb")});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.isEmpty());
    // Usage errors exit with 2: --to with no value, restore with no file, and restore with two
    // files.
    for (const QStringList &args :
         {QStringList{QStringLiteral("backup"), QStringLiteral("--to")}, QStringList{QStringLiteral("restore")},
          QStringList{QStringLiteral("restore"), QStringLiteral("a"), QStringLiteral("b")}})
        EXPECT_EQ(tool(args).code, 2) << args.join(QLatin1Char(' ')).toStdString();
}

TEST_F(Backups, RestoreRefusesWhatIsNotAKivoraDatabase)
{
    // The current database's bytes, which every refusal below must leave identical.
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
        // A real SQLite file with a D_HED table of the right name but none of the rest of the
        // schema.
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE D_HED (KANRINO INTEGER)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));

    // A text file, a foreign SQLite file, a path that does not exist and a directory; each must be
    // refused the same way.
    for (const QString &file : {text, other, home->path() + QStringLiteral("/missing.mdb"), home->path()}) {
        SCOPED_TRACE(file.toStdString());
        const ToolRun r = tool({QStringLiteral("restore"), file, QStringLiteral("--data-folder"), dataFolder()});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("このファイルは戻せません。"))) << r.err.toStdString();
        EXPECT_EQ(contents(DatabasePath()), before);
        // No backup of the current database appears, so each check runs before the restore saves
        // anything.
        EXPECT_TRUE(backups().isEmpty()); // refused before anything was touched
    }
}

// Restore with the program running: the current database is backed up
// first, then takes the copy's rows in one go; the open connection reads them.
TEST_F(Backups, RestoreBacksUpFirstThenBringsTheCopyBack)
{
    // A copy taken while reception 1 is still 最初 and reception 2 does not exist.
    const QString copy = home->path() + QStringLiteral("/monday.mdb");
    ASSERT_EQ(
        tool({QStringLiteral("backup"), QStringLiteral("--data-folder"), dataFolder(), QStringLiteral("--to"), copy})
            .code,
        0);
    // Both a change to an existing row and a new reception are made after the copy, and the
    // restore must undo both.
    rename(QStringLiteral("間違えた変更"));
    ReceptionBuilder(2).named(QStringLiteral("後から")).write();

    const ToolRun r = tool({QStringLiteral("restore"), copy, QStringLiteral("--data-folder"), dataFolder()});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The one backup is the copy the restore made of the current database before replacing its
    // rows.
    ASSERT_EQ(backups().size(), 1);
    const QString saved = backup::folderOf(dataFolder()) + backups()[0];
    EXPECT_TRUE(r.out.contains(QDir::toNativeSeparators(saved)));
    // That saved copy holds the state just before the restore, so the restore itself can be
    // undone.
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
    // A daily copy from two days ago, then a timed copy from today; newest() must prefer the timed
    // one.
    ASSERT_EQ(backup::makeDaily(dm.ADOCMDB(), dataFolder(), QDate::currentDate().addDays(-2)).status,
              backup::DailyStatus::Made);
    ASSERT_EQ(tool({QStringLiteral("backup"), QStringLiteral("--data-folder"), dataFolder()}).code, 0);
    const QString newest = backup::newest(dataFolder());
    // The timed name carries -yyyyMMdd- for today, which tells it apart from the plain daily name.
    ASSERT_TRUE(QFileInfo(newest).fileName().contains(
        QLatin1Char('-') + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-')));
    dm.Close();
    // The whole file is overwritten, so it cannot be opened at all.
    damageAfter(DatabasePath(), 0);
    const QByteArray damaged = contents(DatabasePath());

    {
        TFrmMenu menu;
        QString error;
        // Start-up must fail and show exactly one message: the error with the database path,
        // followed by the advice naming the newest copy.
        EXPECT_FALSE(menu.OpenDatabase(&error));
        EXPECT_EQ(scripted().all(),
                  QStringList{QStringLiteral("error: データベースが壊れているため開けません。\r\n%1\r\n\r\n")
                                  .arg(QDir::toNativeSeparators(DatabasePath()))
                              + RestoreAdvice.arg(QDir::toNativeSeparators(newest))});
    }

    // The restore runs over the damaged file, which still exists.
    const ToolRun r = tool({QStringLiteral("restore"), newest, QStringLiteral("--data-folder"), dataFolder()});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList kept =
        QDir(backup::folderOf(dataFolder())).entryList({QStringLiteral("damaged-*.mdb")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    // The kept file must be byte for byte the damaged database.
    EXPECT_EQ(contents(backup::folderOf(dataFolder()) + kept[0]), damaged);

    // Messages from the failed start are cleared, so only this start's messages would be seen.
    scripted().clear();
    TFrmMenu menu;
    ASSERT_TRUE(menu.OpenDatabase());
    EXPECT_EQ(rec::receptionName(1).value_or(QString()), QStringLiteral("最初"));
    EXPECT_EQ(rec::loadAttendees(1).size(), 1);
}

namespace {

// Runs statements on a database file of its own, failing the test on error.
void runOn(const QString &path, const QStringList &statements)
{
    {
        // Its own connection name, "edit", keeps it apart from the program's connection and from
        // the other helpers.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString &st : statements)
            EXPECT_TRUE(q.exec(st)) << st.toStdString() << ": " << q.lastError().text().toStdString();
        // The statement is released before close, so the connection can close cleanly and then be
        // removed.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("edit"));
}

// "type name" of every object a database file defines, SQLite's own left out.
QStringList objectsIn(const QString &path)
{
    QStringList objects;
    {
        // Opens under its own "objects" name; if the open fails the list stays empty.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("objects"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            // ORDER BY 1 sorts on the "type name" text, so the result can be compared directly
            // with OurObjects, which is written in that order.
            q.exec(QStringLiteral("SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite%' "
                                  "ORDER BY 1"));
            while (q.next())
                objects << q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("objects"));
    return objects;
}

// The eight tables a restored database must define and nothing else, in the sorted order objectsIn
// returns.
const QStringList OurObjects = {QStringLiteral("table D_ATTR"),   QStringLiteral("table D_HED"),
                                QStringLiteral("table D_HINA"),   QStringLiteral("table D_LEASE"),
                                QStringLiteral("table D_TABLE"),  QStringLiteral("table D_TABNM"),
                                QStringLiteral("table D_TABPOS"), QStringLiteral("table M_SYSTEM")};

// D_TABLE rebuilt without its key (or types), holding the given rows.
QStringList keylessGuests(const QString &values)
{
    // D_TABLE is rebuilt with untyped columns and no key, so the file can hold duplicate guests,
    // text in number columns or blobs in text columns. values is appended after VALUES as one or
    // more row tuples.
    return {QStringLiteral("DROP TABLE D_TABLE"),
            QStringLiteral("CREATE TABLE D_TABLE (KANRINO, KJNNO, TBLROW, TBLCOL, TBLRL, SORTNO, KATA1, KATA2, NAME, "
                           "KEISHO)"),
            QStringLiteral("INSERT INTO D_TABLE VALUES ") + values};
}

} // namespace

// A file to restore is only ever a source of rows: read from real tables with
// our columns, each row checked, into a database made from our schema. Its
// triggers and views never run and never come along; a file that fails is
// refused with the reason and nothing changes. Over a sound and over a
// missing database alike.
TEST_F(Backups, RestoreTakesOnlyCheckedRowsFromRealTables)
{
    // The starting file each case alters, taken from the fixture's database.
    const QString good = home->path() + QStringLiteral("/good.mdb");
    ASSERT_EQ(
        tool({QStringLiteral("backup"), QStringLiteral("--data-folder"), dataFolder(), QStringLiteral("--to"), good})
            .code,
        0);
    // The fixture's guest as a D_TABLE row: reception 1, guest 1.
    const QString guest = QStringLiteral("(1, 1, 1, 1, 0, 1, ' ', ' ', '青木 一郎', '様')");
    struct Case
    {
        const char *what;
        QStringList change;
        // An empty refusal means the restore must succeed.
        QString refusal; // empty: restored
    };
    // The first three cases must restore. Triggers and views are dropped, and a keyless table is
    // fine while its rows are sound. Each later case must be refused with the text shown.
    const QList<Case> cases = {
        {"a trigger that deletes every reception",
         {QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON D_TABLE BEGIN DELETE FROM D_HED; END")},
         QString()},
        {"views and a trigger beside our tables",
         {QStringLiteral("CREATE VIEW V AS SELECT * FROM D_HED"),
          QStringLiteral("CREATE TRIGGER t2 AFTER UPDATE ON D_HED BEGIN DELETE FROM D_TABLE; END")},
         QString()},
        {"a keyless D_TABLE with sound rows", keylessGuests(guest), QString()},
        {"a view over an endless query named D_HINA",
         {QStringLiteral("DROP TABLE D_HINA"),
          QStringLiteral("CREATE VIEW D_HINA AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                         "SELECT i AS KANRINO, '' AS SINRONM FROM n")},
         QStringLiteral("D_HINA が表ではありません（view）")},
        {"a view named D_HED",
         {QStringLiteral("DROP TABLE D_HED"), QStringLiteral("CREATE VIEW D_HED AS SELECT 1")},
         QStringLiteral("D_HED が表ではありません（view）")},
        {"a keyless D_TABLE with the same guest twice", keylessGuests(guest + QLatin1Char(',') + guest),
         QStringLiteral("D_TABLE に同じキーの行が複数あります（KANRINO=1, KJNNO=1）")},
        {"a guest number that is no number",
         keylessGuests(QStringLiteral("(1, 'abc', 1, 1, 0, 1, ' ', ' ', 'x', '様')")),
         QStringLiteral("D_TABLE の 1 行目：KJNNO が整数ではありません（abc）")},
        {"a guest without a number", keylessGuests(QStringLiteral("(1, NULL, 1, 1, 0, 1, ' ', ' ', 'x', '様')")),
         QStringLiteral("D_TABLE の 1 行目：KJNNO が空です")},
        {"a name stored as bytes", keylessGuests(QStringLiteral("(1, 1, 1, 1, 0, 1, ' ', ' ', x'00ff', '様')")),
         QStringLiteral("D_TABLE の 1 行目：NAME が文字列ではありません")},
        {"a management number out of range",
         {QStringLiteral("UPDATE D_HED SET KANRINO = 0")},
         QStringLiteral("D_HED の 1 行目：管理番号が 1～99999999 の範囲外です（0）")},
        {"a column missing",
         {QStringLiteral("ALTER TABLE D_TABPOS DROP COLUMN TBLPOS")},
         QStringLiteral("D_TABPOS.TBLPOS がありません")},
        {"no system row", {QStringLiteral("DELETE FROM M_SYSTEM")}, QStringLiteral("初期値の行がありません")},
    };
    // Every case runs twice: once over a sound current database and once with none at all.
    for (const bool currentThere : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (currentThere ? " over a sound database" : " with none"));
            const QString file = home->path() + QStringLiteral("/hostile.mdb");
            // The previous case's file is removed first, because QFile::copy does not overwrite an
            // existing file.
            QFile::remove(file);
            ASSERT_TRUE(QFile::copy(good, file));
            runOn(file, c.change);
            dm.Close();
            // Backups and the current database are cleared between cases, so the checks below see
            // only this restore's effects.
            QDir(backup::folderOf(dataFolder())).removeRecursively();
            QFile::remove(DatabasePath());
            if (currentThere) {
                ASSERT_TRUE(QFile::copy(good, DatabasePath()));
            }
            const QByteArray before = contents(DatabasePath());

            const ToolRun r = tool({QStringLiteral("restore"), file, QStringLiteral("--data-folder"), dataFolder()});
            // No .tmp file may be left in the data folder, whether the restore succeeded or was
            // refused.
            const QStringList left =
                QDir(dataFolder()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp"));
            EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
            // A refusal must exit 1, say why, leave the current bytes unchanged and make no
            // backup.
            if (!c.refusal.isEmpty()) {
                EXPECT_EQ(r.code, 1);
                EXPECT_TRUE(r.err.startsWith(QStringLiteral("このファイルは戻せません。"))) << r.err.toStdString();
                EXPECT_TRUE(r.err.contains(c.refusal)) << r.err.toStdString();
                EXPECT_EQ(contents(DatabasePath()), before);
                EXPECT_TRUE(backups().isEmpty());
                continue;
            }
            EXPECT_EQ(r.code, 0) << r.err.toStdString();
            // Only our eight tables remain; the file's triggers and views did not come along.
            EXPECT_EQ(objectsIn(DatabasePath()), OurObjects);
            // The test connection was closed above, so it is reopened on the restored file.
            ASSERT_TRUE(dm.OpenDatabase(DatabasePath()));
            EXPECT_EQ(rec::receptionName(1).value_or(QString()), QStringLiteral("最初"));
            EXPECT_EQ(rec::loadAttendees(1).size(), 1);
            // The next save of guests leaves the receptions where they are.
            exec(QStringLiteral("INSERT INTO D_TABLE (KANRINO, KJNNO, NAME) VALUES (1, 2, 'x')"));
            EXPECT_TRUE(rec::receptionExists(1));
        }
    }
}

// A big file gives up at the time limit, changing nothing.
TEST_F(Backups, RestoreStopsAtItsTimeLimit)
{
    const QString copy = home->path() + QStringLiteral("/copy.mdb");
    ASSERT_EQ(
        tool({QStringLiteral("backup"), QStringLiteral("--data-folder"), dataFolder(), QStringLiteral("--to"), copy})
            .code,
        0);
    const QByteArray before = contents(DatabasePath());
    // QDeadlineTimer(0) has already expired, so even this small copy hits the limit.
    const backup::Restored r = backup::restore(copy, dataFolder(), QDateTime::currentDateTime(), QDeadlineTimer(0));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(QStringLiteral("読み込みに時間がかかりすぎるため中止しました")))
        << r.message.toStdString();
    EXPECT_EQ(contents(DatabasePath()), before);
    // Giving up at the limit also leaves no backup behind.
    EXPECT_TRUE(backups().isEmpty());
}

namespace {

// Another program's connection to the database, in this thread or its own.
class Writer
{
public:
    // Each Writer gets a unique connection name from the shared counter. busyMs becomes SQLite's
    // busy timeout: 0 fails at once on a lock, while 30000 waits up to 30 seconds for it.
    Writer(const QString &path, int busyMs) : m_name(QStringLiteral("writer-%1").arg(++count()))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyMs));
        db.open();
    }
    ~Writer()
    {
        // The false argument looks the connection up without opening it again, before it is
        // removed.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // SQLite's result code of the statement, 0 when it went through.
    int run(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        // nativeErrorCode holds SQLite's code as text, converted to a number; a failed exec never
        // yields 0 unless the code is empty or not a number.
        return q.exec(sql) ? 0 : q.lastError().nativeErrorCode().toInt();
    }

private:
    static int &count()
    {
        // One counter shared by every Writer and bumped only in the constructor, so names never
        // repeat within a run.
        static int n = 0;
        return n;
    }
    QString m_name;
};

} // namespace

// The restore holds the write lock from before its copy of the current
// database until the rows are in: a write another program makes during it
// waits and lands after, never between the copy and the rows.
TEST_F(Backups, AWriteDuringARestoreWaitsAndLandsAfterIt)
{
    const QString copy = home->path() + QStringLiteral("/monday.mdb");
    ASSERT_EQ(
        tool({QStringLiteral("backup"), QStringLiteral("--data-folder"), dataFolder(), QStringLiteral("--to"), copy})
            .code,
        0);
    ReceptionBuilder(2).named(QStringLiteral("前から")).write();

    // -1 marks a result that was never set, in case the hook did not run.
    int underTheLock = -1;
    std::thread other;
    std::atomic<int> otherResult{-1};
    // The hook runs while the restore holds the lock. A temporary Writer with no wait tries to
    // take the write lock and records the code; it is destroyed at the end of that statement. Then
    // a thread with a 30 s wait tries to insert reception 3.
    backup::setRestoreLockedHook([&] {
        underTheLock = Writer(DatabasePath(), 0).run(QStringLiteral("BEGIN IMMEDIATE"));
        other = std::thread([&] {
            Writer w(DatabasePath(), 30000);
            otherResult = w.run(QStringLiteral("INSERT INTO D_HED (KANRINO, KANRINM) VALUES (3, '最中に')"));
        });
    });
    // The restore runs with the hook set, so the insert is waiting while the rows are replaced.
    const backup::Restored r = backup::restore(copy, dataFolder(), QDateTime::currentDateTime());
    // The hook is cleared so later restores do not run it.
    backup::setRestoreLockedHook({});
    // Joining before the checks ensures the waiting insert has finished.
    other.join();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(underTheLock, 5); // SQLITE_BUSY: nobody writes while the restore holds the lock
    EXPECT_EQ(otherResult, 0);
    EXPECT_TRUE(rec::receptionExists(3)); // landed after the restore
    // Reception 2 was written after the copy was taken, so restoring the copy removes it.
    EXPECT_FALSE(rec::receptionExists(2));
    EXPECT_EQ(rec::receptionName(1).value_or(QString()), QStringLiteral("最初"));
    // What was there before the restore is in its copy.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("saved"));
        db.setDatabaseName(r.savedCurrent);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT group_concat(KANRINO) FROM D_HED")) && q.next());
        // The saved copy holds 1 and 2 but not 3, so the waiting insert did not land between that
        // copy and the restore's rows.
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("1,2"));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("saved"));
}

// A backup never replaces a file unless told to, and then only a regular
// file; backups made in the same second get names of their own.
TEST_F(Backups, ABackupNeverOverwrites)
{
    // A different venue's database sits at the target, told apart by its reception name.
    const QString venue = home->path() + QStringLiteral("/venue.mdb");
    ASSERT_TRUE(QFile::copy(DatabasePath(), venue));
    runOn(venue, {QStringLiteral("UPDATE D_HED SET KANRINM = '別の会場'")});
    const QByteArray theirs = contents(venue);
    const QStringList backupTo = {QStringLiteral("backup"), QStringLiteral("--data-folder"), dataFolder(),
                                  QStringLiteral("--to")};

    // Without --replace an existing file is refused with exit 1; the message points to --replace
    // and the file keeps its bytes.
    ToolRun r = tool(backupTo + QStringList{venue});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("バックアップ先に同じ名前のファイルが既にあります。")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("--replace"))) << r.err.toStdString();
    EXPECT_EQ(contents(venue), theirs);

    // With --replace the same target is written and now holds 最初.
    r = tool(backupTo + QStringList{venue, QStringLiteral("--replace")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(nameIn(venue), QStringLiteral("最初"));

    // --replace still refuses what is not a regular file.
    const QString folder = home->path() + QStringLiteral("/folder.mdb");
    QDir().mkpath(folder);
    const QString link = home->path() + QStringLiteral("/link.mdb");
    // A symbolic link to the venue file; writing through it would change the venue.
    ASSERT_TRUE(QFile::link(venue, link));
    const QByteArray ours = contents(venue);
    for (const QString &target : {folder, link}) {
        // Both the folder and the link are refused even with --replace, because neither is a
        // regular file.
        r = tool(backupTo + QStringList{target, QStringLiteral("--replace")});
        EXPECT_EQ(r.code, 1) << target.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("通常のファイルではありません"))) << r.err.toStdString();
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(contents(venue), ours);
    // --replace without --to is a usage error, exit 2.
    EXPECT_EQ(tool({QStringLiteral("backup"), QStringLiteral("--replace")}).code, 2);

    // Two in the same second.
    const QString first = backup::timedPath(dataFolder(), QDateTime(QDate(2027, 5, 1), QTime(10, 0)));
    QString a = first, b = first;
    // copyTo writes back the path it used. With NewName, a taken name gets "-2" before ".mdb".
    ASSERT_TRUE(backup::copyTo(dm.ADOCMDB(), &a, nullptr, backup::Place::NewName));
    rename(QStringLiteral("二つ目"));
    ASSERT_TRUE(backup::copyTo(dm.ADOCMDB(), &b, nullptr, backup::Place::NewName));
    EXPECT_EQ(a, first);
    // chopped(4) drops ".mdb" from first, so the expected name is the same stem plus "-2.mdb".
    EXPECT_EQ(b, first.chopped(4) + QStringLiteral("-2.mdb"));
    EXPECT_EQ(nameIn(a), QStringLiteral("最初"));
    EXPECT_EQ(nameIn(b), QStringLiteral("二つ目"));
    // The "-2" copy counts as the newest of the two.
    EXPECT_EQ(backup::newest(dataFolder()), b);
}

// The day's copy and the rotation: only regular files that are Kivora
// backups of earlier days are counted and removed, never today's, never
// through a link; what cannot be done is said; left-overs of killed runs go.
TEST_F(Backups, RotationCountsAndRemovesOnlyItsOwnCopies)
{
    // A fixed date, so the names and rotation of every case are known in advance.
    const QDate today(2027, 6, 20);
    const QString folder = backup::folderOf(dataFolder());
    const QString elsewhere = home->path() + QStringLiteral("/elsewhere/");
    const QString sample = home->path() + QStringLiteral("/sample.mdb");
    QString made = sample;
    // One checked copy made from the fixture; real() copies it to make files that pass as backups.
    ASSERT_TRUE(backup::copyTo(dm.ADOCMDB(), &made, nullptr));
    // The daily name for today plus offset days; day(0) is today's copy.
    const auto day = [&](int offset) {
        return QStringLiteral("kivora-%1.mdb").arg(today.addDays(offset).toString(QStringLiteral("yyyyMMdd")));
    };
    const auto days = [&](int from, int to) {
        QStringList names;
        for (int d = from; d <= to; ++d)
            names << day(d);
        return names;
    };
    const auto real = [&](const QString &dir, const QStringList &names) {
        QDir().mkpath(dir);
        for (const QString &n : names)
            ASSERT_TRUE(QFile::copy(sample, dir + n));
    };
    // Text files under backup names, which must not count as backups or be removed.
    const auto junk = [&](const QString &dir, const QStringList &names) {
        QDir().mkpath(dir);
        for (const QString &n : names) {
            QFile f(dir + n);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a backup");
        }
    };
    // The file's modification time is set ageSecs back; 3600 counts as abandoned and 60 as still
    // being written.
    const auto leftover = [&](const QString &dir, const QString &name, int ageSecs) {
        junk(dir, {name});
        QFile f(dir + name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSecs), QFileDevice::FileModificationTime));
    };
    // A 32-digit lowercase hex token, in the same position as in the temporary names below.
    const QString hex = QStringLiteral("0123456789abcdef0123456789abcdef");
    const auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    using S = backup::DailyStatus;
    struct Case
    {
        const char *what;
        std::function<void()> setUp;
        S status;
        // Usually the backup folder; in the link case, the folder the link points to.
        QString listed;       // the folder whose files are checked afterwards
        QStringList expected; // its files afterwards
        // Looked up in error when the status is Failed, otherwise in notes.
        QString said;         // in the error or the notes; empty: nothing said
    };
    const QList<Case> cases = {
        {"twenty older copies", [&] { real(folder, days(-20, -1)); }, S::Made, folder, days(-13, 0), QString()},
        {"copies dated after today",
         [&] {
             // Far-future copies are neither counted nor removed, so three older copies plus
             // today's stay under the limit.
             real(folder, days(-3, -1) + QStringList{day(20000), day(20001)});
         },
         S::Made, folder, days(-3, 0) + QStringList{day(20000), day(20001)}, QString()},
        {"files named like copies that are not",
         [&] {
             // Fifteen real copies and eleven junk files under older names. Only the real ones are
             // trimmed, to -13 through -1, and the junk stays untouched.
             real(folder, days(-15, -1));
             junk(folder, days(-40, -30));
         },
         S::Made, folder, days(-40, -30) + days(-13, 0), QString()},
        {"a folder at today's name",
         [&] {
             real(folder, days(-20, -1));
             // A folder under today's name makes the day fail, and nothing older is removed, so
             // all twenty copies remain.
             QDir().mkpath(folder + day(0));
         },
         S::Failed, folder, days(-20, 0), QStringLiteral("バックアップではないもの")},
        {"a link at today's name",
         [&] {
             real(folder, days(-20, -1));
             // A link under today's name is treated like the folder: a failure, with every older
             // copy kept.
             ASSERT_TRUE(QFile::link(sample, folder + day(0)));
         },
         S::Failed, folder, days(-20, 0), QStringLiteral("バックアップではないもの")},
        {"the backup folder a link to another folder",
         [&] {
             real(elsewhere, days(-20, -1));
             junk(elsewhere, days(-40, -30));
             QDir().mkpath(dataFolder());
             // The backup folder itself is a link. The copy is still made through it, the note
             // says no removal was done because it is a link, and all twenty older copies remain.
             ASSERT_TRUE(QFile::link(elsewhere, folder.chopped(1)));
         },
         S::Made, elsewhere, days(-40, -30) + days(-20, 0), QStringLiteral("リンクのため")},
        {"left-overs of killed backups and restores",
         [&] {
             // Hour-old temporary files from killed runs in the backup and data folders are
             // removed. The uppercase-hex name and the minute-old file stay, the latter because it
             // still looks in use.
             leftover(folder, day(0) + QLatin1Char('.') + hex + QStringLiteral(".tmp"), 3600);
             leftover(folder, QStringLiteral("kivora-20270101-101010.mdb.") + hex + QStringLiteral(".tmp-journal"),
                      3600);
             leftover(dataFolder(), QStringLiteral("kivora.mdb.") + hex + QStringLiteral(".tmp"), 3600);
             leftover(folder, QStringLiteral("kivora.mdb.") + hex.toUpper() + QStringLiteral(".tmp"), 3600);
             leftover(folder, day(-1) + QLatin1Char('.') + hex + QStringLiteral(".tmp"), 60); // still at work
         },
         S::Made, folder,
         QStringList{day(-1) + QLatin1Char('.') + hex + QStringLiteral(".tmp"), day(0),
                     QStringLiteral("kivora.mdb.") + hex.toUpper() + QStringLiteral(".tmp")},
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A link left by the previous case is removed first, so removeRecursively clears a real
        // folder rather than following the link into elsewhere.
        QFile::remove(folder.chopped(1)); // a link from the case before
        QDir(folder).removeRecursively();
        QDir(elsewhere).removeRecursively();
        c.setUp();
        // Each case makes today's copy on top of what setUp left.
        const backup::Daily d = backup::makeDaily(dm.ADOCMDB(), dataFolder(), today);
        EXPECT_EQ(d.status, c.status) << d.error.toStdString();
        const QString said = d.status == S::Failed ? d.error : d.notes;
        if (c.said.isEmpty()) {
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        } else {
            EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        }
        EXPECT_EQ(sorted(QDir(c.listed).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)),
                  sorted(c.expected));
        if (c.status == S::Made) {
            // Whenever the day's copy was made, the file under today's name passes the check.
            EXPECT_TRUE(backup::checkDatabase(folder + day(0)));
        }
    }
    // After all cases no temporary file remains in the data folder.
    EXPECT_TRUE(QDir(dataFolder()).entryList(QDir::Files).filter(QStringLiteral(".tmp")).isEmpty());
}
