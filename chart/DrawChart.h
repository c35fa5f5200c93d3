#pragma once
// The seating-chart run: one reception held in memory becomes one page of the
// preview document. Widget-free, so the print form, kivora-tool and the tests
// share it; it never reads the database, so unsaved seating draws the same.
//
// Who does what:
//   the caller  loads the reception from the store (or builds one in memory)
//               and the printer settings (loadChartPrinter), once per print.
//   DrawChart   builds the page in `doc` from them and reports the outcome;
//               it shows no message box and opens no window.
//   PrintChart  the print form's entry: DrawChart, then the message boxes
//               through prompter() and, on success, the preview window.
#include "chart/ChartPlacement.h"
#include "store/Snapshot.h"

#include <QString>
#include <QStringList>

class TplPrev;
class TplSetPrinter;

inline const QString defaultTakasago() { return QStringLiteral("高　　砂"); }

// What the print form adds to a reception's stored print options; nothing of
// it is stored.
struct ChartExtras
{
    QString takasago = defaultTakasago(); // edtTakasago: the head-table caption
    bool ssPrint = false;                 // cbSSprint: no "新郎"/"新婦" above the couple
    bool staff = false;                   // cbStaff: the staff copy, marks after the names and their legend
};

// Ranges of the print form's track bars; stored values outside are clamped.
namespace chartrange {
struct Range
{
    int min;
    int max;
};
inline constexpr Range Size{-10, 10};       // ENSZ, HINASZ, SEKISZ, KATASZ
inline constexpr Range TableSize{2, 20};    // TBLSZ
inline constexpr Range FontAdjust{-24, 24}; // TBLFSZ, SIKISZ
inline constexpr Range Offset{-50, 50};     // LPOS, RPOS, ALLTPOS
} // namespace chartrange

// A reception's stored print options as the print form shows them: venue
// lines and end text without trailing blanks, the alignment and fit as radio
// items (0 or 1), the honorific flag as 0 or 1, the sizes clamped to their
// track bars. The run itself reads stored values the same way, except that it
// draws the texts as they are.
rec::PrintOptions shownPrintOptions(const rec::PrintOptions &stored);

enum class ChartStatus {
    Done,    // the document is finished (EndDoc ran); show the preview
    Stopped, // the run refused to start (tier count outside 1..5, a printer
             // without device values, a paper too small for the chart's
             // frame): warn with `message`; nothing was drawn
    Failed   // a picture could not be drawn; EndDoc still ran. Show `message`
             // in the error box, no preview
};

struct ChartResult
{
    ChartResult() = default;
    ChartResult(ChartStatus s, const QString &m) : status(s), message(m) {}

    ChartStatus status = ChartStatus::Failed;
    QString message; // Japanese text for the box; empty when Done
    bool ok() const { return status == ChartStatus::Done; }
    // Done: the guests the page could not place, and the heights its
    // people's texts came out at.
    QList<chart::MisplacedGuest> misplaced;
    chart::DrawnHeights heights;
    QString dateNote; // the date is to be printed but cannot be (chart::dateNotPrintedText)
    // What the page leaves out, for the user (chart::notPrintedText and the
    // date); empty when every guest is placed, every name readable and the
    // date printed as asked.
    QString notPrinted(int maxNames = -1) const;
};

// The file name the preview proposes for a reception's chart:
// "<management name>_席次表.pdf", the name made fit for a file name;
// "席次表.pdf" when nothing of the name is left.
QString chartPdfName(const QString &kanriNm);

// What the print form says when the reception it shows has gone.
namespace chartmsg {
inline const QString noReception() { return QStringLiteral("データ不整合が発生しました。\r\n処理を終了します。"); }
} // namespace chartmsg

// Loads the printer settings file of reception n (in `dataFolder`, ending in a
// separator; empty: DataFolder()) into `printer`. A missing file leaves the
// printer as it is; so does one that is there but cannot be used, and the
// text returned says so (empty when nothing needs saying).
QString loadChartPrinter(TplSetPrinter &printer, int kanriNo, const QString &dataFolder = QString());

// The page frame from the loaded printer settings, the page, EndDoc. The print
// options are the reception's (s.reception.print), read as shownPrintOptions
// reads them but with the texts as they are; a form puts in what it holds.
// Never throws.
ChartResult DrawChart(const rec::ReceptionSnapshot &s, const ChartExtras &x, TplPrev &doc, TplSetPrinter &printer);

// DrawChart plus its messages and the preview window, all through
// prompter(): Stopped as a warning, Failed as an error. When the page leaves
// guests out (or their names are too small to read), the question lists them
// first; No closes the document without a preview. The preview proposes the
// file name from the reception's management name.
ChartResult PrintChart(const rec::ReceptionSnapshot &s, const ChartExtras &x, TplPrev &doc, TplSetPrinter &printer);

namespace chart {
struct SeatMap;
}
// DrawChart that also tells where it put each table, side and guest (for
// the seating editor); the recording is the same as without it.
ChartResult DrawChart(const rec::ReceptionSnapshot &s, const ChartExtras &x, TplPrev &doc, TplSetPrinter &printer,
                      chart::SeatMap *map);
