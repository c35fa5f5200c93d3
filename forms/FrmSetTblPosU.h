#pragma once
// Table positions (テーブル位置設定): where each guest table stands within its
// tier. A tier is a row of 20 cells and a table covers two of them; the user
// drags tables along the row (or moves them with the keyboard), sees every
// tier in the overview, and " 更 新 " stores the positions of all tiers.
#include "forms/FrmEditBaseU.h"
#include "chart/TablePositionRules.h"
#include "store/Records.h"

#include <QList>
#include <QRect>
#include <QWidget>

#include <array>
#include <optional>

class QComboBox;
class QLabel;
class TFrmSetTblPos;

// One picture cell: a cell of the shown tier (img1..img20, draggable) or of
// the overview. Its state (0 empty, 1 left half, 2 right half) is kept in the
// "Tag" property as well.
class TTblCell : public QWidget
{
    Q_OBJECT
public:
    TTblCell(TFrmSetTblPos *form, bool draggable, QWidget *parent);

    int state() const { return m_state; }
    void setState(int state);
    // The table's caption, drawn across both halves (each cell paints its own).
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    TFrmSetTblPos *m_form = nullptr;
    bool m_draggable = false;
    int m_state = 0;
    QString m_caption;
    QPoint m_pressPos;
    bool m_pressed = false;
};

// The row of the shown tier's cells. It takes the keyboard focus: Left and
// Right choose a table, Ctrl (or Shift) with Left and Right moves it.
class TTblRow : public QWidget
{
    Q_OBJECT
public:
    TTblRow(TFrmSetTblPos *form, QWidget *parent);
    // Frames the chosen table's two cells while the row has the focus.
    void updateMark();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    TFrmSetTblPos *m_form = nullptr;
    QWidget *m_mark = nullptr;
};

class TFrmSetTblPos : public TFrmEditBase
{
    Q_OBJECT
public:
    static constexpr int CellCount = tblpos::CellCount;

    explicit TFrmSetTblPos(QWidget *parent = nullptr);
    ~TFrmSetTblPos() override;

    void cmbRowChange();
    // Drag over a cell: whether `source` may be dropped on `target`. A source
    // that is not one of img1..img20 is refused.
    bool img1DragOver(QObject *target, QObject *source);
    // Drop on a cell: moves the table and renumbers the tier from the left.
    void img1DragDrop(QObject *target, QObject *source);

    // Working state.
    int tierCount() const { return m_tierCount; }
    int tablesOfTier(int tier) const;
    // TBLPOS of a table slot as held in memory (0 outside the layout).
    int position(int tier, int table) const;
    // The tier shown in the cells (1..5), 0 when none.
    int shownTier() const;
    // State of overview cell (tier, n); -1 when there is no such cell.
    int overviewState(int tier, int n) const;
    int overviewCellCount() const { return int(m_overview.size()); }

    // What a table shows on it: its name, or its tier and column unnamed.
    QString tableCaption(int tier, int table) const;
    // Keyboard choice: the left cell of the chosen table, 0 when none.
    int chosenTable() const { return m_chosen; }
    // Where the chosen table's two cells are in the row; empty when none.
    QRect chosenRect() const;
    // Chooses the next table in `direction` (-1, +1), or moves the chosen
    // one there under the drag rules.
    void chooseTable(int direction);
    void moveChosenTable(int direction);
    // Chooses the table on a cell (a mouse press) and gives the row the focus.
    void chooseAt(QObject *cell);

protected:
    bool checkOnSet(int kanriNo) override;
    void loadInput(int kanriNo) override;
    void resetInputs(bool header) override;
    QWidget *focusAfterSet() const override;
    void bbtnExecuteClick() override;
    QStringList inputState() const override;

public:
    // Also true when the positions on show were never stored whole (a new
    // layout shows its default places): the chart cannot print without them.
    bool hasUnsavedChange() const override;

private:
    // Build steps of the constructor.
    void createTierChoice();
    void createTierRow();
    void createOverviewFrame();
    void layOut();

    // Cell n (1..20) of the shown tier: img1..img20.
    TTblCell *img(int n) const;
    int cellNumber(const QObject *o) const;
    void showTier(int tier);
    void showCells();
    void createOverview();
    void destroyOverview();
    void clearOverviewTier(int tier);
    void drawOverview();
    void createHeadTable();
    QList<rec::TablePosition> allPositions() const;

    QWidget *pnlSeki = nullptr;
    QComboBox *cmbRow = nullptr;
    TTblRow *pnlTier = nullptr; // holds img1..img20
    QLabel *lblKeys = nullptr;
    QWidget *pnlImg = nullptr; // the overview
    std::array<TTblCell *, CellCount> m_img{};
    tblpos::Cells m_cells{};
    QList<TTblCell *> m_overview; // tier by tier, 20 cells each
    std::optional<rec::Reception> m_reception;
    int m_tierCount = 0;
    std::array<int, rec::MaxTiers> m_tables{};
    std::array<std::array<int, rec::MaxTables>, rec::MaxTiers> m_pos{};
    std::array<std::array<QString, rec::MaxTables>, rec::MaxTiers> m_names{};
    int m_chosen = 0;
    bool m_storedWhole = false; // the positions on show are the stored ones
};
