#pragma once
// Table assignment (出席者テーブル割付): the attendees of one reception are
// moved between the unassigned list and the two sides of one table slot, by
// dragging or from the keyboard, and written back whole on " 更 新 ". The
// seat list (seat::Board) is the working state; the lists are its views.
#include "forms/FrmEditBaseU.h"
#include "forms/SeatRules.h"

#include <QTreeWidget>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QSplitter;

// A report-style list whose selected rows are dragged onto the other lists.
// What a drag over it and a drop on it do is the form's decision.
class TSeatList : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TSeatList(QWidget *parent = nullptr);

    // The drag payload: the rows travel by selection, not by data.
    static const QString MimeType;

    std::function<bool(TSeatList *target, QObject *source)> onDragOver;
    std::function<void(TSeatList *target, QObject *source)> onDragDrop;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    bool accepts(QDropEvent *e);
};

class TFrmSetTblMan : public TFrmEditBase
{
    Q_OBJECT
public:
    explicit TFrmSetTblMan(QWidget *parent = nullptr);
    ~TFrmSetTblMan() override;

    // Columns of the three lists; Number (hidden) ties a row to its record.
    enum Column { ColName, ColKata1, ColKata2, ColNumber, ColumnCount };

    // Tier or table chosen (either combo).
    void cmbRowChange(QComboBox *sender);
    // The name box's text becomes the name of the slot on show.
    void edtTblNmExit();
    // A drop is taken from either other list, never from the list itself.
    bool lstvMenberDragOver(QTreeWidget *target, QObject *source) const;
    // The selected rows of `source` go to the end of `target`; both renumbered.
    void lstvMenberDragDrop(QTreeWidget *target, QObject *source);
    // Up / down within a side; `sender` is bbtnLUp / bbtnRUp or bbtnLDown / bbtnRDown.
    void bbtnLUpClick(QObject *sender);
    void bbtnLDownClick(QObject *sender);
    void lstvMenberResize(QTreeWidget *list);

    // Keyboard move of the selected rows (the current row when none is
    // selected), exactly as a drop of them.
    void moveSelected(TSeatList *source, TSeatList *target);
    // The context-menu and shortcut actions of a list, by target or move:
    // "actToLeft", "actToRight", "actToMenber", "actUp", "actDown".
    QAction *listAction(QTreeWidget *list, const QString &name) const;

    const seat::Board &board() const { return m_board; }
    const seat::NameGrid &tableNames() const { return m_names; }
    const seat::Layout &layout() const { return m_layout; }

protected:
    bool checkOnSet(int kanriNo) override;
    void loadInput(int kanriNo) override;
    void resetInputs(bool header) override;
    bool inputStateForClose() const override;
    QStringList inputState() const override;
    QWidget *focusAfterSet() const override;
    void bbtnExecuteClick() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Build steps of the constructor.
    void createTablePanel();
    QLayout *createSlotControls();
    void createMenberPanel();
    void layOut();
    void connectHandlers();
    void setTabOrders();

    TSeatList *makeList(const QString &name, const QString &hint, QWidget *parent);
    void addMoveActions(TSeatList *list);
    TSeatList *listOf(seat::ListId id) const;
    bool isList(const QObject *o) const;
    // Which list by its name, as the handlers tell them apart.
    seat::ListId idOf(const QObject *list) const;
    // Rows of the slot on show (step D) from the board.
    void showSlot(int row, int col);
    void fillList(TSeatList *list, const QList<int> &kjnNos);
    QTreeWidgetItem *makeItem(const rec::Attendee &a) const;
    QString slotName() const;
    // The table combo's texts again, after a name or a seating changed.
    void refreshTableItems();
    void moveInSide(QObject *sender, int delta);
    static QList<int> selectedPositions(const QTreeWidget *list);
    static void selectCurrentIfNone(QTreeWidget *list);

    QSplitter *Splitter1 = nullptr;
    QWidget *pnlInput = nullptr;  // table panel: slot, name and both sides
    QWidget *pnlInput2 = nullptr; // unassigned attendees
    QComboBox *cmbRow = nullptr;
    QComboBox *cmbCol = nullptr;
    QLineEdit *edtTblNm = nullptr;
    TSeatList *lstvLeft = nullptr;
    TSeatList *lstvRight = nullptr;
    TSeatList *lstvMenber = nullptr;
    QLabel *lblLeft = nullptr;
    QLabel *lblRight = nullptr;
    QPushButton *bbtnLUp = nullptr;
    QPushButton *bbtnLDown = nullptr;
    QPushButton *bbtnRUp = nullptr;
    QPushButton *bbtnRDown = nullptr;

    seat::Layout m_layout;
    seat::NameGrid m_names;
    seat::Board m_board;
    bool m_filling = false; // combos being filled by the program
};
