// Which working form each main-menu button opens. Buttons whose form is not
// registered here stay disabled.
#include "app/FrmMenuU.h"
#include "forms/FrmDefaultU.h"
#include "forms/FrmInpMenberU.h"
#include "forms/FrmMntRoomU.h"
#include "forms/FrmPrintU.h"
#include "forms/FrmPrnCardU.h"
#include "forms/FrmPrnMenberU.h"
#include "forms/FrmSeatPlanU.h"
#include "forms/FrmSetAttrU.h"
#include "forms/FrmSetHinadanU.h"
#include "forms/FrmSetMenberU.h"
#include "forms/FrmSetTblManU.h"
#include "forms/FrmSetTblPosU.h"
#include "forms/FrmStaffListU.h"

// Maps button numbers 1..13 to capture-less lambdas, each creating a new dialog parented to the
// owner on every call. The case order must follow kButtons in FrmMenuU.cpp, because button i + 1
// shows caption kButtons[i].
FormFactory menuFormFactory(int button)
{
    switch (button) {
    case 1: // 初期登録
        return [](QWidget *owner) -> QDialog * {
            return new TFrmMntRoom(owner);
        };
    case 2: // 出席者入力
        return [](QWidget *owner) -> QDialog * {
            return new TFrmSetMenber(owner);
        };
    case 3: // テーブル割付
        return [](QWidget *owner) -> QDialog * {
            return new TFrmSetTblMan(owner);
        };
    case 4: // テーブル位置設定
        return [](QWidget *owner) -> QDialog * {
            return new TFrmSetTblPos(owner);
        };
    case 5: // 雛壇設定
        return [](QWidget *owner) -> QDialog * {
            return new TFrmSetHinadan(owner);
        };
    case 6: // 席次表印刷
        return [](QWidget *owner) -> QDialog * {
            return new TFrmPrint(owner);
        };
    case 7: // 出席者CSV取込
        return [](QWidget *owner) -> QDialog * {
            return new TFrmInpMenber(owner);
        };
    case 8: // 出席者一覧リスト
        return [](QWidget *owner) -> QDialog * {
            return new TFrmPrnMenber(owner);
        };
    case 9: // 初期値設定処理
        return [](QWidget *owner) -> QDialog * {
            return new TFrmDefault(owner);
        };
    case 10: // 出席者属性
        return [](QWidget *owner) -> QDialog * {
            return new TFrmSetAttr(owner);
        };
    case 11: // 座席配置
        return [](QWidget *owner) -> QDialog * {
            return new TFrmSeatPlan(owner);
        };
    case 12: // 席札印刷
        return [](QWidget *owner) -> QDialog * {
            return new TFrmPrnCard(owner);
        };
    case 13: // スタッフ用一覧
        return [](QWidget *owner) -> QDialog * {
            return new TFrmStaffList(owner);
        };
    // An empty function for any other number (0, 14, negative). It disables that menu button,
    // makes openForm return early, and makes the screenshot loop skip the number.
    default:
        return {};
    }
}
