-- Tables of the reception and entry control.

-- Entries (kb_irany 0) and exits (1) of clients; kb_datum is the day as YYYYMMDD, kb_idopont the time
-- as HHMMSS (both the server's clock). kb_berlet is the pass of an entry (0 on exits), kb_berl_alk the
-- occasions left on it after the entry (0 for a pass without an occasion limit), kb_berl_ossz its
-- total occasions, kb_dec_alk the occasions the entry took (NULL on exits). kb_id is the entry id that
-- bookings (f_belepesid), individual tickets (eblk_belepesid) and signatures (ala_belepid) keep.
CREATE TABLE IF NOT EXISTS kv_kibe_lepesek (
  kb_id INT NOT NULL AUTO_INCREMENT,
  kb_user INT NOT NULL DEFAULT 0,
  kb_irany TINYINT NOT NULL DEFAULT 0,
  kb_datum CHAR(8) NOT NULL DEFAULT '',
  kb_idopont CHAR(6) NOT NULL DEFAULT '',
  kb_berlet INT NOT NULL DEFAULT 0,
  kb_berl_alk INT NOT NULL DEFAULT 0,
  kb_berl_ossz INT NOT NULL DEFAULT 0,
  kb_dec_alk INT NULL DEFAULT NULL,
  kv_klubid INT NOT NULL DEFAULT 0,
  kb_login VARCHAR(80) NOT NULL DEFAULT '',
  PRIMARY KEY (kb_id),
  -- A client's rows in time order: the take-back's exit and the people-inside triggers' latest row; and
  -- his entries of a period from this index alone: the loyalty award counts them, the desk sums the
  -- occasions a month's entries took on a group's passes. One index by client, so that an entry or
  -- an exit writes one page that is the client's.
  KEY ix_kibe_lepesek_user (kb_user, kb_datum, kb_idopont, kb_irany, kb_berlet, kb_dec_alk),
  -- The entry list of a period, newest first.
  KEY ix_kibe_lepesek_day (kb_datum, kb_idopont)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- A club's rows: the clubs screen's delete guard counts them with a locking read on this index, so
-- that an entry that another desk is writing for the club is waited for and counted.
CREATE INDEX IF NOT EXISTS ix_kibe_lepesek_klub ON kv_kibe_lepesek (kv_klubid);

-- The log of taken-back entries: who took back which client's entry on which pass, and when.
CREATE TABLE IF NOT EXISTS kv_kibe_storno (
  ks_id INT NOT NULL AUTO_INCREMENT,
  ks_login VARCHAR(80) NOT NULL DEFAULT '',
  kv_klubid INT NOT NULL DEFAULT 0,
  ks_datum DATETIME NULL DEFAULT NULL,
  ks_userid INT NOT NULL DEFAULT 0,
  ks_berletid INT NOT NULL DEFAULT 0,
  ks_irany TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (ks_id),
  KEY ix_kibe_storno_user (ks_userid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The usable passes of an identified client (ub_belepo), rebuilt at every identification: one row per
-- pass with its template, validity (YYYYMMDD), owner (ub_user, 0 for a group's common pass), group
-- (ub_ucsop, 0 for a personal pass), total occasions and days (0: no limit). Shared by every desk; the
-- group entry limit counts the passes of a group that any desk listed. A pass is listed once per client.
CREATE TABLE IF NOT EXISTS kv_user_berlet (
  ub_id INT NOT NULL AUTO_INCREMENT,
  ub_belepo INT NOT NULL DEFAULT 0,
  ub_berletid INT NOT NULL DEFAULT 0,
  ub_bminta INT NOT NULL DEFAULT 0,
  ub_tol CHAR(8) NOT NULL DEFAULT '',
  ub_ig CHAR(8) NOT NULL DEFAULT '',
  ub_user INT NOT NULL DEFAULT 0,
  ub_ucsop INT NOT NULL DEFAULT 0,
  ub_login VARCHAR(80) NOT NULL DEFAULT '',
  ub_alkalmak INT NOT NULL DEFAULT 0,
  ub_napok INT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ub_id),
  UNIQUE KEY ux_user_berlet_belepo (ub_belepo, ub_berletid),
  KEY ix_user_berlet_user (ub_user),
  KEY ix_user_berlet_group (ub_ucsop, ub_berletid, ub_belepo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Clients inside the club: one row per client from his entry row to his exit row, kept by the triggers
-- of kv_kibe_lepesek (no statement of the program writes it): the pass and time of the stay, the club
-- and the entry id (bent_kbid) of the stay.
CREATE TABLE IF NOT EXISTS kv_bentlevok (
  bent_uid INT NOT NULL DEFAULT 0,
  bent_berlet INT NOT NULL DEFAULT 0,
  bent_belep DATETIME NULL DEFAULT NULL,
  kv_klubid INT NOT NULL DEFAULT 0,
  bent_kbid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (bent_uid),
  KEY ix_bentlevok_club (kv_klubid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Individual tickets: the trainer (a staff member's u_id) chosen at an entry with a personal-trainer
-- pass, with the pass's figures before the entry and the price (the pass's gross price on its first
-- use only). eblk_belepesid is the entry; a taken-back entry takes its tickets with it.
CREATE TABLE IF NOT EXISTS kv_egyeni_blokk (
  eblk_id INT NOT NULL AUTO_INCREMENT,
  eblk_date DATE NULL DEFAULT NULL,
  eblk_time TIME NULL DEFAULT NULL,
  eblk_user INT NOT NULL DEFAULT 0,
  eblk_edzo INT NOT NULL DEFAULT 0,
  eblk_berlet INT NOT NULL DEFAULT 0,
  eblk_osszalk INT NOT NULL DEFAULT 0,
  eblk_aktalk INT NOT NULL DEFAULT 0,
  eblk_belepesek INT NOT NULL DEFAULT 0,
  eblk_ervenyes VARCHAR(10) NOT NULL DEFAULT '',
  eblk_ar DECIMAL(15,2) NOT NULL DEFAULT 0,
  eblk_belepesid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (eblk_id),
  KEY ix_egyeni_blokk_belepes (eblk_belepesid),
  KEY ix_egyeni_blokk_user (eblk_user)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Peak periods of the week, shared by every club: weekday 0 Monday to 6 Sunday, start and end as HHMM
-- (both ends inside). An off-peak pass lets nobody in while one is running.
CREATE TABLE IF NOT EXISTS kv_csucsidok (
  csucs_id INT NOT NULL AUTO_INCREMENT,
  csucs_day TINYINT NOT NULL DEFAULT 0,
  csucs_tol CHAR(4) NOT NULL DEFAULT '',
  csucs_ig CHAR(4) NOT NULL DEFAULT '',
  PRIMARY KEY (csucs_id),
  KEY ix_csucsidok_day (csucs_day)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The money rows of a client's visit: every cash item booked for a client while he is inside (kept by
-- a trigger of kv_ptetel), deleted when he leaves. pi_okid is the item's document, pi_ptid the item.
CREATE TABLE IF NOT EXISTS kv_penz_info (
  pi_id INT NOT NULL AUTO_INCREMENT,
  pi_uid INT NOT NULL DEFAULT 0,
  pi_cash DECIMAL(15,4) NOT NULL DEFAULT 0,
  pi_type INT NOT NULL DEFAULT 0,
  pi_okid INT NOT NULL DEFAULT 0,
  pi_ptid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (pi_id),
  KEY ix_penz_info_user (pi_uid)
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

-- The staff (5 instructor, 6 trainer, 7 personal trainer) are the view kw_dolgozok of the clients' schema.

-- The people inside and the client's last entry time (u_lastlogin, 'YYYY-MM-DD HH:MM:SS') follow the
-- entry and exit rows: an entry puts the client inside with its pass, time and id, an exit takes him
-- out (a row without its time counts from the start of its day). A deleted row (a taken-back entry
-- goes with its exit) leaves the state of the client's latest remaining row.
DELIMITER //
CREATE OR REPLACE TRIGGER tr_kibe_lepesek_ai AFTER INSERT ON kv_kibe_lepesek FOR EACH ROW
BEGIN
  IF NEW.kb_irany = 0 THEN
    INSERT INTO kv_bentlevok (bent_uid, bent_berlet, bent_belep, kv_klubid, bent_kbid)
    VALUES (NEW.kb_user, NEW.kb_berlet, STR_TO_DATE(CONCAT(NEW.kb_datum, RPAD(NEW.kb_idopont, 6, '0')), '%Y%m%d%H%i%s'),
            NEW.kv_klubid, NEW.kb_id)
    ON DUPLICATE KEY UPDATE bent_berlet = VALUES(bent_berlet), bent_belep = VALUES(bent_belep),
                            kv_klubid = VALUES(kv_klubid), bent_kbid = VALUES(bent_kbid);
    UPDATE kv_users
    SET u_lastlogin = DATE_FORMAT(STR_TO_DATE(CONCAT(NEW.kb_datum, RPAD(NEW.kb_idopont, 6, '0')), '%Y%m%d%H%i%s'),
                                  '%Y-%m-%d %H:%i:%s')
    WHERE u_id = NEW.kb_user;
  ELSE
    DELETE FROM kv_bentlevok WHERE bent_uid = NEW.kb_user;
  END IF;
END//

CREATE OR REPLACE TRIGGER tr_kibe_lepesek_ad AFTER DELETE ON kv_kibe_lepesek FOR EACH ROW
BEGIN
  DECLARE v_id INT DEFAULT NULL;
  DECLARE v_irany INT DEFAULT 1;
  DECLARE v_berlet INT DEFAULT 0;
  DECLARE v_klub INT DEFAULT 0;
  DECLARE v_when DATETIME DEFAULT NULL;
  SELECT kb_id, kb_irany, kb_berlet, kv_klubid, STR_TO_DATE(CONCAT(kb_datum, RPAD(kb_idopont, 6, '0')), '%Y%m%d%H%i%s')
  INTO v_id, v_irany, v_berlet, v_klub, v_when
  FROM kv_kibe_lepesek WHERE kb_user = OLD.kb_user
  ORDER BY kb_datum DESC, kb_idopont DESC, kb_id DESC LIMIT 1;
  IF v_id IS NOT NULL AND v_irany = 0 THEN
    INSERT INTO kv_bentlevok (bent_uid, bent_berlet, bent_belep, kv_klubid, bent_kbid)
    VALUES (OLD.kb_user, v_berlet, v_when, v_klub, v_id)
    ON DUPLICATE KEY UPDATE bent_berlet = VALUES(bent_berlet), bent_belep = VALUES(bent_belep),
                            kv_klubid = VALUES(kv_klubid), bent_kbid = VALUES(bent_kbid);
  ELSE
    DELETE FROM kv_bentlevok WHERE bent_uid = OLD.kb_user;
  END IF;
  IF OLD.kb_irany = 0 THEN
    UPDATE kv_users
    SET u_lastlogin = IFNULL((SELECT DATE_FORMAT(STR_TO_DATE(CONCAT(kb_datum, RPAD(kb_idopont, 6, '0')), '%Y%m%d%H%i%s'),
                                                 '%Y-%m-%d %H:%i:%s')
                              FROM kv_kibe_lepesek WHERE kb_user = OLD.kb_user AND kb_irany = 0
                              ORDER BY kb_datum DESC, kb_idopont DESC, kb_id DESC LIMIT 1), '')
    WHERE u_id = OLD.kb_user;
  END IF;
END//

-- Each cash item booked for a client who is inside becomes a money row of his visit.
CREATE OR REPLACE TRIGGER tr_ptetel_penz_info AFTER INSERT ON kv_ptetel FOR EACH ROW
BEGIN
  IF NEW.pt_uid IS NOT NULL AND EXISTS (SELECT 1 FROM kv_bentlevok WHERE bent_uid = NEW.pt_uid) THEN
    INSERT INTO kv_penz_info (pi_uid, pi_cash, pi_type, pi_okid, pi_ptid)
    VALUES (NEW.pt_uid, NEW.pt_cash, NEW.pt_type, NEW.pt_okid, NEW.pt_id);
  END IF;
END//
DELIMITER ;
