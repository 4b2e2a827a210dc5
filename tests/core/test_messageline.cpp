// The message line of the main form, its log screen, the yes/no question and the message box.

#include "dialogs.h"
#include "forms.h"
#include "logframe.h"
#include "login.h"
#include "main.h"
#include "mainformenv.h"
#include "msgbox.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

using kvtest::processEvents;

namespace {

using Rows = QList<std::pair<int, QString>>;

class MessageLineTest : public kvtest::MainFormTest {
protected:
    QString text(const char* key) const { return F_Main->GetLngText(QString::fromLatin1(key)); }
    QStringList logLines() const {
        QStringList lines = env->readLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        return lines;
    }
};

TEST_F(MessageLineTest, TheSameTextIsShownAtMostThreeTimesInARow) {
    for (int i = 0; i < 5; ++i)
        F_Main->AddMessage(QStringLiteral("KVstart"), 1, true);
    EXPECT_EQ(env->messages(), Rows(3, {1, text("KVstart")}));
    EXPECT_EQ(logLines().size(), 3);
    EXPECT_TRUE(logLines().first().endsWith(QStringLiteral(" ; Info;") + text("KVstart")));

    env->resetMessageLine();
    for (const char* t : {"A", "A", "B", "A"})
        F_Main->AddMessage(QString::fromLatin1(t), 0, false);
    EXPECT_EQ(env->messages().size(), 4);

    // The suffix does not make a text another one.
    env->resetMessageLine();
    F_Main->AddMessage(QStringLiteral("X"), 0, false, QStringLiteral(" 1"));
    F_Main->AddMessage(QStringLiteral("X"), 0, false, QStringLiteral(" 2"));
    F_Main->AddMessage(QStringLiteral("X"), 0, false, QStringLiteral(" 3"));
    F_Main->AddMessage(QStringLiteral("X"), 0, false, QStringLiteral(" 4"));
    EXPECT_EQ(env->messages(), (Rows{{0, "X 1"}, {0, "X 2"}, {0, "X 3"}}));

    // A database message empties the last error, unless it is suppressed as a repetition.
    env->resetMessageLine();
    for (int i = 0; i < 3; ++i) {
        F_Main->LastError = QStringLiteral("stale");
        F_Main->AddMessage(QStringLiteral("Lost connection"), 3, false);
        EXPECT_TRUE(F_Main->LastError.isEmpty());
    }
    F_Main->LastError = QStringLiteral("kept");
    F_Main->AddMessage(QStringLiteral("Lost connection"), 3, false);
    EXPECT_EQ(F_Main->LastError, QStringLiteral("kept"));
    EXPECT_TRUE(logLines().last().endsWith(QStringLiteral(" ; DB;Lost connection")));
}

TEST_F(MessageLineTest, TypesKeysAndTheLog) {
    F_Main->AddMessage(QStringLiteral("a question"), 2, false);
    F_Main->AddMessage(QStringLiteral("strange"), 7, false);
    F_Main->AddMessage(QStringLiteral("no_such_key"), 0, true, QStringLiteral(" (12)"));
    F_Main->AddMessage(QStringLiteral("KVLOGIN"), 1, true); // keys are found whatever their case
    // A key without a text shows itself rather than nothing.
    EXPECT_EQ(env->messages(),
              (Rows{{2, "a question"}, {7, "strange"}, {0, "no_such_key (12)"}, {1, text("KVLogin")}}));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 3); // a type outside 0..3 is shown but not logged
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" ; Question;a question")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" ; Error;no_such_key (12)")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" ; Info;") + text("KVLogin")));
    // The writer of a line is the login.
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" ; ") + F_Main->LoginName + QStringLiteral(" ; ")));
    // Each row has the time of day; the grid shows the row before the newest at its top.
    EXPECT_FALSE(F_Main->dg_msg->item(0, 2)->text().isEmpty());
    EXPECT_EQ(F_Main->dg_msg->verticalScrollBar()->value(), 2);
}

