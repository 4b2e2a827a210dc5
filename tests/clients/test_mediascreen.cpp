// The media register driven as an operator: F4, a name and F2 insert without a word, a rename, the
// empty name and the empty id that do nothing, and a delete that leaves the clients' u_media alone.

#include "screenfixture.h"

#include "dbgrid.h"
#include "media.h"

namespace {

TEST_F(ClientScreenTest, MediaAreInsertedRenamedAndDeletedSilently) {
    const int radio = exec(QStringLiteral("INSERT INTO kv_media (md_media) VALUES ('Rádió')"));
    const int client = addClient(QStringLiteral("Varga"), QStringLiteral("Zsófia"));
    exec(QStringLiteral("UPDATE kv_users SET u_media = ? WHERE u_id = ?"), {radio, client});
    F_Main->ShowFrames(FR_Media, FR_Media_Butt);
    kvtest::processEvents();
    env->resetMessageLine();
    TFR_Media* s = FR_Media;
    auto media = [] {
        return value(
            QStringLiteral("SELECT GROUP_CONCAT(md_media ORDER BY md_id SEPARATOR '|') FROM kv_media"));
    };
    ASSERT_EQ(s->mediaQ->recordCount(), 1);
    EXPECT_EQ(s->e_media_name->text(), QStringLiteral("Rádió"));

    // F4, a name with an apostrophe, F2: a new row, shown and current, and no message.
    key(Qt::Key_F4);
    EXPECT_TRUE(s->e_media_id->text().isEmpty());
    EXPECT_TRUE(s->e_media_name->hasFocus());
    type(s->e_media_name, QStringLiteral("Barátok' ajánlása"));
    key(Qt::Key_F2);
    EXPECT_EQ(media(), QStringLiteral("Rádió|Barátok' ajánlása"));
    EXPECT_EQ(s->mediaQ->recordCount(), 2);
    const int friends = value(QStringLiteral("SELECT max(md_id) FROM kv_media")).toInt();
    EXPECT_EQ(s->e_media_id->text(), QString::number(friends));

    // A rename of the current row.
    type(s->e_media_name, QStringLiteral("Barátok"));
    key(Qt::Key_F2);
    EXPECT_EQ(media(), QStringLiteral("Rádió|Barátok"));

    // F4 then F2 with no name, and F8 with no id: nothing at all.
    key(Qt::Key_F4);
    key(Qt::Key_F2);
    key(Qt::Key_F8);
    EXPECT_EQ(media(), QStringLiteral("Rádió|Barátok"));
    EXPECT_TRUE(env->messages().isEmpty());

    // A medium written by another desk shows the next time the screen is shown.
    exec(QStringLiteral("INSERT INTO kv_media (md_media) VALUES ('Plakát')"));
    F_Main->ShowFrames(FR_users, FR_usersbutt);
    F_Main->ShowFrames(FR_Media, FR_Media_Butt);
    kvtest::processEvents();
    EXPECT_EQ(s->mediaQ->recordCount(), 3);

    // F8 deletes the current medium without a question; its client keeps the id.
    Dialogs::ScopedHandler noQuestions([](const Dialogs::Request& r) -> bool {
        ADD_FAILURE() << "asked: " << r.text.toStdString();
        return false;
    });
    F_Main->LocateInt(s->mediaQ, QStringLiteral("md_id"), radio);
    ASSERT_EQ(s->e_media_name->text(), QStringLiteral("Rádió"));
    key(Qt::Key_F8);
    EXPECT_EQ(media(), QStringLiteral("Barátok|Plakát"));
    EXPECT_EQ(s->mediaQ->recordCount(), 2);
    EXPECT_FALSE(s->e_media_name->text().isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT u_media FROM kv_users WHERE u_id = ?"), {client}).toInt(), radio);
    EXPECT_TRUE(env->messages().isEmpty());
}

} // namespace
