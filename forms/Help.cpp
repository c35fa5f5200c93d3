/*
 * Maps each window's objectName to a page of the HTML manual, finds the folder that holds the
 * manual, and opens a page as a local file URL. openPage gets the folder from locateManual, which
 * calls the replaceable findManual (by default locateFirst over candidateFolders). With no folder
 * it warns and lists every folder searched. Otherwise it builds the URL, with any #anchor as its
 * fragment, and hands it to openInBrowser, falling back to showViewer when that returns false. The
 * three std::function seams are the only state, and tests swap them.
 */
#include "forms/Help.h"

#include "base/FileIo.h"
#include "print/Prompter.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace help {

namespace {

// pageFor takes the first entry whose form matches; a window not listed here gets StartPage.
const Page kPages[] = {
    {"FrmMenu", StartPage},
    {"FrmMntRoom", "registration.html"},
    {"FrmSetMenber", "attendees.html"},
    {"FrmSetTblMan", "table-assignment.html"},
    {"FrmSetTblPos", "table-positions.html"},
    {"FrmSetHinadan", "head-table.html"},
    {"FrmPrint", "chart-print.html"},
    {"FrmInpMenber", "csv-import.html"},
    {"FrmPrnMenber", "attendee-list.html"},
    {"FrmDefault", "defaults.html"},
    {"FrmSetAttr", "attributes.html"},
    {"FrmSeatPlan", "seating.html"},
    {"FrmPrnCard", "place-cards.html"},
    {"FrmStaffList", "staff-list.html"},
    {"FrmSrcKanri", "basics.html#search"},
};

// Checks for the start page itself, not only the folder, so an empty or partial folder is passed
// over; the order of candidateFolders decides which copy wins.
QString locateFirst()
{
    for (const QString &folder : candidateFolders())
        if (QFileInfo(folder + QStringLiteral("/") + QLatin1String(StartPage)).isFile())
            return folder;
    return QString();
}

// Our own window for the pages, where the desktop has no browser.
void showInViewer(QWidget *parent, const QUrl &url)
{
    // The dialog lives on the stack and exec blocks, so every child created on it is deleted when
    // this function returns.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("FrmHelp"));
    dialog.setWindowTitle(QStringLiteral("キボラ ヘルプ"));
    auto *browser = new QTextBrowser(&dialog);
    browser->setObjectName(QStringLiteral("txtHelp"));
    browser->setOpenExternalLinks(true);
    // Qt's text browser does not follow the pages' <link>: their style
    // sheet is given to it as the default of every page.
    QByteArray css;
    QString why;
    // style.css is looked for beside the opened page and read up to 64 KiB; when that fails the
    // pages show unstyled and the reason is dropped.
    if (fileio::readRegularFile(QFileInfo(url.toLocalFile()).dir().filePath(QStringLiteral("style.css")), 64 * 1024,
                                &css, &why))
        browser->document()->setDefaultStyleSheet(QString::fromUtf8(css));
    // The source is set after the default style sheet so that the first page shown already gets
    // it.
    browser->setSource(url);
    auto *back = new QPushButton(QStringLiteral("戻る"), &dialog);
    back->setObjectName(QStringLiteral("bbtnBack"));
    // Starts disabled; the backwardAvailable connection enables it once the browser has history.
    back->setEnabled(false);
    auto *start = new QPushButton(QStringLiteral("目次"), &dialog);
    start->setObjectName(QStringLiteral("bbtnStart"));
    auto *close = new QPushButton(QStringLiteral("閉じる"), &dialog);
    close->setObjectName(QStringLiteral("bbtnClose"));
    QObject::connect(browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    QObject::connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
    // The start page is resolved against the opened URL, so it is taken from the same folder
    // whatever page and anchor were opened first.
    QObject::connect(start, &QPushButton::clicked, browser,
                     [browser, url] { browser->setSource(url.resolved(QUrl(QLatin1String(StartPage)))); });
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addWidget(back);
    row->addWidget(start);
    row->addStretch(1);
    row->addWidget(close);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(browser, 1);
    layout->addLayout(row);
    dialog.resize(1000, 760);
    dialog.exec();
}

} // namespace

std::span<const Page> pages() { return kPages; }

QString pageFor(const QString &formName)
{
    for (const Page &p : kPages)
        if (formName == QLatin1String(p.form))
            return QString::fromLatin1(p.page);
    return QString::fromLatin1(StartPage);
}

QStringList candidateFolders()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    QStringList folders;
#ifdef KIVORA_BUILD_DIR
    // A program of the build tree reads the manual the build made beside it.
    const QString build = QDir::cleanPath(QStringLiteral(KIVORA_BUILD_DIR));
    // The trailing slash keeps a sibling folder from matching: with a build path of "/b", an exe
    // in "/b2/bin" is not in the build tree.
    if (QDir::cleanPath(exeDir).startsWith(build + QStringLiteral("/")))
        folders << build + QStringLiteral("/manual");
#endif
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    folders << exeDir + QStringLiteral("/manual");
#else
    // Relative first, so a package unpacked anywhere finds its own copy.
    folders << QDir::cleanPath(exeDir + QStringLiteral("/../share/doc/kivora/manual"))
            << QStringLiteral("/usr/share/doc/kivora/manual");
#endif
    // On Linux the relative path can clean to the fixed one, e.g. an exe in /usr/bin gives
    // /usr/share/doc/kivora/manual twice; the warning then lists it once.
    folders.removeDuplicates();
    return folders;
}

QString locateManual() { return findManual(); }

// locateManual always calls through this seam, so a test can point it at any folder or at none.
std::function<QString()> findManual = locateFirst;

std::function<bool(const QUrl &)> openInBrowser = [](const QUrl &url) {
    return QDesktopServices::openUrl(url);
};

std::function<void(QWidget *, const QUrl &)> showViewer = showInViewer;

void openPage(QWidget *parent, const QString &page)
{
    const QString folder = locateManual();
    if (folder.isEmpty()) {
        QStringList places;
        for (const QString &f : candidateFolders())
            places << QDir::toNativeSeparators(f);
        prompter().warning(QStringLiteral("ヘルプファイル（キボラ.chm）を表示できません。\r\n"
                                          "説明書が次の場所にありません：\r\n")
                           + places.join(QStringLiteral("\r\n"))
                           + QStringLiteral("\r\n\r\nキボラをインストールし直すと説明書も入ります。"));
        return;
    }
    // The anchor is split off before the URL is built: "basics.html#search" gives the file
    // basics.html and the fragment "search". fromLocalFile would otherwise treat '#' as part of
    // the file name.
    const qsizetype hash = page.indexOf(QLatin1Char('#'));
    QUrl url = QUrl::fromLocalFile(folder + QStringLiteral("/") + (hash < 0 ? page : page.left(hash)));
    if (hash >= 0)
        url.setFragment(page.mid(hash + 1));
    if (!openInBrowser(url))
        showViewer(parent, url);
}

// The window's objectName must match a form in kPages, or F1 opens the start page.
void openPageOf(QWidget *form) { openPage(form, pageFor(form->objectName())); }

} // namespace help
