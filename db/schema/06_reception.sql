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

-- Lendable items (locker keys, towels...): a product with a serial number, kept by a club. An item
-- is its product and serial; ka_nem 0 men, 1 women, 2 anyone; ka_kiadva 1 while lent out; ka_proxy is
-- stored and shown only.
CREATE TABLE IF NOT EXISTS kv_kiadhato (
  ka_cid INT NOT NULL DEFAULT 0,
  ka_gyariszam VARCHAR(50) NOT NULL DEFAULT '',
  ka_nem TINYINT NOT NULL DEFAULT 0,
  ka_kiadva TINYINT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  ka_proxy VARCHAR(50) NOT NULL DEFAULT '',
  PRIMARY KEY (ka_cid, ka_gyariszam),
  KEY ix_kiadhato_free (kv_klubid, ka_kiadva)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Items lent out: a row exists exactly while its item is out, naming the client who holds it and the
-- club of the desk that lent it.
CREATE TABLE IF NOT EXISTS kv_kiadott_termekek (
  kit_cikk INT NOT NULL DEFAULT 0,
  kit_gyariszam VARCHAR(50) NOT NULL DEFAULT '',
  kit_uid INT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (kit_cikk, kit_gyariszam),
  KEY ix_kiadott_termekek_user (kit_uid),
  KEY ix_kiadott_termekek_club (kv_klubid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The log of lending: one row per issue (kialog_dir 1) and take-back (0); rows are never deleted.
CREATE TABLE IF NOT EXISTS kv_kiadott_log (
  kialog_id INT NOT NULL AUTO_INCREMENT,
  kialog_uid INT NOT NULL DEFAULT 0,
  kialog_cid INT NOT NULL DEFAULT 0,
  kialog_gyariszam VARCHAR(50) NOT NULL DEFAULT '',
  kialog_date DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  kialog_dir TINYINT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (kialog_id),
  KEY ix_kiadott_log_user (kialog_uid),
  KEY ix_kiadott_log_cikk (kialog_cid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Device types of the controller channels: the waiting and operating minutes and the alarm code that go
-- into a channel's start command.
CREATE TABLE IF NOT EXISTS kv_machine_type (
  mat_id INT NOT NULL AUTO_INCREMENT,
  mat_type_name VARCHAR(100) NOT NULL DEFAULT '',
  mat_delay INT NOT NULL DEFAULT 0,
  mat_uzem INT NOT NULL DEFAULT 0,
  mat_riaszt INT NOT NULL DEFAULT 0,
  PRIMARY KEY (mat_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Network controllers: the address as typed (compared as text with a connecting controller's address),
-- the port of their commands and the number of their channels (shown only).
CREATE TABLE IF NOT EXISTS kv_vezerlo (
  vh_id INT NOT NULL AUTO_INCREMENT,
  vh_ip VARCHAR(64) NOT NULL DEFAULT '',
  vh_port INT NOT NULL DEFAULT 0,
  vh_channels INT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (vh_id),
  KEY ix_vezerlo_ip (vh_ip)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The channels of a controller, one row per channel number, with the device type each switches;
-- vch_status: 0 idle, 1 waiting, 2 running, as the controller last reported.
CREATE TABLE IF NOT EXISTS kv_vezerlo_chn (
  vch_id INT NOT NULL AUTO_INCREMENT,
  vch_vh_id INT NOT NULL,
  vch_channel INT NOT NULL,
  vch_chn_type INT NOT NULL,
  vch_time INT NOT NULL DEFAULT 0,
  vch_status SMALLINT NOT NULL DEFAULT 0,
  PRIMARY KEY (vch_id),
  UNIQUE KEY ux_vezerlo_chn (vch_vh_id, vch_channel),
  KEY ix_vezerlo_chn_type (vch_chn_type),
  CONSTRAINT fk_vezerlo_chn_vezerlo FOREIGN KEY (vch_vh_id) REFERENCES kv_vezerlo (vh_id),
  CONSTRAINT fk_vezerlo_chn_type FOREIGN KEY (vch_chn_type) REFERENCES kv_machine_type (mat_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Proxy reader channels of a controller (stored and shown only). Rows are written by position: these
-- four columns, in this order.
CREATE TABLE IF NOT EXISTS kv_vezerlo_proxy (
  vpr_id INT NOT NULL AUTO_INCREMENT,
  vpr_vh_id INT NOT NULL DEFAULT 0,
  vpr_proxy INT NOT NULL DEFAULT 0,
  vpr_proxy_type INT NOT NULL DEFAULT 0,
  PRIMARY KEY (vpr_id),
  UNIQUE KEY ux_vezerlo_proxy (vpr_vh_id, vpr_proxy)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
