/*
 * Builds a demonstration reception under number 1, with sixty guests seated across eleven named
 * tables on three tiers, a head table, venue text and seating attributes. It then saves an A3
 * landscape printer setting for that reception. cmdDemo resolves the data folder, installs one
 * when a local database file is missing, and refuses to overwrite an existing reception 1 unless
 * --replace is given. writeDemo writes all the rows inside one transaction. The database is closed
 * before the printer settings are written, and a failure to write them is only reported.
 */
#include "tools/DemoCommand.h"

#include "base/TextRules.h"
#include "print/TplSetPrinter.h"
#include "store/DbLocation.h"
#include "store/GuestRules.h"
#include "store/Installer.h"
#include "store/Records.h"
#include "store/UntDM.h"
#include "tools/ToolIo.h"

#include <QDir>
#include <QFileInfo>

namespace {

using toolio::err;
using toolio::out;

// One guest row as UTF-8 literals. writeDemo stores an empty field as a single space.
struct Guest
{
    const char *kata1;
    const char *kata2;
    const char *name;
    const char *keisho;
};

// Sixty guests in seat order; the tables below take them side by side.
constexpr Guest kGuests[] = {
    {"新郎上司", "株式会社キボラ 営業部長", "髙橋 正和", "様"},
    {"新郎上司", "株式会社キボラ 課長", "中村 浩二", "様"},
    {"新郎先輩", "株式会社キボラ", "小林 健太", "様"},
    {"新郎同僚", "株式会社キボラ", "加藤 翔", "様"},
    {"新郎同僚", "株式会社キボラ", "吉村 大輔", "様"},
    {"新郎同僚", "", "John O'Brien", "様"},
    {"新婦上司", "さくら総合病院 看護部長", "伊藤 恵美", "様"},
    {"新婦上司", "さくら総合病院 主任", "渡辺 由美子", "様"},
    {"新婦先輩", "さくら総合病院", "山本 舞", "様"},
    {"新婦同僚", "さくら総合病院", "松本 彩", "様"},
    {"新婦同僚", "さくら総合病院", "井上 愛", "様"},
    {"新婦同僚", "さくら総合病院", "木村 千尋", "様"},
    {"新郎恩師", "東京工科大学 教授", "林 誠一", "様"},
    {"新郎恩師夫人", "", "林 和子", "様"},
    {"新郎友人", "東京工科大学 同窓", "清水 拓也", "様"},
    {"新郎友人", "東京工科大学 同窓", "山口 悠", "様"},
    {"新郎友人", "", "森 大樹", "様"},
    {"新郎友人", "", "池田 亮", "様"},
    {"新婦恩師", "桜丘高等学校 教諭", "橋本 洋子", "様"},
    {"新婦友人", "桜丘高等学校 同窓", "阿部 美咲", "様"},
    {"新婦友人", "", "石川 さやか", "様"},
    {"新婦友人", "", "前田 遥", "様"},
    {"新婦友人", "", "藤田 奈々", "様"},
    {"新婦友人", "", "岡田 真由", "様"},
    {"新郎友人", "", "𠮷田 健一", "様"},
    {"新郎友人", "", "後藤 直樹", "様"},
    {"新郎友人", "", "長谷川 聡", "様"},
    {"新郎友人", "", "村上 達也", "様"},
    {"新郎友人", "", "近藤 優斗", "様"},
    {"新婦友人", "", "石井 美穂", "様"},
    {"新婦友人", "", "坂本 明日香", "様"},
    {"新婦友人", "", "遠藤 麻衣", "様"},
    {"新婦友人", "", "青木 友美", "様"},
    {"新婦友人", "", "藤井 結衣", "様"},
    {"新郎叔父", "", "山田 健二", "様"},
    {"新郎叔母", "", "山田 幸子", "様"},
    {"新郎従兄", "", "山田 大翔", "くん"},
    {"新郎叔父", "", "西村 和夫", "様"},
    {"新郎叔母", "", "西村 京子", "様"},
    {"新郎従妹", "", "西村 さくら", "ちゃん"},
    {"新婦叔父", "", "佐藤 隆", "様"},
    {"新婦叔母", "", "佐藤 典子", "様"},
    {"新婦従弟", "", "佐藤 蓮", "くん"},
    {"新婦叔父", "", "福田 茂", "様"},
    {"新婦叔母", "", "福田 節子", "様"},
    {"新婦姪", "", "福田 陽菜", "ちゃん"},
    {"新郎祖母", "", "山田 トメ", "様"},
    {"新郎兄", "", "山田 一郎", "様"},
    {"新郎義姉", "", "山田 美和", "様"},
    {"新郎父", "", "山田 茂雄", ""},
    {"新郎母", "", "山田 恵子", ""},
    {"新婦祖父", "", "佐藤 勝", "様"},
    {"新婦祖母", "", "佐藤 キヨ", "様"},
    {"新婦姉", "", "﨑田 優子", "様"},
    {"新婦義兄", "", "﨑田 剛", "様"},
    {"新婦父", "", "佐藤 浩", ""},
    {"新婦母", "", "佐藤 由紀", ""},
    {"新郎友人", "", "竹内 誠", "様"},
    {"新郎友人", "", "原田 光", "様"},
    {"新婦友人", "", "小野 静香", "様"},
};

// row and col place a table in the tier grid, pos is passed on as its position, and left and right
// count the guests on each side.
struct DemoTable
{
    int row, col, pos, left, right;
    const char *name;
};

// Three tiers of 4, 3 and 4 tables; 60 seats in all.
constexpr DemoTable kTables[] = {
    {1, 1, 2, 3, 3, "松"}, {1, 2, 7, 3, 3, "竹"},  {1, 3, 13, 3, 3, "梅"}, {1, 4, 18, 3, 3, "桜"},
    {2, 1, 4, 3, 3, "鶴"}, {2, 2, 10, 3, 3, "亀"}, {2, 3, 16, 3, 3, "藤"}, {3, 1, 2, 2, 3, "菊"},
    {3, 2, 7, 2, 2, "蘭"}, {3, 3, 13, 3, 2, "椿"}, {3, 4, 18, 2, 2, "楓"},
};

// Every literal in this file is UTF-8, so each one goes through fromUtf8.
QString u(const char *s) { return QString::fromUtf8(s); }

// Who came together, who is a child and who needs a wheelchair; by name.
struct DemoParty
{
    // Guests with the same number came together.
    int party;
    const char *name;
    int age; // 0 大人, 1 小学生, 2 幼児
};
// Entries are matched to attendees by exact name, so a name changed in kGuests loses its party
// here.
constexpr DemoParty kParties[] = {
    {1, "林 誠一", 0},   {1, "林 和子", 0},                          // a couple
    {2, "山田 健二", 0}, {2, "山田 幸子", 0}, {2, "山田 大翔", 1},   // a family with a child
    {3, "西村 和夫", 0}, {3, "西村 京子", 0}, {3, "西村 さくら", 2}, // and another
    {4, "﨑田 優子", 0}, {4, "﨑田 剛", 0},                          // a married sister
};
// Matched by name in the same way as kParties; that guest gets chair = 1.
constexpr const char *kWheelchair = "山田 トメ";

// Side and relation from the title lines, then the parties, ages and the
// wheelchair: what automatic seating goes by. Attributes never print.
QList<rec::GuestAttributes> demoAttributes(const QList<rec::Attendee> &attendees)
{
    QList<rec::GuestAttributes> list;
    QList<QPair<QString, QString>> titles;
    for (const rec::Attendee &a : attendees) {
        rec::GuestAttributes at;
        at.kjnNo = a.kjnNo;
        // Each attendee is compared with every party entry, so a name listed twice would take its
        // last match.
        for (const DemoParty &p : kParties)
            if (a.name == u(p.name)) {
                at.party = p.party;
                at.age = p.age;
            }
        if (a.name == u(kWheelchair))
            at.chair = 1;
        list << at;
        // titles is kept parallel to list, one pair per attendee, for fillFromTitles.
        titles << qMakePair(a.kata1, a.kata2);
    }
    attr::fillFromTitles(list, titles);
    return list;
}

void writeDemo(int kanriNo)
{
    // All the writes below happen in one transaction. An exception from any row write skips
    // Commit, and cmdDemo reports it as a write error.
    TTransaction tx;
    // The old rows of the reception are deleted first, which is what lets --replace rewrite it.
    rec::deleteReceptionRows(kanriNo);

    rec::Reception r;
    r.kanriNo = kanriNo;
    r.kanriNm = QStringLiteral("山田家・佐藤家 披露宴（デモ）");
    r.sinroSei = QStringLiteral("山田");
    r.sinpuSei = QStringLiteral("佐藤");
    r.enTitle = QStringLiteral("御結婚披露宴");
    r.hdate = QStringLiteral("2027-04-10");
    r.sekiRow = 3;
    // Tables per tier, matching kTables (4, 3 and 4), with the two unused tiers at 0.
    r.sekiCol = {4, 3, 4, 0, 0};
    r.seatMax = 4; // 88 seats: automatic seating can seat all 60
    r.prnFont = QStringLiteral("ＭＳ Ｐ明朝");
    r.print.endStr = QStringLiteral("本日はご多用の中ご臨席を賜り誠にありがとうございます");
    r.print.sikijo1 = QStringLiteral("ホテル・キボラ東京");
    r.print.sikijo2 = QStringLiteral("鳳凰の間");
    r.print.tblsz = 10;
    r.print.keisz = 1;
    rec::insertReceptionRow(r);

    rec::HeadTable head;
    head.sinroNm = QStringLiteral("山田 太郎");
    head.sinpuNm = QStringLiteral("佐藤 花子");
    const char *const persons[4][4] = {
        {"媒酌人", "株式会社キボラ 代表取締役", "高木 正人", "様"},
        {"媒酌人夫人", " ", "高木 礼子", "様"},
        {"主賓", "さくら総合病院 院長", "﨑山 誠", "様"},
        {"主賓夫人", " ", "﨑山 恵子", "様"},
    };
    // The second column for the two wives holds a single space, the same blank form that
    // blankAsSpace gives guests.
    for (int n = 0; n < 4; ++n)
        head.persons[size_t(n)] = {u(persons[n][0]), u(persons[n][1]), u(persons[n][2]), u(persons[n][3])};
    rec::saveHeadTable(kanriNo, head);

    QList<rec::TablePosition> positions;
    QList<rec::TableName> names;
    // The table positions and the table names are built in the same pass over kTables.
    for (const DemoTable &t : kTables) {
        positions.append({t.row, t.col, t.pos});
        names.append({t.row, t.col, u(t.name)});
    }
    rec::replaceTablePositionRows(kanriNo, positions);
    rec::replaceTableNameRows(kanriNo, names);

    QList<rec::Attendee> attendees;
    int g = 0;
    // Guests are handed out in kTables order, left side then right, so g walks kGuests from 0 to
    // 59. For example, the first table takes guests 1–3 on side 0 and guests 4–6 on side 1.
    for (const DemoTable &t : kTables) {
        for (int side = 0; side <= 1; ++side) {
            const int count = side == 0 ? t.left : t.right;
            for (int s = 1; s <= count; ++s, ++g) {
                const Guest &guest = kGuests[g];
                auto blankAsSpace = [](const char *v) {
                    return *v ? u(v) : QStringLiteral(" ");
                };
                rec::Attendee a;
                // Guest numbers run from 1 to 60 in seat order, while sortNo restarts at 1 on each
                // side of each table.
                a.kjnNo = g + 1;
                a.tblRow = t.row;
                a.tblCol = t.col;
                a.tblRl = side;
                a.sortNo = s;
                a.kata1 = blankAsSpace(guest.kata1);
                a.kata2 = blankAsSpace(guest.kata2);
                a.name = u(guest.name);
                a.keisho = blankAsSpace(guest.keisho);
                attendees.append(a);
            }
        }
    }
    rec::insertAttendeeRows(kanriNo, attendees);
    // Attributes are derived from the attendee list just built, so their kjnNo values line up with
    // the attendees.
    rec::saveAttributeRows(kanriNo, demoAttributes(attendees));
    tx.Commit();
}

int demoUsage()
{
    err(QStringLiteral("使い方: kivora-tool demo [--data-folder DIR] [--replace]"));
    return 2;
}

} // namespace

