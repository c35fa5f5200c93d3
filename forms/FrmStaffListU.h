#pragma once
// The staff list: per table the guests, gift patterns, meals, allergies,
// children and chairs, the totals and the travel money of one reception,
// shown as a table, printed through the preview window or saved as CSV.
#include "forms/FrmEditBaseU.h"

#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "store/Snapshot.h"
#include "store/StaffCounts.h"

#include <optional>

class QPushButton;
class QTableWidget;

class TFrmStaffList : public TFrmEditBase
{
    Q_OBJECT
public:
    explicit TFrmStaffList(QWidget *parent = nullptr);

    // The list is laid out on the default printer, as the attendee list is.
    TplSetPrinter plSetPrinter1;
    TplPrev plPrev1;

    void bbtnExecuteClick() override;
    // CSV保存: the table as a CSV file; the path written, empty when none.
    QString bbtnCsvClick();

protected:
    bool checkOnSet(int kanriNo) override;
    void loadInput(int kanriNo) override;
    void resetInputs(bool header) override;
    QWidget *focusAfterSet() const override;

private:
    void buildInputs();
    void fillCounts(const staff::Report &r);
    void fillCarfare(const staff::Report &r);

    QTableWidget *grdStaff = nullptr;
    QTableWidget *grdCarfare = nullptr;
    QPushButton *bbtnCsv = nullptr;
    // The reception as read when it was set; everything shown, printed and
    // saved comes from it.
    std::optional<rec::ReceptionSnapshot> m_snapshot;
};
