#pragma once
// The frame shared by the editing forms: the management-number header, the
// input area below it, and the cancel / action / close row. A form states only
// what differs through EditFormSettings and the virtual hooks.
#include "forms/FrmOBaseU.h"
#include "store/Snapshot.h"

#include <QColor>

#include <optional>

class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;
class TNumberEdit;

struct EditFormSettings
{
    // Registration form: the name is an editable 60-byte box, kept on a
    // lookup miss, and the number stays when returning to the header.
    bool editableName = false;
    // A caption before the name in the header row; empty: none.
    QString nameCaption;
    QString nameHint; // empty: the name has no hint
    QString cancelCaption = QStringLiteral(" ｷｬﾝｾﾙ ");
    QString executeCaption = QStringLiteral(" 更 新 ");
    QString executeHint;
    QString closeButtonName = QStringLiteral("bbtnEnd");
    QString setHint; // empty: the set button has no hint
    QString inputAreaName = QStringLiteral("pnlInput");
    // Close question in the input state. The default one (UnsavedText) is
    // asked only when the inputs hold a change not saved; another text is the
    // form's own reminder, asked whenever the form is in the input state;
    // empty = always "終了しますか？", in both states. Otherwise the header
    // state holds nothing to lose and closes without a question.
    static inline const QString UnsavedText = QStringLiteral("現在更新中のデータは保存されません。\r\n終了しますか？");
    QString inputCloseText = UnsavedText;
    bool resetByTag = true; // walk the Tag 1 controls on a state change
    // An editing form holds the reception it loaded (store/Lease.h) and
    // saves only what it loaded; a print form reads and prints only.
    bool holdsLease = true;
};

class TFrmEditBase : public TFrmOBase
{
    Q_OBJECT
public:
    static const QColor Silver;
    static const QColor White;

    explicit TFrmEditBase(const EditFormSettings &settings, QWidget *parent = nullptr);
    ~TFrmEditBase() override;

    // The input area the form fills with its own controls.
    QWidget *inputArea() const { return m_input; }
    const EditFormSettings &settings() const { return m_settings; }

    // Header state (true) or input state (false), loading the reception.
    void SetHeaderState(bool header);
    bool isHeaderState() const { return m_headerState; }

    void nedtKanriNoExit();
    void spbKanriSrcClick();
    void bbtnSetClick();
    void bbtnCancelClick();

    int kanriNo() const;
    QString kanriName() const;

    // See EditFormSettings::inputCloseText; empty = no question.
    QString closeQuestion() const override;
    // True when the inputs differ from what was loaded or last saved.
    virtual bool hasUnsavedChange() const;

    // Colours an input's editing background.
    static void setInputColor(QWidget *w, const QColor &c);
    static QColor inputColor(const QWidget *w);

protected:
    // The frame's own controls, for the forms built on it; tests find them
    // by these names.
    TNumberEdit *nedtKanriNo = nullptr;
    QLineEdit *edtKanriNm = nullptr; // registration only
    QPushButton *bbtnSet = nullptr;
    QPushButton *bbtnCancel = nullptr;
    QPushButton *bbtnExecute = nullptr;
    QPushButton *bbtnClose = nullptr; // named bbtnEnd or bbtnClose per form

    // Adds a form's own control at the end of the header row, after " 設 定 ".
    void addHeaderWidget(QWidget *w);
    // Adds a form's own button to the bottom row, just before the action
    // button (" 更 新 " / " 印 刷 "). The button is the caller's to configure.
    void addBottomButton(QPushButton *button);

    // Checks before entering the input state. The default is the existence
    // check; false stops the set (the hook has shown its message).
    virtual bool checkOnSet(int kanriNo);
    // Loads reception n into the input area (input state).
    virtual void loadInput(int kanriNo) { Q_UNUSED(kanriNo); }
    // Empties and colours the form's resettable inputs.
    virtual void resetInputs(bool header);
    // One Tag 1 control: colour and empty it.
    virtual void resetTagged(QWidget *w, bool header);
    // True in the input state, for the close question.
    virtual bool inputStateForClose() const;
    virtual QWidget *focusAfterSearch() const;
    // Where the focus goes after a successful set; null leaves it alone.
    virtual QWidget *focusAfterSet() const { return nullptr; }
    // Runs after a confirmed cancel, before the header state.
    virtual void beforeCancel() {}
    // The form's action (" 更 新 " / " 印 刷 ").
    virtual void bbtnExecuteClick() {}

    void showEvent(QShowEvent *e) override;

    // Warning box, then the focus goes to the number box.
    void refuse(const QString &text);

    // For a form drawn from the whole reception: checkOnSet reads reception n
    // into `held` (emptied first, so a read that throws leaves nothing of the
    // reception before) and refuses a number not registered; loadInput keeps
    // what checkOnSet read, or reads again when that was another reception.
    bool readReceptionOnSet(int n, std::optional<rec::ReceptionSnapshot> &held);
    static void keepOrReadReception(int n, std::optional<rec::ReceptionSnapshot> &held);

    // What the inputs hold, compared with the state after loading to tell a
    // change not saved. The default reads every data control of the input
    // area; forms whose working state is not all in controls override it.
    virtual QStringList inputState() const;
    // The inputs as they are now count as saved (a form that stays in the
    // input state after writing).
    void markSaved();

private:
    void buildHeader();
    QWidget *buildName();
    void buildBottomRow();
    void layOut();
    // Buttons, header panel and input area for a state.
    void showState(bool header);
    // The number proposed in the header state, with its name.
    void proposeNumber();
    // After a load: the revision the saves check, and the lease. Another
    // program's live lease is said and the save refused.
    void holdReception(int kanriNo);
    void takeLease(int kanriNo);
    void renewLease();
    // Back in the header state or closed: lets go of both.
    void letGoReception();

    EditFormSettings m_settings;
    class QTimer *m_leaseTimer = nullptr;
    int m_leased = 0;     // the reception whose lease this form holds
    int m_remembered = 0; // the reception whose revision its saves check
    QString m_heldBy;     // another program edits it: why saving is refused
    QFrame *pnlKanri = nullptr;
    QToolButton *spbKanriSrc = nullptr;
    QLabel *lblKanriNm = nullptr; // all forms but registration
    QWidget *m_input = nullptr;
    class QHBoxLayout *m_header = nullptr;
    class QHBoxLayout *m_bottom = nullptr;
    bool m_headerState = true;
    bool m_shownOnce = false;
    QStringList m_savedState; // inputState() after loading or saving
    QString m_proposedName;   // registration: the name shown with a proposal
};
