#pragma once
// Guest CSV import (出席者取込): picks a CSV file, a reception and which
// column feeds each attendee text, then stores one attendee per line. A
// plain fixed-size dialog: no status bar, Esc closes it at once, Enter moves
// on. The file rules and the import run live in import/ (CsvRules, CsvImport).
#include "import/CsvImport.h"

#include <QDialog>
#include <QStringList>

class DbError;
class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QPushButton;
class QTableWidget;
class QToolButton;
class TNumberEdit;

class TFrmInpMenber : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmInpMenber(QWidget *parent = nullptr);
    ~TFrmInpMenber() override;

    static const QString FileTitle;  // the file dialog's title
    static const QString FileFilter; // and its one filter

    void ssbCsvOpenClick();
    void nedtKanriNoExit();
    void spbKanriSrcClick();
    void bbtnUpdateClick();

    // The chosen file (empty when none) and its lines as read when chosen.
    QString fileName() const { return m_fileName; }
    QStringList lines() const { return m_lines; }

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLayout *buildKanriRow();
    QLayout *buildFileRow();
    QLayout *buildMapping();
    // The attribute columns: a folded section under a toggle, two lists a row.
    QWidget *buildAttributeLists();
    void showAttributeLists(bool shown);
    QLayout *buildButtons();
    QLayout *buildPreview();
    void layOut(QLayout *kanriRow, QLayout *fileRow, QLayout *mapping, QWidget *attributes, QLayout *preview,
                QLayout *buttons);
    void setTabOrders();
    // Reset when shown.
    void reset();
    void proposeNumber();
    // A file was chosen: read it and refill the lists from its first line.
    void fileChosen(const QString &path);
    void forgetFile();
    // The lists filled from the first line's fields, their choice from the
    // header's names or else the last import's.
    void fillLists(const QStringList &labels, const std::optional<csv::Mapping> &named);
    // The first data lines as they would be stored, the line count and the encoding.
    void showPreview();
    // The question before the import: how many guests would be deleted, if any.
    QString importQuestion(int kanriNo) const;
    csv::Mapping mapping() const;
    void rememberMapping() const;
    // A failed database statement, in Japanese whatever SQLite said.
    static QString dbFailureText(const DbError &e);
    // What the user is told after a completed import.
    static QString finishedText(const csv::ImportResult &r);

    QToolButton *ssbCsvOpen = nullptr;
    QLabel *lblFName = nullptr;
    TNumberEdit *nedtKanriNo = nullptr;
    QToolButton *spbKanriSrc = nullptr;
    QLabel *lblKanriNm = nullptr;
    QComboBox *cmbKata1 = nullptr;
    QComboBox *cmbKata2 = nullptr;
    QComboBox *cmbName = nullptr;
    QComboBox *cmbKeisho = nullptr;
    QComboBox *cmbText = nullptr;
    QToolButton *tbtnAttr = nullptr;
    QWidget *pnlAttr = nullptr;
    // The column list of each attribute, by attr::Field.
    std::array<QComboBox *, std::size(attr::AllFields)> cmbAttrs{};
    QCheckBox *cbHead = nullptr;
    QCheckBox *cbDelete = nullptr;
    QPushButton *bbtnUpdate = nullptr;
    QPushButton *bbtnEnd = nullptr;
    QTableWidget *lstvPreview = nullptr;
    QLabel *lblPreview = nullptr;

    QString m_fileName;
    QStringList m_lines;
    csv::Encoding m_encoding = csv::Encoding::ShiftJis;
};
