-- Tables of the timetable and bookings.

-- Bookings: f_date is the day (YYYYMMDD), f_tol and f_ig the start and end (HHMM), f_ok the state
-- (0 pending, 3 not attended), f_orarendid the timetable entry.
CREATE TABLE IF NOT EXISTS kv_foglalas (
  f_id INT NOT NULL AUTO_INCREMENT,
  f_user INT NOT NULL DEFAULT 0,
  f_date CHAR(8) NOT NULL DEFAULT '',
  f_tol CHAR(4) NOT NULL DEFAULT '',
  f_ig CHAR(4) NOT NULL DEFAULT '',
  f_ok INT NOT NULL DEFAULT 0,
  f_orarendid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (f_id),
  KEY ix_foglalas_user (f_user),
  KEY ix_foglalas_state (f_ok, f_date)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Rooms; terem_vezerlo is the controller of the room's devices (0: none).
CREATE TABLE IF NOT EXISTS kv_termek (
  terem_id INT NOT NULL AUTO_INCREMENT,
  terem_vezerlo INT NOT NULL DEFAULT 0,
  PRIMARY KEY (terem_id),
  KEY ix_termek_vezerlo (terem_vezerlo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The classes of the weekly timetables; ho_szabad is a class's free places.
CREATE TABLE IF NOT EXISTS kv_hetiorarend (
  ho_id INT NOT NULL AUTO_INCREMENT,
  ho_szabad INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ho_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
