// The demo club's timetables, made through the rooms, class types, timetables and week operations
// beside the entry road's yoga room: two rooms of group classes, two courts booked by the hour, six
// class types, and the classes of this ISO week and the next in both group rooms with the demo's
// instructors.

#include "classtypeservice.h"
#include "clock.h"
#include "demo.h"
#include "roomservice.h"
#include "timetableservice.h"
#include "timetableweek.h"
#include "wincolor.h"

namespace {

// The name is a plain char pointer holding UTF-8 text, which the step turns into a QString with
// fromUtf8; Latin-1 reading would spoil the accents of "Teniszpálya".
struct DemoRoom {
    const char* name;
    int places;
    QTime opens, closes;
    int division;
    bool groupClasses;
};

struct DemoType {
    const char* name;
    int minutes;
    quint32 color;
};

// One class of a demo week: the class type (index into the types), weekday, start and instructor.
struct DemoClass {
    // Position in the step's types array, counted from 0, and later in looks, which is filled in
    // the same order; 5 is the ninety-minute Gerinctorna. Putting a new type anywhere but at the
    // end shifts the meaning of the classes below.
    int type;
    // Counted from 0, while the grid is addressed from 1, so the placing code adds 1.
    int weekday;
    QTime start;
    int instructor;
};

} // namespace