// There are sixty guests and the tables seat exactly sixty, so the loop in writeDemo neither
// overruns kGuests nor leaves any guest out.
static_assert(sizeof(kGuests) / sizeof(kGuests[0]) == 60);
static_assert([] {
    int seats = 0;
    for (const DemoTable &t : kTables)
        seats += t.left + t.right;
    return seats;
}() == 60);

int cmdDemo(const QStringList &args)
{
    QString folder;
    bool replace = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--data-folder") && i + 1 < args.size())
            folder = args[++i];
        else if (args[i] == QLatin1String("--replace"))
            replace = true;
        else
            return demoUsage();
    }
    if (!toolio::resolveDataFolder(folder))
        return 1;
    const QString database = toolio::databasePath(folder);
    // A server URL or an existing file is used as it is. Only a missing local file triggers the
    // install, and its message is printed.
    if (!dbloc::isServerUrl(database) && !QFileInfo::exists(database)) {
        QString message;
        if (installDataFolder(folder, &message) == InstallResult::Failed) {
            err(message);
            return 1;
        }
        out(message);
    }
    constexpr int kanriNo = 1;
    {
        // Leaving this scope closes the shared database before the printer settings are written.
        const toolio::SharedDatabase db(folder);
        if (!db.isOpen())
            return 1;
        try {
            // A read failure here and a write failure below get different messages.
            if (rec::receptionExists(kanriNo) && !replace) {
                err(QStringLiteral("管理番号 1 は既に登録されています。置き換えるときは --replace を付けてください。"));
                return 1;
            }
        } catch (const DbError &e) {
            err(toolio::databaseReadError(folder, e.message()));
            return 1;
        }
        try {
            writeDemo(kanriNo);
        } catch (const DbError &e) {
            err(toolio::databaseWriteError(folder, e));
            return 1;
        }
    }

    // A3 landscape, the usual sheet for a chart of this size.
    TplSetPrinter printer;
    printer.setPaperName(QStringLiteral("A3"));
    printer.SetLandscape(true);
    const QString settings = rec::printerSettingsPath(kanriNo, folder);
    QString why;
    // With the database on a server the data folder may not be there yet.
    QDir().mkpath(QFileInfo(settings).absolutePath());
    // A failure here is only reported; the demo still counts as registered and the run exits with
    // 0.
    if (!printer.SaveSettings(settings, &why))
        err(QStringLiteral("プリンタ設定ファイルを書き込めませんでした。\n%1\n（%2）")
                .arg(QDir::toNativeSeparators(settings), why));
    out(QStringLiteral("デモの披露宴を管理番号 1 に登録しました（出席者 60 名）。"));
    return 0;
}
