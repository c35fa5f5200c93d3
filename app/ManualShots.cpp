// kivora-manual-shots FOLDER: the pictures of the manual, made from the
// program itself so that they never show an older window. With the data
// folder holding the demo reception (kivora-tool demo), it opens the main
// menu and every form its buttons open, sets reception 1 where a form asks
// for a management number, and writes FOLDER/<form's objectName>.png.
#include "app/FrmMenuU.h"
#include "app/KivoraApplication.h"
#include "base/FileIo.h"
#include "print/Prompter.h"
#include "print/TextMetrics.h"
#include "store/UntDM.h"
#include "widgets/TNumberEdit.h"

#include <QBuffer>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <memory>

namespace {

// Answers Yes, shows nothing; what a form says goes to stderr, where a
// build that suddenly warns is noticed.
class QuietPrompter : public Prompter
{
public:
    bool question(const QString &) override { return true; }
    void information(const QString &) override {}
    void warning(const QString &text) override { say(text); }
    void error(const QString &text) override { say(text); }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    bool printerSetup(PrinterSetupChoice &) override { return false; }
    void showPreview(TplPrev &, TplSetPrinter *, const QString &) override {}

private:
    static void say(const QString &text) { QTextStream(stderr) << "kivora-manual-shots: " << text << Qt::endl; }
};

bool show(QWidget *window)
{
    window->show();
    return QTest::qWaitForWindowExposed(window);
}

bool save(QWidget *window, const QString &folder)
{
    QTest::qWait(50); // late layouts and the page picture of the print form
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!window->grab().save(&buffer, "PNG"))
        return false;
    QString error;
    if (!fileio::writeFile(folder + QStringLiteral("/") + window->objectName() + QStringLiteral(".png"), png, &error)) {
        QTextStream(stderr) << error << Qt::endl;
        return false;
    }
    return true;
}

// Reception 1 in the number box, then " 設 定 " where the form has one.
void setReception(QWidget *form)
{
    auto *number = form->findChild<TNumberEdit *>(QStringLiteral("nedtKanriNo"));
    if (!number)
        return;
    number->setValue(1);
    Q_EMIT number->exited();
    if (auto *set = form->findChild<QPushButton *>(QStringLiteral("bbtnSet")); set && set->isEnabled())
        set->click();
}

} // namespace

int main(int argc, char **argv)
{
    KivoraApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "使い方: kivora-manual-shots FOLDER" << Qt::endl;
        return 2;
    }
    const QString folder = app.arguments().at(1);
    installFontSubstitutes();
    QuietPrompter prompter;
    setPrompter(&prompter);
    TdmMAIN dm;
    setDmMAIN(&dm);
    int rc = 0;
    {
        TFrmMenu menu;
        if (!menu.OpenDatabase() || !show(&menu) || !save(&menu, folder))
            rc = 1;
        // Every button of the menu that opens a form.
        for (int button = 1; rc == 0 && menu.findChild<QPushButton *>(QStringLiteral("BitBtn%1").arg(button));
             ++button) {
            const FormFactory factory = menuFormFactory(button);
            if (!factory)
                continue;
            // Shown first: a form proposes its number when it is shown.
            std::unique_ptr<QDialog> form(factory(&menu));
            if (!show(form.get()))
                rc = 1;
            setReception(form.get());
            if (rc == 0 && !save(form.get(), folder))
                rc = 1;
        }
    }
    setDmMAIN(nullptr);
    setPrompter(nullptr);
    return rc;
}
