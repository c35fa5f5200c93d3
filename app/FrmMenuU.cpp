/*
 * Builds the main menu window: a banner, two group boxes holding thirteen form buttons, a close
 * row and a help menu. Each button's number is passed to the static `factories` function, which
 * decides whether the button is enabled and what dialog openForm creates, runs modally and
 * destroys. main calls OpenDatabase before showing the menu. OpenDatabase opens the shared data
 * module's database, retries an unreachable server while the user agrees, names the database in a
 * status panel and runs the start checks. Start failures go through sayStartFailure, with advice
 * chosen by startFailureText from the failure kind and the newest backup.
 */
#include "app/FrmMenuU.h"

#include "app/FrmVerU.h"
#include "app/KivoraApplication.h"
#include "forms/FormParts.h"
#include "forms/Help.h"
#include "print/Prompter.h"
#include "store/Backup.h"
#include "store/DataFolder.h"
#include "store/DbFailure.h"
#include "store/DbLocation.h"
#include "store/UntDM.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTextStream>
#include <QVBoxLayout>
#include <memory>

// Enablement is read from this once, in the constructor, but openForm asks it again on every
// press, so a replacement set after construction changes what opens but not which buttons are
// enabled.
std::function<FormFactory(int)> TFrmMenu::factories = menuFormFactory;

namespace {
struct ButtonSpec
{
    const char *caption;
    const char *hint;
};

// Index i becomes button number i + 1 and object name BitBtn{i+1}. The size must stay equal to the
// `buttons` array, since buildButtons stores every entry there.
const ButtonSpec kButtons[13] = {
    {"初期登録", "初期登録|まず最初に行います。"},
    {"出席者入力", "出席者入力|出席予定の方を登録します。"},
    {"テーブル割付", "テーブル割付|出席する方々を各テーブルに割り付けます。"},
    {"テーブル位置設定", "テーブル位置設定|必要であればテーブルの位置を変えます。"},
    {"雛壇設定", "雛壇設定"},
    {"席次表印刷", "席次表印刷|席次表の印刷を行います。"},
    {"出席者CSV取込", "出席者ＣＳＶ取り込み|ＣＳＶファイルから出席者を一括取り込みします。"},
    {"出席者一覧リスト", "出席者の一覧を出力します。"},
    {"初期値設定処理", "席次表作成時の初期値を設定します。"},
    {"出席者属性", "出席者属性|側・間柄・引出物・料理など、出席者ごとの情報を入力します。"},
    {"座席配置", "座席配置|席次表の上で出席者を割り付け、自動割付を行います。"},
    {"席札印刷", "席札印刷|出席者ごとの席札を印刷します。"},
    {"スタッフ用一覧", "スタッフ用一覧|料理・アレルギー・引出物などをテーブルごとに集計します。"},
};
} // namespace

TFrmMenu::TFrmMenu(QWidget *parent) : TFrmOBase(parent)
{
    setObjectName(QStringLiteral("FrmMenu"));
    setWindowTitle(QStringLiteral("キボラ"));
    setStatusTitle(QStringLiteral("メニュー"));
    stb()->setPanelWidth(2, 110);
    buildMenuBar();

    QWidget *banner = buildBanner();
    auto *main = new QGroupBox(QStringLiteral("主処理"), centralArea());
    main->setObjectName(QStringLiteral("lblMain"));
    auto *extra = new QGroupBox(QStringLiteral("随時処理"), centralArea());
    extra->setObjectName(QStringLiteral("lblExtra"));
    buildButtons(main, extra);

    auto *layout = new QVBoxLayout;
    layout->addWidget(banner);
    layout->addWidget(main);
    layout->addWidget(extra);
    layout->addLayout(buildCloseRow());
    setCentralLayout(layout);

    // With SetFixedSize the window always takes its layout's size hint, so the user cannot resize
    // it.
    this->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// ヘルプ: the manual's start page and the about box.
void TFrmMenu::buildMenuBar()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("MainMenu"));
    QMenu *help = menuBar->addMenu(QStringLiteral("ヘルプ"));
    actHelp = help->addAction(QStringLiteral("ヘルプ"));
    actHelp->setObjectName(QStringLiteral("mnuHelp"));
    help->addSeparator();
    actVersion = help->addAction(QStringLiteral("バージョン情報"));
    actVersion->setObjectName(QStringLiteral("mnuVersion"));
    connect(actHelp, &QAction::triggered, this, &TFrmMenu::showHelp);
    connect(actVersion, &QAction::triggered, this, &TFrmMenu::showVersion);
    // Set through the window's layout, so the bar sits above all of the layout's items.
    layout()->setMenuBar(menuBar);
}

QWidget *TFrmMenu::buildBanner()
{
    auto *banner = new QLabel(QStringLiteral("■ キボラ ■"), centralArea());
    banner->setObjectName(QStringLiteral("pnlBanner"));
    banner->setAlignment(Qt::AlignCenter);
    banner->setFrameShape(QFrame::Panel);
    banner->setFrameShadow(QFrame::Raised);
    QFont bf = banner->font();
    // The size is scaled from the inherited font, so a 9-point font becomes 16.2 points.
    bf.setPointSizeF(bf.pointSizeF() * 1.8);
    bf.setBold(true);
    banner->setFont(bf);
    banner->setMinimumHeight(48);
    return banner;
}

