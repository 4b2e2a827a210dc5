-- Tables of the timetable and bookings.

-- Bookings: f_date is the day (YYYYMMDD), f_tol and f_ig the start and end (HHMM), f_ok the state
-- (0 pending, 1 attended, 3 not attended), f_orarendid the timetable entry. A booking made at an entry
-- keeps the pass (f_berlet) and the entry (f_belepesid); f_aktdate is when it was made.
CREATE TABLE IF NOT EXISTS kv_foglalas (
  f_id INT NOT NULL AUTO_INCREMENT,
  f_user INT NOT NULL DEFAULT 0,
  f_date CHAR(8) NOT NULL DEFAULT '',
  f_tol CHAR(4) NOT NULL DEFAULT '',
  f_ig CHAR(4) NOT NULL DEFAULT '',
  f_ok INT NOT NULL DEFAULT 0,
  f_orarendid INT NOT NULL DEFAULT 0,
  f_berlet INT NOT NULL DEFAULT 0,
  f_aktdate DATETIME NULL DEFAULT NULL,
  f_belepesid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (f_id),
  KEY ix_foglalas_user (f_user, f_berlet),
  KEY ix_foglalas_belepes (f_belepesid),
  KEY ix_foglalas_state (f_ok, f_date)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Rooms of a club; terem_vezerlo is the controller of the room's devices (0: none), terem_orarendben 1
-- a room of group classes, 0 an individually booked room.
CREATE TABLE IF NOT EXISTS kv_termek (
  terem_id INT NOT NULL AUTO_INCREMENT,
  terem_vezerlo INT NOT NULL DEFAULT 0,
  terem_name VARCHAR(100) NOT NULL DEFAULT '',
  terem_orarendben TINYINT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (terem_id),
  KEY ix_termek_vezerlo (terem_vezerlo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Timetables: one per room and ISO week of a year.
CREATE TABLE IF NOT EXISTS kv_orarendek (
  or_id INT NOT NULL AUTO_INCREMENT,
  or_year INT NOT NULL DEFAULT 0,
  or_week INT NOT NULL DEFAULT 0,
  or_terem INT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (or_id),
  KEY ix_orarendek_week (or_year, or_week, or_terem)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Class types.
CREATE TABLE IF NOT EXISTS kv_oratipus (
  ot_id INT NOT NULL AUTO_INCREMENT,
  ot_name VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (ot_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The classes of the weekly timetables: the timetable, weekday (0 Monday to 6 Sunday), start and end
-- (HHMM), class type, instructor (a staff member's u_id), room, capacity and free places.
CREATE TABLE IF NOT EXISTS kv_hetiorarend (
  ho_id INT NOT NULL AUTO_INCREMENT,
  ho_orarendid INT NOT NULL DEFAULT 0,
  ho_nap TINYINT NOT NULL DEFAULT 0,
  ho_idopont_tol CHAR(4) NOT NULL DEFAULT '',
  ho_idopont_ig CHAR(4) NOT NULL DEFAULT '',
  ho_oratipus INT NOT NULL DEFAULT 0,
  ho_tanar INT NOT NULL DEFAULT 0,
  ho_terem INT NOT NULL DEFAULT 0,
  ho_ferohely INT NOT NULL DEFAULT 0,
  ho_szabad INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ho_id),
  KEY ix_hetiorarend_day (ho_orarendid, ho_nap)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
