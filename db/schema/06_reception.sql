-- Tables of the reception and entry control.

-- Entries (kb_irany 0) and exits (1) of clients; kb_datum is the day as YYYYMMDD.
CREATE TABLE IF NOT EXISTS kv_kibe_lepesek (
  kb_id INT NOT NULL AUTO_INCREMENT,
  kb_user INT NOT NULL DEFAULT 0,
  kb_irany TINYINT NOT NULL DEFAULT 0,
  kb_datum CHAR(8) NOT NULL DEFAULT '',
  PRIMARY KEY (kb_id),
  -- The loyalty award counts each client's entries of a period from this index alone.
  KEY ix_kibe_lepesek_count (kb_user, kb_irany, kb_datum),
  KEY ix_kibe_lepesek_user (kb_user, kb_datum)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The usable passes of an identified client.
CREATE TABLE IF NOT EXISTS kv_user_berlet (
  ub_id INT NOT NULL AUTO_INCREMENT,
  ub_user INT NOT NULL DEFAULT 0,
  ub_ucsop INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ub_id),
  KEY ix_user_berlet_user (ub_user),
  KEY ix_user_berlet_group (ub_ucsop)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Clients inside the club.
CREATE TABLE IF NOT EXISTS kv_bentlevok (
  bent_uid INT NOT NULL DEFAULT 0,
  KEY ix_bentlevok_user (bent_uid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Items lent out, and the log of lending.
CREATE TABLE IF NOT EXISTS kv_kiadott_termekek (
  kit_uid INT NOT NULL DEFAULT 0,
  kit_cikk INT NOT NULL DEFAULT 0,
  KEY ix_kiadott_termekek_user (kit_uid),
  KEY ix_kiadott_termekek_cikk (kit_cikk)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE IF NOT EXISTS kv_kiadott_log (
  kialog_id INT NOT NULL AUTO_INCREMENT,
  kialog_uid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (kialog_id),
  KEY ix_kiadott_log_user (kialog_uid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Lendable items, each a product.
CREATE TABLE IF NOT EXISTS kv_kiadhato (
  ka_id INT NOT NULL AUTO_INCREMENT,
  ka_cid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ka_id),
  KEY ix_kiadhato_cikk (ka_cid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Device types of the timed device channels; a product that buys minutes names one.
CREATE TABLE IF NOT EXISTS kv_machine_type (
  mat_id INT NOT NULL AUTO_INCREMENT,
  mat_type_name VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (mat_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
