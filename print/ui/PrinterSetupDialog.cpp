/*
 * Builds a modal dialog from a PrinterSetupChoice: a printer combo, a paper combo that is refilled
 * with the chosen printer's papers whenever the printer changes, and portrait and landscape radio
 * buttons. The incoming choice is kept in m_in, and choice() copies it and overwrites only
 * printer, paper list, paper and orientation, so fields the dialog does not edit come back as
 * given.
 */
#include "print/ui/PrinterSetupDialog.h"

#include "print/TplSetPrinter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

PrinterSetupDialog::PrinterSetupDialog(const PrinterSetupChoice &choice, QWidget *parent)
    : QDialog(parent), m_in(choice)
{
    setWindowTitle(QStringLiteral("プリンタの設定"));
    setObjectName(QStringLiteral("PrinterSetupDialog"));
    createChoices(choice);
    createButtons();
    layOut();
    // Connected only after the combos are filled, so the initial setCurrentIndex cannot trigger a
    // refill that would drop the given paper.
    connect(cmbPrinter, &QComboBox::currentIndexChanged, this, &PrinterSetupDialog::cmbPrinterChange);
    resize(420, sizeHint().height());
}

// Printer, paper and orientation, each showing the choice given.
void PrinterSetupDialog::createChoices(const PrinterSetupChoice &choice)
{
    cmbPrinter = new QComboBox(this);
    cmbPrinter->setObjectName(QStringLiteral("cmbPrinter"));
    cmbPrinter->addItems(choice.printers);
    // A printer name that the list lacks is still appended, so the dialog shows the saved printer
    // instead of silently switching to another one.
    if (!choice.printerName.isEmpty() && !choice.printers.contains(choice.printerName))
        cmbPrinter->addItem(choice.printerName);
    // std::max turns a not-found -1 into the first printer.
    cmbPrinter->setCurrentIndex(std::max(0, cmbPrinter->findText(choice.printerName)));

    cmbPaper = new QComboBox(this);
    cmbPaper->setObjectName(QStringLiteral("cmbPaper"));
    fillPapers(choice.papers, choice.paperName);

    rdoPortrait = new QRadioButton(QStringLiteral("縦"), this);
    rdoPortrait->setObjectName(QStringLiteral("rdoPortrait"));
    rdoLandscape = new QRadioButton(QStringLiteral("横"), this);
    rdoLandscape->setObjectName(QStringLiteral("rdoLandscape"));
    (choice.landscape ? rdoLandscape : rdoPortrait)->setChecked(true);
}

void PrinterSetupDialog::createButtons()
{
    bbtnOK = new QPushButton(QStringLiteral("OK"), this);
    bbtnOK->setObjectName(QStringLiteral("bbtnOK"));
    bbtnOK->setDefault(true);
    bbtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    bbtnCancel->setObjectName(QStringLiteral("bbtnCancel"));
    connect(bbtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PrinterSetupDialog::layOut()
{
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("プリンタ名"), cmbPrinter);
    form->addRow(QStringLiteral("用紙サイズ"), cmbPaper);
    auto *orient = new QGroupBox(QStringLiteral("印刷の向き"), this);
    auto *ol = new QHBoxLayout(orient);
    ol->addWidget(rdoPortrait);
    ol->addWidget(rdoLandscape);
    ol->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnOK);
    buttons->addWidget(bbtnCancel);

    auto *root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addWidget(orient);
    root->addLayout(buttons);
}

void PrinterSetupDialog::fillPapers(const QStringList &papers, const QString &current)
{
    cmbPaper->clear();
    cmbPaper->addItems(papers);
    int i = cmbPaper->findText(current);
    // The given paper is appended only when the printer offers no papers at all; with a list, an
    // unknown paper falls back to A4, or to the first paper when A4 is absent too (-1 clamped to
    // 0).
    if (i < 0 && !current.isEmpty() && papers.isEmpty()) {
        cmbPaper->addItem(current);
        i = 0;
    }
    if (i < 0)
        i = std::max(0, cmbPaper->findText(QStringLiteral("A4")));
    cmbPaper->setCurrentIndex(i);
}

void PrinterSetupDialog::cmbPrinterChange()
{
    // Each printer offers its own papers; keep the chosen one when it can.
    const QString keep = cmbPaper->currentText();
    // Passing the old text keeps, for example, B5 when the new printer also lists it; otherwise
    // fillPapers picks A4 or the first paper.
    fillPapers(TplSetPrinter::paperNamesFor(cmbPrinter->currentText()), keep);
}

PrinterSetupChoice PrinterSetupDialog::choice() const
{
    // The paper list is rebuilt from the combo, so it belongs to the printer finally chosen, not
    // to the one the dialog opened with.
    PrinterSetupChoice c = m_in;
    c.printerName = cmbPrinter->currentText();
    c.papers.clear();
    for (int i = 0; i < cmbPaper->count(); ++i)
        c.papers.append(cmbPaper->itemText(i));
    c.paperName = cmbPaper->currentText();
    c.landscape = rdoLandscape->isChecked();
    return c;
}
