-- Tables of the timetable and bookings.

-- Bookings, one row each, of a place in a group class or of a time in an individually booked room.
-- f_date is the day (YYYYMMDD, compared as stored text), f_tol and f_ig the start and end (HHMM),
-- f_het and f_ev the week and its ISO week-year (a class booking's are its timetable's or_week and
-- or_year), f_nap the weekday by the kind of the room (group-class rooms 0 Monday .. 6 Sunday,
-- individually booked rooms 0 Sunday, 1 Monday .. 6 Saturday), f_szoba the sub-room of an individually
-- booked room (0 for a class), f_ok the state (0 pending, 1 valid, 2 temporarily valid, 3 not attended:
-- 0 to 2 hold a place of the class and a time of the room, 3 neither), f_sorok the grid rows it covers,
-- f_color the colour index of its block in the room grid, f_oratipus, f_tanar and f_orarendid the class
-- type, instructor and class (ho_id) of a class booking, f_sorszam the booker's serial number in the
-- class, f_havetodel the room grid's transient delete mark. A booking made at an entry keeps the pass
-- (f_berlet) and the entry (f_belepesid); f_aktdate is when it was written. Only f_ok, f_havetodel and
-- f_orarendid are ever updated. The instructor statistics count a class's visitors through
-- ix_foglalas_class and read an instructor's visits through ix_foglalas_visits, both without the rows.
CREATE TABLE IF NOT EXISTS kv_foglalas (
  f_id INT NOT NULL AUTO_INCREMENT,
  f_user INT NOT NULL DEFAULT 0,
  f_date CHAR(8) NOT NULL DEFAULT '',
  f_het INT NOT NULL DEFAULT 0,
  f_terem INT NOT NULL DEFAULT 0,
  f_szoba INT NOT NULL DEFAULT 0,
  f_nap TINYINT NOT NULL DEFAULT 0,
  f_tol CHAR(4) NOT NULL DEFAULT '',
  f_ig CHAR(4) NOT NULL DEFAULT '',
  f_ok TINYINT NOT NULL DEFAULT 0,
  f_sorok INT NOT NULL DEFAULT 0,
  f_color INT NOT NULL DEFAULT 0,
  f_ev INT NOT NULL DEFAULT 0,
  f_oratipus INT NOT NULL DEFAULT 0,
  f_tanar INT NOT NULL DEFAULT 0,
  f_orarendid INT NOT NULL DEFAULT 0,
  f_sorszam INT NOT NULL DEFAULT 0,
  f_havetodel TINYINT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  f_berlet INT NOT NULL DEFAULT 0,
  f_aktdate DATETIME NULL DEFAULT NULL,
  f_belepesid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (f_id),
  KEY ix_foglalas_user (f_user, f_berlet),
  KEY ix_foglalas_user_date (f_user, f_date),
  KEY ix_foglalas_belepes (f_belepesid),
  KEY ix_foglalas_state (f_ok, f_date),
  KEY ix_foglalas_class (f_orarendid, f_ok, f_tanar),
  KEY ix_foglalas_room (f_terem, f_date),
  KEY ix_foglalas_date (f_date, f_tol),
  KEY ix_foglalas_visits (f_tanar, f_ok, f_date, f_tol, f_ig, f_oratipus, f_terem, f_nap)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The free slots of a day of one room, built for the booking mode chooser of one workstation
-- (szid_munkaallomas): derived rows, rebuilt at every pick of a room. szid_tol and szid_ig are HH:MM,
-- szid_ferohely the room's places when built, szid_foglalas the bookings that meet the slot.
CREATE TABLE IF NOT EXISTS kv_szabadidok (
  szid_id INT NOT NULL AUTO_INCREMENT,
  szid_terem INT NOT NULL DEFAULT 0,
  szid_tol CHAR(5) NOT NULL DEFAULT '',
  szid_ig CHAR(5) NOT NULL DEFAULT '',
  szid_ferohely INT NOT NULL DEFAULT 0,
  szid_foglalas INT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  szid_munkaallomas VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (szid_id),
  KEY ix_szabadidok_room (szid_terem),
  KEY ix_szabadidok_ws (szid_munkaallomas, szid_tol)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Rooms of a club: terem_orarendben 1 a room of group classes (terem_ferohely the places of a class), 0
-- an individually booked room (terem_ferohely its sub-rooms); opening and closing times as HHMMSS, the
-- time division in minutes, the controller of the room's devices (0: none). terem_rev is raised by
-- every unit of work that must be ordered with the others on the room (a copy into one of its weeks,
-- a booking of its time): the written row orders two desks also where a lock that only reads would
-- not (a cluster certifies writes alone).
CREATE TABLE IF NOT EXISTS kv_termek (
  terem_id INT NOT NULL AUTO_INCREMENT,
  terem_name VARCHAR(100) NOT NULL DEFAULT '',
  terem_ferohely INT NOT NULL DEFAULT 0,
  terem_megjegyzes TEXT NOT NULL DEFAULT '',
  terem_orarendben TINYINT NOT NULL DEFAULT 0,
  terem_tol CHAR(6) NOT NULL DEFAULT '',
  terem_ig CHAR(6) NOT NULL DEFAULT '',
  terem_idohossz INT NOT NULL DEFAULT 0,
  terem_vezerlo INT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  terem_rev INT UNSIGNED NOT NULL DEFAULT 0,
  PRIMARY KEY (terem_id),
  KEY ix_termek_vezerlo (terem_vezerlo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Timetables: one week of one room. or_year is the ISO week-year of or_week (week 1 of 2026 begins on
-- 29 December 2025 and is stored as 2026/1). or_rev is raised by every save of the week's classes,
-- the write that orders two desks saving one week.
CREATE TABLE IF NOT EXISTS kv_orarendek (
  or_id INT NOT NULL AUTO_INCREMENT,
  or_year INT NOT NULL DEFAULT 0,
  or_week INT NOT NULL DEFAULT 0,
  or_terem INT NOT NULL DEFAULT 0,
  or_header TEXT NOT NULL DEFAULT '',
  or_footer TEXT NOT NULL DEFAULT '',
  or_sablon TINYINT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  or_rev INT UNSIGNED NOT NULL DEFAULT 0,
  PRIMARY KEY (or_id),
  KEY ix_orarendek_room (or_terem, or_year, or_week),
  KEY ix_orarendek_week (or_year, or_week, or_terem)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Class types with the look of their blocks. Colours are Windows colour values: 0x00BBGGRR, or a
-- system colour (top byte 0x80, its index in the low byte: 2147483666 is 0x80000012, the button text).
CREATE TABLE IF NOT EXISTS kv_oratipus (
  ot_id INT NOT NULL AUTO_INCREMENT,
  ot_name VARCHAR(100) NOT NULL DEFAULT '',
  ot_color INT UNSIGNED NOT NULL DEFAULT 15780518,
  ot_hossz INT NOT NULL DEFAULT 30,
  kv_klubid INT NOT NULL DEFAULT 0,
  ot_text_color INT UNSIGNED NOT NULL DEFAULT 2147483666,
  ot_text_size INT NOT NULL DEFAULT 10,
  ot_text_isbold TINYINT NOT NULL DEFAULT 0,
  ot_text_isitalic TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (ot_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The classes of the weekly timetables: the timetable, weekday (0 Monday to 6 Sunday), start and end
-- (HHMM), class type, instructor (a staff member's u_id), the rows the block covers, room, capacity
-- and free places (never below 0 nor above the capacity: a booking takes a place only while one is
-- free).
CREATE TABLE IF NOT EXISTS kv_hetiorarend (
  ho_id INT NOT NULL AUTO_INCREMENT,
  ho_orarendid INT NOT NULL DEFAULT 0,
  ho_idopont_tol CHAR(4) NOT NULL DEFAULT '',
  ho_idopont_ig CHAR(4) NOT NULL DEFAULT '',
  ho_nap TINYINT NOT NULL DEFAULT 0,
  ho_tanar INT NOT NULL DEFAULT 0,
  ho_oratipus INT NOT NULL DEFAULT 0,
  ho_sorok INT NOT NULL DEFAULT 0,
  ho_havetodel TINYINT NOT NULL DEFAULT 0,
  ho_ferohely INT NOT NULL DEFAULT 0,
  ho_szabad INT NOT NULL DEFAULT 0,
  ho_terem INT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ho_id),
  KEY ix_hetiorarend_day (ho_orarendid, ho_nap),
  KEY ix_hetiorarend_room (ho_terem, kv_klubid),
  KEY ix_hetiorarend_type (ho_oratipus),
  CONSTRAINT ck_hetiorarend_szabad CHECK (ho_szabad BETWEEN 0 AND ho_ferohely)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The pay of instructors: one row per instructor who has a fee setting (edj_userid is a staff member's
-- u_id), with his normal fee per held class (0: paid by his fee bands). edj_rev is raised by every save
-- of his bands: the written row orders two desks saving bands of one instructor.
CREATE TABLE IF NOT EXISTS kv_edzodij (
  edj_id INT NOT NULL AUTO_INCREMENT,
  edj_userid INT NOT NULL DEFAULT 0,
  edj_normaldij INT NOT NULL DEFAULT 0,
  edj_rev INT UNSIGNED NOT NULL DEFAULT 0,
  PRIMARY KEY (edj_id),
  UNIQUE KEY ux_edzodij_user (edj_userid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The fee bands of an instructor (dj_edid is his edj_id): a held class whose head count lies between
-- dj_fotol and dj_foig (both included) pays dj_penz. The bands of one instructor do not overlap; a band
-- whose ends are reversed is kept as typed and fits no head count.
CREATE TABLE IF NOT EXISTS kv_dijszabas (
  dj_id INT NOT NULL AUTO_INCREMENT,
  dj_edid INT NOT NULL DEFAULT 0,
  dj_fotol INT NOT NULL DEFAULT 0,
  dj_foig INT NOT NULL DEFAULT 0,
  dj_penz INT NOT NULL DEFAULT 0,
  PRIMARY KEY (dj_id),
  KEY ix_dijszabas_edzo (dj_edid, dj_fotol)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
