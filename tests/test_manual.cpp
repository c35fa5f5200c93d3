// The manual stays whole: every window the menu opens has its page, every
// link and picture of the built manual resolves, every option of
// kivora-tool's usage is on the command-line page, and ヘルプ and F1 ask
// for the right page.
#include "app/FrmMenuU.h"
#include "forms/FrmInpMenberU.h"
#include "forms/FrmSetMenberU.h"
#include "forms/FrmSrcKanriU.h"
#include "forms/Help.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

// Every check in this file reads the built manual from this folder, which is fixed at compile time
// by the KIVORA_MANUAL_DIR macro.
const QString ManualDir = QStringLiteral(KIVORA_MANUAL_DIR);

QString readText(const QString &path)
{
    // An unreadable or missing file gives an empty string, so callers cannot tell a missing page
    // from an empty one; the checks below treat isEmpty() as "not there".
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Keeps what comes before the first '#'. For example, "b.html#there" gives "b.html", and "#top"
// gives an empty string, which brokenLinks reads as the page the link is on.
QString fileOf(const QString &page) { return page.section(QLatin1Char('#'), 0, 0); }

// Every href and src of the pages in `folder` that names no file there, or
// an #id its page lacks; "page: target" each.
QStringList brokenLinks(const QString &folder)
{
    // Only double-quoted href and src values are captured. A value written with single quotes or
    // without quotes is not checked at all.
    static const QRegularExpression attribute(QStringLiteral("\\b(?:href|src)=\"([^\"]*)\""));
    static const QRegularExpression external(QStringLiteral("^[a-z]+:"));
    QStringList broken;
    const QDir dir(folder);
    // Only the *.html files directly in the folder are scanned. Pictures under img/ are checked
    // only as link targets.
    for (const QString &page : dir.entryList({QStringLiteral("*.html")}, QDir::Files)) {
        const QString html = readText(dir.filePath(page));
        for (const QRegularExpressionMatch &m : attribute.globalMatch(html)) {
            const QString target = m.captured(1);
            if (external.match(target).hasMatch())
                continue;
            // An empty file part means an anchor on the same page, so "#top" in a.html is looked
            // up in a.html itself.
            const QString file = fileOf(target).isEmpty() ? page : fileOf(target);
            // Everything after the first '#' is the id. It is empty when the target has no '#',
            // and then only the file has to exist.
            const QString id = target.section(QLatin1Char('#'), 1);
            // The id is searched as the literal text id="…" in the raw HTML, so an id written with
            // single quotes counts as missing. The target page is read again for every link that
            // carries an id.
            const bool there =
                QFileInfo(dir.filePath(file)).isFile()
                && (id.isEmpty() || readText(dir.filePath(file)).contains(QStringLiteral("id=\"%1\"").arg(id)));
            // Each failure is reported as "page: target", for example "a.html: b.html#gone", in
            // the order the links appear in the page.
            if (!there)
                broken << page + QStringLiteral(": ") + target;
        }
    }
    return broken;
}

void write(const QString &path, const QString &text)
{
    QFile f(path);
    // An ASSERT inside a void helper returns only from the helper; the test is marked failed and
    // goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

} // namespace

// Builds a small manual with five links that resolve (plain file, file with id, same-page id,
// picture, external URL) and four that do not, so the check is shown to catch each kind.
TEST(ManualLinks, TheCheckFindsWhatIsBroken)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("img")));
    write(dir.filePath(QStringLiteral("img/a.png")), QStringLiteral("png"));
    write(dir.filePath(QStringLiteral("b.html")), QStringLiteral("<h2 id=\"there\">…</h2>"));
    write(dir.filePath(QStringLiteral("a.html")),
          QStringLiteral("<a href=\"b.html\">ok</a> <a href=\"b.html#there\">ok</a> <a href=\"#top\">ok</a>"
                         "<h1 id=\"top\"></h1> <img src=\"img/a.png\"> <a href=\"https://example.org/x\">ok</a>"
                         "<a href=\"c.html\">no file</a> <a href=\"b.html#gone\">no id</a> <img src=\"img/z.png\">"
                         "<a href=\"#nowhere\">no id here</a>"));
    // The order follows the links' order in a.html: missing file, missing id on another page,
    // missing picture, missing id on the same page.
    EXPECT_EQ(brokenLinks(dir.path()),
              (QStringList{QStringLiteral("a.html: c.html"), QStringLiteral("a.html: b.html#gone"),
                           QStringLiteral("a.html: img/z.png"), QStringLiteral("a.html: #nowhere")}));
}