void TFrmMenu::buildButtons(QWidget *main, QWidget *extra)
{
    auto *mainGrid = new QGridLayout(main);
    auto *extraGrid = new QGridLayout(extra);
    // Indices 0..5 fill two columns of the main box; index 5 lands at row 2, column 1. Indices
    // 6..12 fill four columns of the extra box; index 12 gives (12-6)/4 = 1 and (12-6)%4 = 2, so
    // that box has rows of four and three.
    for (int i = 0; i < int(std::size(kButtons)); ++i) {
        QPushButton *b = parts::button(QStringLiteral("BitBtn%1").arg(i + 1), QString::fromUtf8(kButtons[i].caption),
                                       i < 6 ? main : extra, QString::fromUtf8(kButtons[i].hint));
        b->setMinimumSize(180, 40);
        // An empty factory disables the button. With menuFormFactory, numbers 1..13 all have one.
        b->setEnabled(bool(factories(i + 1)));
        // i is captured by value, so each button keeps its own number after the loop ends.
        connect(b, &QPushButton::clicked, this, [this, i] { openForm(i + 1); });
        buttons[size_t(i)] = b;
        if (i < 6)
            mainGrid->addWidget(b, i / 2, i % 2);
        else
            extraGrid->addWidget(b, (i - 6) / 4, (i - 6) % 4);
    }
}

QLayout *TFrmMenu::buildCloseRow()
{
    bbtnClose = parts::button(QStringLiteral("bbtnClose"), QStringLiteral("閉じる"), centralArea(),
                              QStringLiteral("処理を終了します。"));
    bbtnClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(bbtnClose, &QPushButton::clicked, this, [this] { close(); });
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(bbtnClose);
    return closeRow;
}

bool TFrmMenu::OpenDatabase(QString *error)
{
    setStatusTitle(QStringLiteral("メニュー"));
    if (!dmMAIN()) {
        sayStartFailure(QStringLiteral("データモジュールがありません。"), error);
        return false;
    }
    const QString path = dbloc::chosen(DatabasePath());
    // An empty path ends the start here, before any open is attempted.
    if (path.isEmpty()) {
        sayStartFailure(QStringLiteral("データフォルダの場所が分かりません。"), error);
        return false;
    }
    QString openError;
    // Only an Unreachable failure that the user agrees to retry loops again, with the same path.
    // openError is overwritten by each attempt, and any other failure or a "no" ends the start.
    while (!dmMAIN()->OpenDatabase(path, &openError)) {
        // A server that does not answer may well answer a moment later.
        if (dmMAIN()->openFailure() == TdmMAIN::OpenFailure::Unreachable
            && prompter().question(openError + QStringLiteral("\r\n\r\nもう一度接続しますか？")))
            continue;
        sayStartFailure(startFailureText(path, openError), error);
        return false;
    }
    // Which database is open: a venue's planners must see they share the server.
    const QString where = dmMAIN()->describe();
    QLabel *panel = stb()->addPanel(QStringLiteral("stbDatabase"), where);
    panel->setToolTip(where);
    // Elided in the middle to 320 pixels so that both ends of a long path or server name stay
    // visible; the tooltip keeps the full text.
    panel->setText(panel->fontMetrics().elidedText(where, Qt::ElideMiddle, 320));
    // The start checks run only after a successful open.
    checkAtStart(path);
    return true;
}

namespace {
QString restoreAdvice(const QString &newestBackup)
{
    const QString file = QDir::toNativeSeparators(newestBackup);
    // Both %1 markers receive the same file, so the advice names it and quotes it in the command.
    return QStringLiteral(
               "最新のバックアップ：\r\n%1\r\n\r\nキボラを閉じてから、次のコマンドで戻せます：\r\nkivora-tool restore \"%1\"")
        .arg(file);
}

// Advice pieces that startFailureText combines per failure kind.
const QString InstallAdvice =
    QStringLiteral("バックアップはありません。インストーラー（kivora-tool init）でデータベースを作成してください。");
const QString MoveAway = QStringLiteral("そのファイル（フォルダ）を別の場所に移してください。");
} // namespace

// Started from the desktop, the user sees nothing of stderr: the box says
// it, the line stays for a terminal.
void TFrmMenu::sayStartFailure(const QString &text, QString *error)
{
    if (error)
        *error = text;
    // A copy is made, so the \r\n to \n change affects only the stderr line; the error string and
    // the box keep \r\n.
    QString line = text;
    QTextStream(stderr) << "kivora: " << line.replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << Qt::endl;
    prompter().error(text);
}

