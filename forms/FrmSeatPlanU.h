#pragma once
// The seating editor (座席配置): the chart of one reception as it will print,
// on which guests are dragged onto table sides, reordered and unseated,
// tables dragged along their tier and named, a seating proposed by custom
// (自動割付), every change undone and redone, and the whole stored by " 更 新 "
// in one transaction. The working state is seatplan::Model; the page, the
// list of guests without a seat and the check panel are its views.
#include "chart/DrawChart.h"
#include "chart/SeatMap.h"
#include "forms/FrmEditBaseU.h"
#include "forms/SeatPlanModel.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"

#include <QTableWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class TSeatPlanPage;

// The guests without a seat: dragged onto the page, and the place where
// guests dragged from the page are unseated.
class TGuestList : public QTableWidget
{
    Q_OBJECT
public:
    enum Column { ColName, ColSide, ColKankei, ColParty, ColumnCount };
    explicit TGuestList(QWidget *parent = nullptr);
    // Attendee numbers of the selected rows, top to bottom.
    QList<int> selectedGuests() const;
    int guestAt(int row) const;

signals:
    void unseatRequested(const QList<int> &kjnNos);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    bool accepts(QDropEvent *e);
};

class TFrmSeatPlan : public TFrmEditBase
{
    Q_OBJECT
public:
    explicit TFrmSeatPlan(QWidget *parent = nullptr);
    ~TFrmSeatPlan() override;

    // The reception's printer settings, which the page is drawn with.
    TplSetPrinter plSetPrinter;

    // What the page and the lists ask for; each is one step of the history.
    void moveGuests(const QList<int> &kjnNos, const seatplan::SideRef &to, int index);
    void unseatGuests(const QList<int> &kjnNos);
    void moveTable(int row, int col, int pos);
    // The inline name box over table (row, col); its text is taken on
    // Enter or when it loses the focus, Esc drops it.
    void editTableName(int row, int col);
    void bbtnUndoClick();
    void bbtnRedoClick();
    // Proposes a seating in the scope chosen beside the button.
    void bbtnAutoClick();
    // Enter on the list: its selected guests to the end of the side chosen on the page.
    void seatSelectedAtSide();
    // A finding chosen: its guests selected on the page and in the list.
    void lstCheckClick(int row);
    // Seats per table side and the families' halves swapped: steps of the
    // history too, stored by the update.
    void setSeatMax(int seats);
    void setSidesSwapped(bool swapped);
    // Zoom: 0 whole page, else percent of the paper's real size.
    void setZoomPercent(int percent);

    const seatplan::Model &model() const { return m_model; }
    const chart::SeatMap &seatMap() const { return m_map; }
    const TplPrev &pageDocument() const { return m_doc; }

protected:
    bool checkOnSet(int kanriNo) override;
    void loadInput(int kanriNo) override;
    void resetInputs(bool header) override;
    bool hasUnsavedChange() const override;
    QWidget *focusAfterSet() const override;
    void bbtnExecuteClick() override;
    void enterPressed(QWidget *focus) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // Build steps of the constructor.
    void buildToolRow(QWidget *area);
    void buildPage();
    void buildSidePanel();
    void layOut();
    void connectSignals();

    // After every change of the model: page, list, findings, buttons.
    void changed();
    void redraw();
    void fillGuestList();
    void fillCheck();
    void updateButtons();
    void showSeatingOptions();
    void applyZoom();
    void takeTableName();
    void dropTableName();
    int fitScalePercent() const;

    QWidget *pnlTools = nullptr;
    QComboBox *cmbZoom = nullptr;
    QLabel *lblZoom = nullptr;
    QPushButton *bbtnUndo = nullptr;
    QPushButton *bbtnRedo = nullptr;
    QPushButton *bbtnAuto = nullptr;
    QComboBox *cmbAutoScope = nullptr;
    QSpinBox *spnSeatMax = nullptr;
    QCheckBox *cbMuko = nullptr;
    QSplitter *Splitter1 = nullptr;
    QScrollArea *scbPage = nullptr;
    TSeatPlanPage *imgPage = nullptr;
    QLabel *lblPageNote = nullptr;
    QLineEdit *edtTblNm = nullptr;
    QWidget *pnlGuests = nullptr;
    QComboBox *cmbSide = nullptr;
    QComboBox *cmbKankei = nullptr;
    TGuestList *lstvMenber = nullptr;
    QListWidget *lstCheck = nullptr;

    seatplan::Model m_model;
    chart::SeatMap m_map;
    TplPrev m_doc;
    std::optional<rec::ReceptionSnapshot> m_loaded; // read by checkOnSet
    int m_zoomPercent = 0;                          // 0: whole page
    double m_scale = 0;                             // when zoomed by the wheel
    int m_nameRow = 0;                              // table whose name is being typed
    int m_nameCol = 0;
};