TEST(Manual, EveryLinkAndPictureOfTheBuiltManualResolves)
{
    // Without this the link check of a missing or unbuilt folder would find no pages and pass with
    // an empty list. Naming the folder makes the failure readable.
    ASSERT_TRUE(QFileInfo(ManualDir + QStringLiteral("/index.html")).isFile()) << ManualDir.toStdString();
    EXPECT_EQ(brokenLinks(ManualDir), QStringList());
    // The pages are UTF-8 and say so, for browsers that would guess otherwise.
    for (const QString &page : QDir(ManualDir).entryList({QStringLiteral("*.html")}, QDir::Files)) {
        QFile f(ManualDir + QLatin1Char('/') + page);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Decoding and re-encoding gives back the same bytes only for valid UTF-8, because invalid
        // sequences are replaced and the round trip differs.
        EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes) << page.toStdString();
        // The exact text of the meta tag is required, so another spelling of the charset
        // declaration fails.
        EXPECT_TRUE(bytes.contains("<meta charset=\"utf-8\">")) << page.toStdString();
    }
}

// Adds nothing to KivoraTest and only gives these tests their own fixture name.
class ManualPages : public KivoraTest
{};

// The menu's forms, their pages and pictures: a form added to the menu
// without its page (or its line in the list) fails here.
TEST_F(ManualPages, EveryMenuFormHasItsPageAndPicture)
{
    // A fresh database is opened before the menu and its forms are built.
    openFreshDatabase();
    const QString index = readText(ManualDir + QStringLiteral("/index.html"));
    TFrmMenu menu;
    int forms = 0;
    // Buttons are tried as BitBtn1, BitBtn2, … and the loop stops at the first number with no such
    // button, so a gap in the numbering ends the walk.
    for (int button = 1; menu.findChild<QPushButton *>(QStringLiteral("BitBtn%1").arg(button)); ++button) {
        const FormFactory factory = menuFormFactory(button);
        // A button with no form factory opens no dialog here; it is skipped and not counted.
        if (!factory)
            continue;
        // The dialog is parented to the menu but owned by the unique_ptr, so each form is deleted
        // before the next one is built.
        std::unique_ptr<QDialog> form(factory(&menu));
        const QString name = form->objectName();
        const QString page = help::pageFor(name);
        SCOPED_TRACE(name.toStdString());
        // A page equal to help::StartPage is taken to mean that the form has no page of its own.
        EXPECT_NE(page, QString::fromLatin1(help::StartPage));
        EXPECT_TRUE(QFileInfo(ManualDir + QLatin1Char('/') + fileOf(page)).isFile()) << page.toStdString();
        // The start page must link the exact string pageFor returned, including any #id.
        EXPECT_TRUE(index.contains(QStringLiteral("href=\"%1\"").arg(page)))
            << "the start page links " << page.toStdString();
        // The picture is named after the form's object name. A missing file has size 0, so this
        // catches both a missing picture and an empty one.
        EXPECT_TRUE(QFileInfo(ManualDir + QStringLiteral("/img/") + name + QStringLiteral(".png")).size() > 0);
        ++forms;
    }
    // The lower bound stops the test from passing when the button walk ends early, for example
    // after a renamed BitBtn1.
    EXPECT_GE(forms, 10);
    EXPECT_TRUE(QFileInfo(ManualDir + QStringLiteral("/img/FrmMenu.png")).size() > 0);
    // Every line of the list names a page (and an #id) that is there.
    for (const help::Page &p : help::pages()) {
        const QString page = QString::fromLatin1(p.page);
        // The id is whatever follows '#'. A page without one only has to exist and be non-empty.
        const QString id = page.section(QLatin1Char('#'), 1);
        const QString html = readText(ManualDir + QLatin1Char('/') + fileOf(page));
        EXPECT_FALSE(html.isEmpty()) << page.toStdString();
        if (!id.isEmpty()) {
            EXPECT_TRUE(html.contains(QStringLiteral("id=\"%1\"").arg(id))) << page.toStdString();
        }
    }
}