QString TFrmMenu::startFailureText(const QString &path, const QString &openError) const
{
    using F = TdmMAIN::OpenFailure;
    if (dmMAIN()->isServer()) // no file, no backups to offer
        return QString(openError).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const QString file = QDir::toNativeSeparators(path);
    // An empty result is treated as having no backup, and it selects the install advice.
    const QString newest = backup::newest(QFileInfo(path).absolutePath());
    const QString restoreOrInstall = newest.isEmpty() ? InstallAdvice : restoreAdvice(newest);
    const auto say = [&](const QString &what, const QString &advice) {
        return QStringLiteral("%1\r\n%2\r\n\r\n%3").arg(what, file, advice);
    };
    switch (dmMAIN()->openFailure()) {
    case F::Missing:
        return say(QStringLiteral("データベースがありません。"), restoreOrInstall);
    case F::NotAFile:
        return say(QStringLiteral("データベースの場所に、ファイルではないもの（フォルダなど）があります。"),
                   MoveAway + QStringLiteral("\r\n") + restoreOrInstall);
    case F::Empty:
        return say(QStringLiteral("データベースが空のファイル（0 バイト）のため開けません。"),
                   MoveAway + QStringLiteral("\r\n") + restoreOrInstall);
    case F::NotOurs:
        return say(QStringLiteral("キボラのデータベースではない（キボラの表がない）ため開けません。"),
                   MoveAway + QStringLiteral("\r\n") + restoreOrInstall);
    // A damaged file with a backup gets only the restore advice; without one it gets MoveAway plus
    // the install advice. Missing, NotAFile, Empty and NotOurs always add restoreOrInstall.
    case F::Damaged:
        return say(QStringLiteral("データベースが壊れているため開けません。"),
                   newest.isEmpty() ? MoveAway + QStringLiteral("\r\n") + InstallAdvice : restoreAdvice(newest));
    // InUse ignores backups entirely.
    case F::InUse:
        return say(QStringLiteral("ほかのプログラムがデータベースを使用中のため開けません。"),
                   QStringLiteral("データベースを使っているほかのプログラム（もう一つのキボラや kivora-tool など）を"
                                  "閉じてから、もう一度起動してください。"));
    case F::None:
    case F::Unreachable:
    case F::TooNew:
    case F::Outdated:
    case F::Other:
        break;
    }
    // Generic kinds show the driver's text, with restore advice appended only when a backup
    // exists.
    QString text = openError;
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return newest.isEmpty() ? text : text + QStringLiteral("\r\n\r\n") + restoreAdvice(newest);
}

void TFrmMenu::checkAtStart(const QString &path)
{
    TdmMAIN *dm = dmMAIN();
    // The warning does not stop the start; printing still works.
    if (dm->isReadOnly())
        prompter().warning(
            QStringLiteral("データベースが読み取り専用です。入力や変更は保存できません（印刷はできます）。\r\n")
            + QDir::toNativeSeparators(path));
    // The daily copy is of the file; a server is backed up by the venue
    // (kivora-tool copy, or the server's own tools).
    if (dm->isServer())
        return;
    const QString folder = QFileInfo(path).absolutePath();
    // The daily copy is made from the open connection into the database's own folder, keyed by
    // today's date.
    const backup::Daily daily = backup::makeDaily(dm->ADOCMDB(), folder, QDate::currentDate());
    // Read-only media keep no copies either; the user has been told once.
    if (daily.status == backup::DailyStatus::Failed && !dm->isReadOnly()) {
        QString text = QStringLiteral("本日のバックアップを作成できませんでした。\r\n") + daily.error;
        // The newest backup is looked up again here, after the daily attempt.
        if (const QString newest = backup::newest(folder); !newest.isEmpty())
            text += QStringLiteral("\r\n\r\n") + restoreAdvice(newest);
        prompter().warning(text);
    }
    if (!daily.notes.isEmpty())
        prompter().warning(daily.notes);
}

void TFrmMenu::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // Centred only on the first show, so later shows keep wherever the user moved it. Example:
    // available area 1920x1040 at the origin has centre (959,519); a 400x300 window has rect
    // centre (199,149), so it moves to (760,370).
    if (!m_centred) {
        m_centred = true;
        if (QScreen *s = screen()) {
            const QRect area = s->availableGeometry();
            move(area.center() - rect().center());
        }
    }
}

// Numbers with an empty factory do nothing.
void TFrmMenu::openForm(int button)
{
    const FormFactory factory = factories(button);
    if (!factory)
        return;
    // Created fresh for every press, released after its modal loop whatever happened.
    std::unique_ptr<QDialog> form;
    try {
        // A factory may return null, in which case nothing is shown. The unique_ptr deletes the
        // dialog after exec returns or an exception unwinds.
        form.reset(factory(this));
        if (form)
            form->exec();
    } catch (const std::exception &e) {
        // An exception from construction or from the modal loop is reported, and the menu goes on.
        reportUncaught(e);
    }
}

void TFrmMenu::showHelp() { help::openPage(this, QString::fromLatin1(help::StartPage)); }

void TFrmMenu::showVersion()
{
    // A stack dialog, destroyed when exec returns.
    TFrmVer ver(this);
    ver.setProductName(QStringLiteral("キボラ"));
    ver.exec();
}