KV_DEMO_STEP(650, "timetables: rooms, class types and two weeks of classes") {
    // The two group rooms must stay first: the week loop below takes saved[0] and saved[1] by
    // position and does not look at groupClasses.
    const DemoRoom rooms[] = {
        {"Aerobik terem", 20, QTime(6, 0), QTime(22, 0), 30, true},
        {"Spinning terem", 15, QTime(6, 0), QTime(21, 0), 15, true},
        {"Squash pálya", 2, QTime(7, 0), QTime(22, 0), 60, false},
        {"Teniszpálya", 3, QTime(7, 0), QTime(21, 0), 60, false},
    };
    const DemoType types[] = {{"Aerobik", 60, 0x00FFFF}, {"Spinning", 45, 0xC0DCC0},
                              {"Pilates", 60, 0xF0CAA6}, {"Zumba", 60, 0x00A5FF},
                              {"Kangoo", 45, 0xFFFF00},  {"Gerinctorna", 90, 0xC0C0C0}};
    // The instructors of the demo: Fitt Kinga (41) and Lendület Zoltán (42).
    const DemoClass aerobics[] = {{0, 0, QTime(7, 0), 41},   {2, 0, QTime(18, 0), 42},
                                  {3, 1, QTime(17, 30), 41}, {5, 2, QTime(9, 0), 42},
                                  {0, 2, QTime(18, 0), 41},  {2, 3, QTime(18, 0), 42},
                                  {3, 4, QTime(17, 0), 41},  {0, 5, QTime(10, 0), 41}};
    // The starts have to match rows of the room's grid. These lie on quarter hours, such as 18:15,
    // in a room with division 15; the other room has division 30 and starts only on full and half
    // hours.
    const DemoClass spinning[] = {{1, 0, QTime(6, 30), 42},  {1, 1, QTime(18, 15), 42},
                                  {4, 2, QTime(17, 0), 41},  {1, 3, QTime(6, 30), 42},
                                  {1, 4, QTime(18, 15), 42}, {4, 5, QTime(9, 0), 41}};

    RoomService roomService(context.db);
    QList<RoomRecord> saved;
    for (const DemoRoom& r : rooms) {
        // The form is filled by position, so these values must follow the order of RoomForm's
        // members. Numbers go in as text.
        const RoomForm form{0,
                            QString::fromUtf8(r.name),
                            QString::number(r.places),
                            QString(),
                            r.groupClasses,
                            r.opens,
                            r.closes,
                            QString::number(r.division),
                            QStringLiteral("0"),
                            QString::number(context.desk.clubId)};
        const RegisterSaveResult s = roomService.Save(form);
        RoomRecord record;
        // RoomRow is asked only after a successful save, because s.id is needed for it. The record
        // read back supplies the id, capacity and grid context used for the timetables.
        if (!s.ok || !roomService.RoomRow(s.id, &record)) {
            error = QStringLiteral("room %1: %2 %3").arg(QString::fromUtf8(r.name), s.messageKey, s.error);
            return false;
        }
        saved << record;
    }

    ClassTypeService typeService(context.db);
    QList<ClassTypeLook> looks;
    for (const DemoType& t : types) {
        ClassTypeForm form;
        form.name = QString::fromUtf8(t.name);
        form.color = t.color;
        form.textColor = ClassTypeDefaultTextColor;
        form.duration = QString::number(t.minutes);
        form.size = QStringLiteral("10");
        // Only a type longer than an hour is bold: 90 minutes is, 60 is not.
        form.bold = t.minutes > 60;
        const RegisterSaveResult s = typeService.Save(form, context.desk.clubId);
        if (!s.ok) {
            error = QStringLiteral("class type %1: %2").arg(form.name, s.error);
            return false;
        }
        // The look repeats the form's values with the id just given by the save, and holds minutes
        // and size as numbers. The 10 here and the "10" of form.size have to be changed together.
        ClassTypeLook look{s.id,      form.name, t.color,   ClassTypeDefaultTextColor,
                           t.minutes, 10,        form.bold, false};
        looks << look;
    }

    TimetableService timetables(context.db);
    TimetableWeek weeks(context.db);
    const IsoWeek thisWeek = IsoWeekOf(Clock::today());
    // Today is read once, so both weeks are counted from the same day even if midnight passes
    // during the run.
    for (const IsoWeek& week : {thisWeek, NextIsoWeek(thisWeek)}) {
        // Only the two group rooms get a timetable; the courts at index 2 and 3 are left out. The
        // index also picks the class list further down.
        for (int i = 0; i < 2; ++i) {
            const RoomRecord& room = saved[i];
            TimetableForm form;
            form.date = MondayOf(week);
            form.week = QString::number(week.week);
            form.room = QString::number(room.id);
            form.header = QStringLiteral("%1 – %2. hét").arg(room.name).arg(week.week);
            // The timetable is saved before its grid is built, since the grid's context needs the
            // new id.
            const TimetableResult t = timetables.Save(form, context.desk.clubId);
            if (!t.ok) {
                error = QStringLiteral("timetable of %1: %2 %3").arg(room.name, t.messageKey, t.error);
                return false;
            }
            TimetableContext c;
            room.FillContext(c);
            c.timetableId = t.id;
            c.week = week;
            TimetableGrid grid;
            grid.Build(c);
            // Places one class in the grid and names its instructor; false stops the filling. The
            // start is looked up as four digits, so 7:00 becomes "0700" and 18:15 becomes "1815";
            // without the zero padding 7:00 would be "70".
            const auto place = [&](const DemoClass& d) {
                const int row = grid.RowOfStart(QStringLiteral("%1%2")
                                                    .arg(d.start.hour(), 2, 10, QLatin1Char('0'))
                                                    .arg(d.start.minute(), 2, 10, QLatin1Char('0')));
                // Every instructor other than 41 gets the second name, so a third instructor in
                // the class lists needs a case here.
                const QString who =
                    d.instructor == 41 ? QStringLiteral("Fitt Kinga") : QStringLiteral("Lendület Zoltán");
                // Row 0 counts as no row for that start. The order matters: the instructor is set
                // only on a cell where the class has already been placed.
                return row != 0 && grid.PlaceClass(row, d.weekday + 1, looks[d.type], room.capacity) &&
                       grid.SetInstructor(row, d.weekday + 1, d.instructor, who);
            };
            // Once a class fails, the && keeps place from being called for the rest of the list.
            bool placed = true;
            if (i == 0)
                for (const DemoClass& d : aerobics)
                    placed = placed && place(d);
            else
                for (const DemoClass& d : spinning)
                    placed = placed && place(d);
            // Leaving here skips the week's save, so a partly filled grid is never handed to it.
            if (!placed) {
                error = QStringLiteral("a class of %1 does not fit its grid").arg(room.name);
                return false;
            }
            const TimetableWeek::SaveResult s = weeks.Save(grid, context.desk.clubId);
            if (!s.ok) {
                // The week number fills %1 first; the three strings then go into %2 to %4 in one
                // call, so a percent sign in a room name or message is not taken for a
                // placeholder.
                error = QStringLiteral("week %1 of %2: %3 %4")
                            .arg(week.week)
                            .arg(room.name, s.messageKey, s.error);
                return false;
            }
        }
    }
    return true;
}