TEST_F(MessageLineTest, AfterAHundredAndOneRowsTheLineStartsAgainAtTheTop) {
    for (int i = 0; i < 101; ++i)
        F_Main->AddMessage(QStringLiteral("m%1").arg(i), 1, false);
    EXPECT_EQ(F_Main->dg_msg->rowCount(), 101);
    EXPECT_EQ(F_Main->dg_msg->item(100, 1)->text(), QStringLiteral("m100"));
    F_Main->AddMessage(QStringLiteral("after"), 1, false);
    EXPECT_EQ(F_Main->dg_msg->rowCount(), 1);
    EXPECT_EQ(env->messages(), (Rows{{1, "after"}}));
    F_Main->AddMessage(QStringLiteral("next"), 0, false);
    EXPECT_EQ(env->messages(), (Rows{{1, "after"}, {0, "next"}}));

    // The log screen lists the rows written since the wrap, in grid order, once when shown.
    F_Main->ShowFrames(FR_log, FR_log_butt);
    processEvents();
    EXPECT_EQ(FR_log->m_log->toPlainText(), QStringLiteral("after\nnext"));
    F_Main->AddMessage(QStringLiteral("later"), 1, false);
    EXPECT_EQ(FR_log->m_log->toPlainText(), QStringLiteral("after\nnext"));
    F_Main->ShowFrames(FR_login, FR_loginbutt);
    processEvents();
}

TEST_F(MessageLineTest, DoubleClickOpensTheLogScreenWithOneEmptyLineBeforeAnyMessage) {
    F_Main->dg_msgDblClick();
    processEvents();
    EXPECT_EQ(F_Main->ContentFrame, FR_log);
    EXPECT_EQ(F_Main->ButtonFrame, FR_log_butt);
    EXPECT_EQ(FR_log->m_log->toPlainText(), QString());
    EXPECT_EQ(FR_log->m_log->document()->blockCount(), 1);
    F_Main->ShowFrames(FR_login, FR_loginbutt);
    processEvents();
}

TEST_F(MessageLineTest, AskYesNoShowsTheQuestionOnTheLineAndAsks) {
    QList<Dialogs::Request> asked;
    Dialogs::ScopedHandler answer([&](const Dialogs::Request& r) {
        asked.append(r);
        return true;
    });
    EXPECT_TRUE(F_Main->AskYesNo(QStringLiteral("ojnem")));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, Dialogs::Kind::Question);
    EXPECT_EQ(asked[0].caption, text("kerdes"));
    EXPECT_EQ(asked[0].text, text("ojnem"));
    EXPECT_EQ(env->messages(), (Rows{{2, text("ojnem")}}));
    Dialogs::ScopedHandler no([](const Dialogs::Request&) { return false; });
    EXPECT_FALSE(F_Main->AskYesNo(QStringLiteral("ojnem")));
}

// ---- The message box ----------------------------------------------------------------------------------

TEST_F(MessageLineTest, MessagesAddedWhileTheBoxIsOpenAreShownInTheSameSessionOneOkEach) {
    QStringList shown;
    int requests = 0;
    Dialogs::ScopedHandler operatorAtTheBox([&](const Dialogs::Request& r) {
        ++requests;
        EXPECT_EQ(r.dialog, f_msg);
        EXPECT_TRUE(f_msg->isVisible());
        // A timer of another screen adds two more while the first is on screen: both wait.
        f_msg->AddMessage(QStringLiteral("second"), QStringLiteral("b"), false, 12, 300);
        f_msg->AddMessage(QStringLiteral("third"), QStringLiteral("c"), false, 12, 300);
        EXPECT_EQ(f_msg->Queue().size(), 2);
        for (int presses = 0; f_msg->isVisible() && presses < 10; ++presses) {
            shown << f_msg->windowTitle() + QLatin1Char('=') + f_msg->m_msg->toPlainText();
            f_msg->bb_ok->click();
        }
        return true;
    });
    f_msg->AddMessage(QStringLiteral("first"), QStringLiteral("a"), false, 12, 300, QStringLiteral("!"));
    // The caller goes on only after the last OK.
    EXPECT_EQ(shown, (QStringList{"first=a!", "second=b", "third=c"}));
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(f_msg->isVisible());
    EXPECT_TRUE(f_msg->Queue().isEmpty());
}

