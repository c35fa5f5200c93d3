#pragma once
// Guest attributes: one row per attendee of a reception (number, name and
// title lines shown, the attributes editable in place), a value set on
// every selected row at once, sorting by any column, a filter, counts, and
// side and relation guessed from the title lines.
#include "forms/FrmEditBaseU.h"

#include "store/GuestRules.h"
#include "store/Records.h"

#include <QMap>

#include <iterator>

class QComboBox;
class QLabel;
class QTableWidget;

class TFrmSetAttr : public TFrmEditBase
{
    Q_OBJECT
public:
    explicit TFrmSetAttr(QWidget *parent = nullptr);

    // The grid's first attribute column; before it the shown columns.
    static constexpr int FirstAttrColumn = 4;
    // After the attributes: the stored honorific and the one suggested.
    static constexpr int HonorColumn = FirstAttrColumn + int(std::size(attr::AllFields));
    static constexpr int SuggestColumn = HonorColumn + 1;

    // Sets the field chosen in cmbField to cmbValue's text on every selected
    // row; false (and a warning) when the value is not one the field takes.
    bool applyToSelection();
    // 肩書きから推定: fills side and relation where they are not set.
    void guessFromTitles();
    // 敬称の提案: on the selected rows whose honorific is not one suggested,
    // sets the suggestion (children: cmbChildHonor's) once the planner agrees.
    bool applyHonorifics();
    // Shows only the rows holding the filter text in any column.
    void applyFilter(const QString &text);
    // The counts below the grid, from the rows as they are now.
    QString countsText() const;

    void bbtnExecuteClick() override;

protected:
    void loadInput(int kanriNo) override;
    void resetInputs(bool header) override;
    QWidget *focusAfterSet() const override;
    QStringList inputState() const override;

private:
    void buildInput();
    void fillRow(int row, const rec::Attendee &a, const rec::GuestAttributes &g);
    // The attributes of a grid row as typed; false with *why when a cell is
    // not understood.
    bool rowAttributes(int row, rec::GuestAttributes *g, QString *why) const;
    void refreshDerived(); // suggestions and counts, from the rows as they are now
    QStringList rowSuggestions(int row) const;
    void refreshSuggestions();
    QList<QPair<int, QString>> changedHonorifics() const;

    QTableWidget *grdAttr = nullptr;
    QComboBox *cmbField = nullptr;
    QComboBox *cmbValue = nullptr;
    QComboBox *cmbChildHonor = nullptr;
    QLineEdit *edtFilter = nullptr;
    QLabel *lblCounts = nullptr;
    QMap<int, QString> m_storedKeisho;
    bool m_filling = false;
};
