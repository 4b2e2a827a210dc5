/*
 * Fills a read-only text box from column 1 of the main form's message table whenever FrameShown
 * runs. The text is a snapshot: messages added later appear only at the next showing.
 */
#include "logframe.h"

#include "controls.h"
#include "main.h"

#include <QPlainTextEdit>
#include <QTableWidget>

TFR_log* FR_log = nullptr;
TFR_log_butt* FR_log_butt = nullptr;

TFR_log::TFR_log() : TFrameBase("TFR_log", "FR_log") {
    resize(676, 647);
    m_log = Memo(this, "m_log", QRect(0, 0, 676, 647));
    SetShowsData(m_log);
    m_log->setReadOnly(true);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void TFR_log::FrameShown() {
    QStringList lines;
    const QTableWidget* grid = F_Main->dg_msg;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QTableWidgetItem* item = grid->item(r, 1);
        // item() returns null for a cell never set; its row still gives an empty line.
        lines << (item ? item->text() : QString());
    }
    m_log->setPlainText(lines.join(QLatin1Char('\n')));
}

TFR_log_butt::TFR_log_butt() : TButtonFrameBase("TFR_log_butt", "FR_log_butt") {
    gb_logmuv = CreateGroup("gb_logmuv", QStringLiteral("[ Log muveletek ]"));
}