TEST(ManualCommandLine, EveryCommandAndOptionOfTheUsageIsOnThePage)
{
    // With no arguments the tool must exit with code 2. Its usage text, taken from run.err below,
    // is the source of every command and option the page must describe.
    const ToolRun run = tool({});
    ASSERT_EQ(run.code, 2);
    const QString html = readText(ManualDir + QStringLiteral("/command-line.html"));
    ASSERT_FALSE(html.isEmpty());
    // --version is required on the page whether or not the usage text names it.
    QSet<QString> commands, options{QStringLiteral("--version")};
    // A command is a lowercase word right after "kivora-tool ". Options are "--" followed by a
    // lowercase letter and then letters, digits or dashes.
    static const QRegularExpression command(QStringLiteral("kivora-tool ([a-z]+)"));
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z0-9-]*"));
    for (const QRegularExpressionMatch &m : command.globalMatch(run.err))
        commands << m.captured(1);
    for (const QRegularExpressionMatch &m : option.globalMatch(run.err))
        options << m.captured(0);
    // The lower bound makes a changed usage text that the pattern no longer matches fail, instead
    // of passing on an empty set.
    EXPECT_GE(commands.size(), 8);
    for (const QString &c : commands)
        EXPECT_TRUE(html.contains(QStringLiteral("<h2 id=\"%1\">%1：").arg(c))) << "a section for " << c.toStdString();
    for (const QString &o : options) {
        // The lookahead keeps a shorter option from matching inside a longer one. For example,
        // "--out" is not satisfied by "<code>--output".
        const QRegularExpression described(QStringLiteral("<code>%1(?![a-z0-9-])").arg(QRegularExpression::escape(o)));
        EXPECT_TRUE(described.match(html).hasMatch()) << o.toStdString();
    }
}

// Each test's help requests are recorded instead of going to a real browser. TearDown puts the
// previous handler back.
class ManualHelp : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        // Returning true reports that the browser opened the page, so the fallback viewer is never
        // shown in these tests.
        help::openInBrowser = [this](const QUrl &url) {
            asked << url;
            return true;
        };
    }
    void TearDown() override
    {
        // savedBrowser was set when the fixture was constructed, before SetUp replaced the
        // handler, so it holds the handler that was active before the test.
        help::openInBrowser = savedBrowser;
        KivoraTest::TearDown();
    }

    // The page asked for, relative to the manual: "attendees.html#…".
    QString lastPage() const
    {
        // An empty string means that no page has been requested yet.
        if (asked.isEmpty())
            return QString();
        const QUrl &u = asked.last();
        // The file URL is made relative to the manual folder, for example
        // "<manual>/attendees.html" becomes "attendees.html".
        const QString file = QDir(ManualDir).relativeFilePath(u.toLocalFile());
        // The fragment is added back, so a request for the search section reads
        // "basics.html#search".
        return u.hasFragment() ? file + QLatin1Char('#') + u.fragment() : file;
    }

    QList<QUrl> asked;
    const std::function<bool(const QUrl &)> savedBrowser = help::openInBrowser;
};

