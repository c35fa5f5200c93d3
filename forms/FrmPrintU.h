#pragma once
// The print settings form: pick a reception, adjust the print options of its
// seating chart, store them and print the chart through the preview window.
#include "chart/DrawChart.h"
#include "forms/FrmEditBaseU.h"

#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "store/Snapshot.h"

#include <QGroupBox>
#include <memory>
#include <optional>

class PreviewPageWidget;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSlider;
class QTabWidget;

// A titled group of radio buttons addressed by item index, like the radio
// groups of the print options (0-based; -1 when none is checked).
class TPrintRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    TPrintRadioGroup(const QString &name, const QString &caption, const QStringList &items, QWidget *parent);
    int itemIndex() const;
    // Out-of-range indexes check nothing.
    void setItemIndex(int index);
    QWidget *focusTarget() const;

signals:
    // Another item was checked.
    void changed();

private:
    QButtonGroup *m_group = nullptr;
};

class TFrmPrint : public TFrmEditBase
{
    Q_OBJECT
public:
    explicit TFrmPrint(QWidget *parent = nullptr);
    ~TFrmPrint() override;

    // The reception's printer settings and the chart's document.
    TplSetPrinter plSetPrinter;
    TplPrev plPrev;

    // Print: position check, question, store the options, draw the chart.
    void bbtnExecuteClick() override;

    // Title of the preview window.
    static const QString PreviewCaption;

protected:
    // The reception is read once, here: whether it exists, and all of it.
    bool checkOnSet(int kanriNo) override;
    void loadInput(int kanriNo) override;
    void resetInputs(bool header) override;
    void resetTagged(QWidget *w, bool header) override;
    void beforeCancel() override;
    QWidget *focusAfterSet() const override;
    void showEvent(QShowEvent *e) override;

private:
    // Build steps of the constructor, top to bottom.
    void buildFacts(QGridLayout *grid, QWidget *area);
    void buildPaperRow(QGridLayout *grid, QWidget *area);
    void buildTextOptions(QGridLayout *grid, QWidget *area);
    void buildLayoutPage();
    void buildSizePage();
    void buildPagePicture(QGridLayout *grid, QWidget *area);
    void setTabOrders();
    // loadInput's work: the printer settings, the facts and the options.
    void loadReception(int kanriNo);

    // The page picture beside the options: the chart drawn again from the
    // reception in memory and the options as the controls hold them, at
    // every change of one of them. Not while m_pictureHeld (many controls
    // being set at once) and not in the header state.
    void redrawPagePicture();
    void clearPagePicture();
    ChartExtras extras() const;

    // The print options as the controls hold them.
    rec::PrintOptions options() const;
    void showOptions(const rec::PrintOptions &o);
    enum class Update { Stored, Gone, Failed };
    // The six-line update of the print columns. Gone: the reception is no
    // longer stored. *errorCode: SQLite's code of a failure.
    Update updateOptions(int n, const rec::PrintOptions &o, int *errorCode);
    // Draws and previews the chart; the stored alignment, fit and end text
    // win over the controls' and are shown in them afterwards.
    void drawChart(const rec::PrintOptions &o);

    // The reception as loaded when its number was set; its print options
    // follow what is stored.
    std::optional<rec::ReceptionSnapshot> m_snapshot;

    // Reception facts (read-only labels).
    QLabel *lblSinroSei = nullptr;
    QLabel *lblSinpuSei = nullptr;
    QLabel *lblEnTitle = nullptr;
    QLabel *lblPName = nullptr;
    QLabel *lblPMuki = nullptr;
    QLabel *lblPHeight = nullptr;
    QLabel *lblPWidth = nullptr;

    // Print options.
    QLineEdit *edtSikijo1 = nullptr;
    QLineEdit *edtSikijo2 = nullptr;
    QLineEdit *edtTakasago = nullptr;
    QLineEdit *edtEndStr = nullptr;
    QTabWidget *PageControl1 = nullptr;
    TPrintRadioGroup *rdgPict = nullptr;
    QLabel *lblStr1 = nullptr;
    TPrintRadioGroup *rdgLayout = nullptr;
    QCheckBox *cbSSprint = nullptr;
    QCheckBox *cbStaff = nullptr; // the staff copy: marks after the names, never stored
    QCheckBox *chkKei = nullptr;

    QSlider *trkEn = nullptr;
    QSlider *trkHina = nullptr;
    QSlider *trkSeki = nullptr;
    QSlider *trkKata = nullptr;
    QSlider *trkTblS = nullptr;
    QSlider *trkTblN = nullptr;
    QSlider *trkSiki = nullptr;
    QSlider *trkLNm = nullptr;
    QSlider *trkRNm = nullptr;
    QSlider *trkTbl = nullptr;

    // The page picture.
    TplPrev m_pictureDoc;
    PreviewPageWidget *imgPage = nullptr;
    QLabel *lblPageNote = nullptr;
    bool m_pictureHeld = false;
};
