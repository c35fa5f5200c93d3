#pragma once
// The manual: plain HTML pages in one folder, a page per window. F1 in a
// window opens its page, ヘルプ in the main menu the start page; the desktop's
// browser shows them, or our own viewer where there is none.
#include <QString>
#include <QUrl>

#include <functional>
#include <span>

class QWidget;

namespace help {

// A window and its page. The one list: F1 reads it, the pictures of the
// manual are made from it and the manual's test checks every page is there.
// A new window adds one line here and one HTML file in docs/manual/.
struct Page
{
    const char *form; // the window's objectName
    const char *page; // file in the manual's folder, an #anchor allowed
};
std::span<const Page> pages();

constexpr const char *StartPage = "index.html";

// The page of a window; the start page for a window without one of its own.
QString pageFor(const QString &formName);

// The folders the manual is looked for in, first found wins: the build
// tree's copy when the program runs from its build tree, then the installed one.
QStringList candidateFolders();
// The first of them that holds the start page; empty when none does.
QString locateManual();

// Opens a page of the manual ("setmenber.html", "basics.html#search"): in
// the browser, else in the viewer; a manual that is nowhere is a warning.
void openPage(QWidget *parent, const QString &page);
// F1: the page of `form`.
void openPageOf(QWidget *form);

// Seams, replaced by tests.
extern std::function<QString()> findManual;
extern std::function<bool(const QUrl &)> openInBrowser;
extern std::function<void(QWidget *parent, const QUrl &)> showViewer;

} // namespace help