TEST_F(ManualHelp, ProgramsOfTheBuildTreeReadItsManual)
{
    // Both paths are cleaned so that a trailing slash or "./" does not make the same folder
    // compare unequal.
    EXPECT_EQ(QDir::cleanPath(help::locateManual()), QDir::cleanPath(ManualDir));
}

TEST_F(ManualHelp, HelpInTheMenuAndF1InAWindowOpenTheirPages)
{
    openFreshDatabase();
    TFrmMenu menu;
    menu.show();
    // The test waits until the window is exposed so that the key events below reach a shown
    // widget.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    menu.showHelp();
    EXPECT_EQ(lastPage(), QStringLiteral("index.html"));
    // F1 on a menu button asks for the start page as well, because the menu itself has no page of
    // its own.
    QTest::keyClick(menu.findChild<QPushButton *>(QStringLiteral("BitBtn2")), Qt::Key_F1);
    EXPECT_EQ(lastPage(), QStringLiteral("index.html"));
    // Exactly two requests means that neither showHelp nor F1 asked twice.
    EXPECT_EQ(asked.size(), 2);

    // A form on the frame, the CSV dialog with keys of its own, and the
    // search window opened from a form.
    struct Case
    {
        std::function<QDialog *()> make;
        const char *focus;
        QString page;
    };
    // Each case gives a factory for the window, the object name of a child widget to press F1 on,
    // and the expected page relative to the manual.
    const Case cases[] = {
        {[] { return new TFrmSetMenber; }, "nedtKanriNo", QStringLiteral("attendees.html")},
        {[] { return new TFrmInpMenber; }, "nedtKanriNo", QStringLiteral("csv-import.html")},
        {[] { return new TFrmSrcKanri; }, "DBGKanri", QStringLiteral("basics.html#search")},
    };
    for (const Case &c : cases) {
        std::unique_ptr<QDialog> form(c.make());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // F1 goes to a child control, not to the dialog, so the page has to be found from the
        // window that holds the control.
        QWidget *w = form->findChild<QWidget *>(QString::fromLatin1(c.focus));
        ASSERT_TRUE(w) << c.focus;
        QTest::keyClick(w, Qt::Key_F1);
        EXPECT_EQ(lastPage(), c.page);
        EXPECT_TRUE(form->isVisible()); // F1 leaves the window as it was
    }
    // Nothing in this test may have raised a scripted question.
    EXPECT_TRUE(scripted().asked.isEmpty());
}

// Without a browser the page shows in our own viewer, loaded from the file.
TEST_F(ManualHelp, WithoutABrowserThePageShowsInTheViewer)
{
    // The browser handler reports failure, which makes openPageOf fall back to its own viewer.
    help::openInBrowser = [](const QUrl &) {
        return false;
    };
    TFrmSetMenber form;
    QString shown;
    // The zero-delay timer runs once an event loop spins. openPageOf is expected to show the
    // viewer modally, so the lambda runs inside that loop while the viewer is the active modal
    // widget.
    QTimer::singleShot(0, [&] {
        QWidget *viewer = QApplication::activeModalWidget();
        ASSERT_TRUE(viewer);
        EXPECT_EQ(viewer->objectName(), QStringLiteral("FrmHelp"));
        // If the browser widget is missing, shown stays empty and the check on the page text after
        // openPageOf fails.
        if (auto *browser = viewer->findChild<QTextBrowser *>(QStringLiteral("txtHelp"))) {
            shown = browser->toPlainText();
            EXPECT_EQ(browser->source().fileName(), QStringLiteral("attendees.html"));
            // The pages' own style sheet, which Qt's browser does not load itself.
            EXPECT_TRUE(browser->document()->defaultStyleSheet().contains(QStringLiteral("border-style")));
        }
        // Closing the viewer ends its modal loop so that openPageOf returns.
        viewer->close();
    });
    help::openPageOf(&form);
    // The text must come from the attendees page, which is the page for this form.
    EXPECT_TRUE(shown.contains(QStringLiteral("出席予定の方を一人ずつ登録します。"))) << shown.toStdString();
}
