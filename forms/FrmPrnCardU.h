#pragma once
// Place cards (席札): one card per guest of a reception on sheets of a card
// layout, with the page picture following the options, printed through the
// preview window. The user's own layout is kept per reception.
#include "chart/PlaceCards.h"
#include "forms/FrmEditBaseU.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"

#include <optional>

class PreviewPageWidget;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QSpinBox;

class TFrmPrnCard : public TFrmEditBase
{
    Q_OBJECT
public:
    explicit TFrmPrnCard(QWidget *parent = nullptr);

    static const QString PreviewCaption; // "席札印刷"

    TplSetPrinter plSetPrinter;
    TplPrev plPrev;

    void bbtnExecuteClick() override;

protected:
    bool checkOnSet(int kanriNo) override;
    void loadInput(int kanriNo) override;
    void resetInputs(bool header) override;
    QWidget *focusAfterSet() const override;

private:
    void buildInputs();
    QGroupBox *buildLayoutFields(QWidget *area);
    void buildPagePicture(QGridLayout *grid, QWidget *area);
    void connectSignals();

    // The options as the controls hold them.
    cards::CardOptions options() const;
    cards::CardLayout customFromFields() const;
    // The chosen layout's values into the fields, editable only for the user's own.
    void showLayout();
    void redrawPagePicture();
    void saveCustomLayout();

    QComboBox *cmbLayout = nullptr;
    QGroupBox *grpCustom = nullptr;
    QDoubleSpinBox *nedtPaperW = nullptr, *nedtPaperH = nullptr, *nedtCardW = nullptr, *nedtCardH = nullptr;
    QDoubleSpinBox *nedtMarginX = nullptr, *nedtMarginY = nullptr, *nedtGapX = nullptr, *nedtGapY = nullptr;
    QSpinBox *nedtColumns = nullptr, *nedtRows = nullptr;
    QCheckBox *chkFolded = nullptr;
    QCheckBox *chkTitles = nullptr, *chkTable = nullptr, *chkBack = nullptr, *chkCutMarks = nullptr;
    QCheckBox *chkUnseated = nullptr;
    PreviewPageWidget *imgPage = nullptr;
    QLabel *lblPageNote = nullptr;

    std::optional<rec::ReceptionSnapshot> m_snapshot;
    cards::CardLayout m_custom = cards::defaultCustomLayout();
    TplSetPrinter m_picturePrinter;
    TplPrev m_pictureDoc;
    bool m_filling = false; // fields being filled: no redraw per field
};
