// The units of work of the controllers, the device types and the no-show sweep, with the desk's
// connection cut at every point: all or nothing, reported as it happened.

#include "controllerservice.h"
#include "fixture.h"
#include "killhelper.h"
#include "maintimer.h"

#include <functional>

namespace {

// One operation: the fixture it starts from, the operation, and what the database holds before and
// after it, as text.
struct UnitCase {
    // Goes into the trace of a failure, so the row of the table can be told from the others.
    const char* name;
    // Must reach the state in `before` from whatever an earlier run left, finished or cut; that is
    // why the setups delete, reset or INSERT IGNORE rather than just insert.
    std::function<void()> setup;
    std::function<bool(QString& error)> operation;
    QString state; // a select of one text column
    // `state` is read after a run and compared with `after` if the run reported success, otherwise
    // with `before`; a half-done unit matches neither.
    QString before;
    QString after;
};

// The rows of the table go one after another through ForEachKillPoint, and its callback compares
// the stored state with the reported result after each run.
TEST_F(ReceptionTest, EveryControllerAndSweepUnitIsDoneWhollyOnceAtEveryKillPoint) {
    // The service, the sweep and ForEachKillPoint must share this connection: the cuts are made on
    // the one that the operations use.
    auto desk = kvtest::OpenRoot();
    ControllerService svc(*desk);
    // 900 and 901 are put on channels below; 902 stays on none, so deleting it touches no other
    // case.
    exec("INSERT INTO kv_machine_type (mat_id, mat_type_name) VALUES (900, 'A'), (901, 'B'), (902, 'C')");
    exec("INSERT INTO kv_vezerlo (vh_id, vh_ip, vh_port, vh_channels) VALUES (501, '10.0.0.2', 5000, 4)");
    exec("INSERT INTO kv_hetiorarend (ho_id, ho_ferohely, ho_szabad) VALUES (700, 10, 2)");
    // The id returned here is the key for the setup, the check and the select of the sweep case.
    const int booking = exec("INSERT INTO kv_foglalas (f_date, f_tol, f_ig, f_orarendid) "
                             "VALUES ('20240304', '1000', '1100', 700)");

    // The lambdas capture `svc`, `desk` and `booking` by reference, so the table must not outlive
    // them.
    const UnitCase cases[] = {
        {"deleting a controller with its channels",
         [] {
             // Deleting the controller leaves its proxy row, as the last 1 of "0|0|1" shows.
             // Without this line the rows of earlier runs would still be there and the count would
             // not start at 1.
             exec("DELETE FROM kv_vezerlo_proxy WHERE vpr_vh_id = 500");
             exec("DELETE FROM kv_vezerlo_chn WHERE vch_vh_id = 500");
             exec("DELETE FROM kv_vezerlo WHERE vh_id = 500");
             exec("INSERT INTO kv_vezerlo (vh_id, vh_ip, vh_port, vh_channels) VALUES (500, '10.0.0.1', "
                  "5000, 2)");
             exec("INSERT INTO kv_vezerlo_chn (vch_vh_id, vch_channel, vch_chn_type) VALUES (500, 1, 900), "
                  "(500, 2, 901)");
             exec("INSERT INTO kv_vezerlo_proxy VALUES (0, 500, 1, 900)");
         },
         [&](QString& error) {
             const bool ok = svc.DeleteController(500) == ControllerService::Outcome::Done;
             error = svc.error();
             return ok;
         },
         "SELECT CONCAT((SELECT COUNT(*) FROM kv_vezerlo WHERE vh_id = 500), '|', (SELECT COUNT(*) FROM "
         "kv_vezerlo_chn WHERE vch_vh_id = 500), '|', (SELECT COUNT(*) FROM kv_vezerlo_proxy WHERE vpr_vh_id "
         "= 500))",
         "1|2|1", "0|0|1"},
        {"adding a channel", [] { exec("DELETE FROM kv_vezerlo_chn WHERE vch_vh_id = 501"); },
         [&](QString& error) {
             // With channel 3 absent the save must report Added; an outcome of Changed counts as a
             // failed run even if the row is right.
             const bool ok = svc.SaveChannel(501, 3, 900) == ControllerService::Outcome::Added;
             error = svc.error();
             return ok;
         },
         "SELECT CONCAT(COUNT(*), '|', IFNULL(MAX(vch_chn_type), '-')) FROM kv_vezerlo_chn WHERE vch_vh_id = "
         "501",
         "0|-", "1|900"},
        {"changing a channel's device type",
         [] {
             // The same call as in the case before, but on an existing row: type 900 is put back
             // first, so that saving 901 is a change, and the count of 1 shows that no second row
             // appears.
             exec("DELETE FROM kv_vezerlo_chn WHERE vch_vh_id = 501");
             exec("INSERT INTO kv_vezerlo_chn (vch_vh_id, vch_channel, vch_chn_type) VALUES (501, 3, 900)");
         },
         [&](QString& error) {
             const bool ok = svc.SaveChannel(501, 3, 901) == ControllerService::Outcome::Changed;
             error = svc.error();
             return ok;
         },
         "SELECT CONCAT(COUNT(*), '|', IFNULL(MAX(vch_chn_type), '-')) FROM kv_vezerlo_chn WHERE vch_vh_id = "
         "501",
         "1|900", "1|901"},
        {"deleting a device type",
         [] { exec("INSERT IGNORE INTO kv_machine_type (mat_id, mat_type_name) VALUES (902, 'C')"); },
         [&](QString& error) {
             const bool ok = svc.DeleteDeviceType(902) == ControllerService::Outcome::Done;
             error = svc.error();
             return ok;
         },
         "SELECT COUNT(*) FROM kv_machine_type WHERE mat_id = 902", "1", "0"},
        {"the no-show sweep of a booking",
         [&] {
             // The sweep writes two tables, so both go back: f_ok 0 becomes 3 and the free places
             // 2 become 3. "3|2" or "0|3" would be half a unit.
             exec("UPDATE kv_foglalas SET f_ok = 0 WHERE f_id = ?", {booking});
             exec("UPDATE kv_hetiorarend SET ho_szabad = 2 WHERE ho_id = 700");
         },
         [&](QString& error) {
             QList<SweptBooking> swept;
             QStringList failures;
             // Stricter than the return value: there must be no failure, and exactly this booking
             // must be swept, once.
             const bool ok = SweepNoShows(*desk, 15, &swept, &error, &failures) && failures.isEmpty() &&
                             swept.size() == 1 && swept.first().id == booking;
             error += failures.join(QLatin1Char('\n'));
             return ok;
         },
         QStringLiteral("SELECT CONCAT(f_ok, '|', ho_szabad) FROM kv_foglalas JOIN kv_hetiorarend ON ho_id = "
                        "f_orarendid WHERE f_id = %1")
             .arg(booking),
         "0|2", "3|3"},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<kvtest::KillRun> runs =
            kvtest::ForEachKillPoint(*desk, c.setup, c.operation, [&](const kvtest::KillRun& run) {
                const std::string where = run.describe().toStdString();
                // What is stored is what was reported; with the server there, every cut is recovered
                // by running the unit again.
                EXPECT_EQ(value(c.state), run.ok ? c.after : c.before)
                    << where << " " << run.error.toStdString();
                EXPECT_TRUE(run.ok) << where << " " << run.error.toStdString();
            });
        // At least: START TRANSACTION, a write, COMMIT and the COMMIT's lost answer.
        EXPECT_GE(runs.size(), 5);
    }
}

} // namespace