TEST_F(MessageLineTest, TheBoxClosesOnlyWhenNothingWaitsAndRunsItsOwnModalSession) {
    // No handler: the real modal session, acknowledged by a timer as an operator would press OK.
    int presses = 0;
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (f_msg->isVisible()) {
            if (presses == 0)
                f_msg->AddMessage(QStringLiteral("late"), QStringLiteral("queued"), false, 10, 300);
            ++presses;
            f_msg->bb_ok->click();
        }
    });
    presser.start(20);
    f_msg->AddMessage(QStringLiteral("error"), QStringLiteral("defklube"), true, 19, 400,
                      QStringLiteral(" (3)"));
    EXPECT_EQ(presses, 2);
    EXPECT_FALSE(f_msg->isVisible());
}

TEST_F(MessageLineTest, TranslatedTextsAndTheHeightOfAMessage) {
    QList<QString> seen;
    Dialogs::ScopedHandler ok([&](const Dialogs::Request&) {
        seen << f_msg->windowTitle() << f_msg->m_msg->toPlainText() << QString::number(f_msg->height());
        f_msg->bb_ok->click();
        return true;
    });
    // Title and text are translated; a key without a text shows as the key; the extra text is appended
    // as it stands.
    f_msg->AddMessage(QStringLiteral("error"), QStringLiteral("ojnem"), true, 19, 400,
                      QStringLiteral(" [kv_x]"));
    f_msg->AddMessage(QStringLiteral("info"), QStringLiteral("no_text_key"), true, 20, 560);
    ASSERT_EQ(seen.size(), 6);
    EXPECT_EQ(seen[0], text("error"));
    EXPECT_EQ(seen[1], text("ojnem") + QStringLiteral(" [kv_x]"));
    EXPECT_EQ(seen[3], text("info"));
    EXPECT_EQ(seen[4], QStringLiteral("no_text_key"));

    // A text that wraps to two lines at width 400 with a 19-point font: 2 x (pixel height + 3) + 60.
    const QFont font = f_msg->MessageFont(19);
    const QFontMetrics fm(font);
    QString twoLines;
    while (fm.horizontalAdvance(twoLines + QStringLiteral(" szöveg")) < 392 * 1.5)
        twoLines += QStringLiteral(" szöveg");
    twoLines = twoLines.trimmed();
    // Wider than one line of 392 pixels, far narrower than two.
    ASSERT_GT(fm.horizontalAdvance(twoLines), 392);
    ASSERT_LT(fm.horizontalAdvance(twoLines), 600);
    EXPECT_EQ(f_msg->MeasureHeight(twoLines, 19, 400), 2 * (Tf_msg::FontPixelHeight(font) + 3) + 60);
    EXPECT_EQ(f_msg->MeasureHeight(QStringLiteral("rövid"), 19, 400),
              1 * (Tf_msg::FontPixelHeight(font) + 3) + 60);
    seen.clear();
    f_msg->AddMessage(QStringLiteral("t"), twoLines, false, 19, 400);
    EXPECT_EQ(seen.value(2).toInt(), 2 * (Tf_msg::FontPixelHeight(font) + 3) + 60);
}

TEST_F(MessageLineTest, TranslatedBoxesAreDroppedOnlyUntilAnOperatorLogsIn) {
    const bool dbOpen = F_Main->DbOpen;
    int boxes = 0;
    Dialogs::ScopedHandler ok([&](const Dialogs::Request&) {
        ++boxes;
        f_msg->bb_ok->click();
        return true;
    });
    // The pre-login connection failed at start-up and nobody has logged in: no texts, no box.
    F_Main->DbOpen = false;
    env->logout();
    f_msg->AddMessage(QStringLiteral("error"), QStringLiteral("defpze"), true, 19, 400);
    EXPECT_EQ(boxes, 0);
    EXPECT_TRUE(f_msg->Queue().isEmpty());
    // A plain text is shown all the same.
    f_msg->AddMessage(QStringLiteral("Hiba"), QStringLiteral("plain"), false, 19, 400);
    EXPECT_EQ(boxes, 1);
    // Once an operator has logged in, translated boxes are shown.
    env->loginAsOperator();
    f_msg->AddMessage(QStringLiteral("error"), QStringLiteral("defpze"), true, 19, 400);
    EXPECT_EQ(boxes, 2);
    env->logout();
    F_Main->DbOpen = dbOpen;
}

} // namespace
