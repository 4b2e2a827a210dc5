-- Tables of the cash desk.

-- Cash registers. pz_rev is raised by every unit that books on the register, opens or closes it: the
-- write that orders them, on one server and on the nodes of a cluster.
CREATE TABLE IF NOT EXISTS kv_penztarak (
  pz_id INT NOT NULL AUTO_INCREMENT,
  pz_name VARCHAR(100) NOT NULL DEFAULT '',
  kv_klubid INT NOT NULL DEFAULT 0,
  pz_rev INT UNSIGNED NOT NULL DEFAULT 0,
  PRIMARY KEY (pz_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Openings (pz_nyitas 1) and closings (0) of the registers; a register is open when its newest row
-- is an opening. Rows are only inserted.
CREATE TABLE IF NOT EXISTS kv_pzaras (
  pz_id INT NOT NULL AUTO_INCREMENT,
  pz_date DATETIME NULL DEFAULT NULL,
  pz_nyitas TINYINT NOT NULL DEFAULT 0,
  pz_penztar INT NOT NULL,
  kv_klubid INT NOT NULL DEFAULT 0,
  pz_login VARCHAR(80) NOT NULL DEFAULT '',
  pz_bevetel DECIMAL(15,4) NOT NULL DEFAULT 0,
  pz_kiadas DECIMAL(15,4) NOT NULL DEFAULT 0,
  pz_egyenleg DECIMAL(15,4) NOT NULL DEFAULT 0,
  pz_teteles DECIMAL(15,4) NOT NULL DEFAULT 0,
  pz_elteres DECIMAL(15,4) NOT NULL DEFAULT 0,
  pz_nyitasra DECIMAL(15,4) NOT NULL DEFAULT 0,
  pz_bank DECIMAL(15,4) NOT NULL DEFAULT 0,
  pz_egeszseg DECIMAL(15,4) NOT NULL DEFAULT 0,
  pz_utalasos DECIMAL(15,4) NOT NULL DEFAULT 0,
  pz_utalvanyos DECIMAL(15,4) NOT NULL DEFAULT 0,
  pz_udul_csekk DECIMAL(15,4) NOT NULL DEFAULT 0,
  pz_storno_be DECIMAL(15,4) NOT NULL DEFAULT 0,
  pz_storno_ki DECIMAL(15,4) NOT NULL DEFAULT 0,
  pz_stornozott_be DECIMAL(15,4) NOT NULL DEFAULT 0,
  pz_stornozott_ki DECIMAL(15,4) NOT NULL DEFAULT 0,
  pz_elozonyitas DECIMAL(15,4) NOT NULL DEFAULT 0,
  pz_bank_stki DECIMAL(15,4) NOT NULL DEFAULT 0,
  pz_bank_sttbe DECIMAL(15,4) NOT NULL DEFAULT 0,
  -- A closing: the opening it closes (NULL on an opening). Unique: a shift is closed once.
  pz_nyitasid INT NULL DEFAULT NULL,
  PRIMARY KEY (pz_id),
  UNIQUE KEY ux_pzaras_opening (pz_nyitasid),
  KEY ix_pzaras_register (pz_penztar, pz_id),
  KEY ix_pzaras_club_date (kv_klubid, pz_date),
  KEY ix_pzaras_date (pz_date),
  CONSTRAINT fk_pzaras_register FOREIGN KEY (pz_penztar) REFERENCES kv_penztarak (pz_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The denominations of the count panels: coins and notes with their face values. The program only
-- reads them; they come with the database (db/seed).
CREATE TABLE IF NOT EXISTS kv_ppenzek (
  pp_id INT NOT NULL AUTO_INCREMENT,
  pp_osszeg DECIMAL(15,4) NOT NULL DEFAULT 0,
  pp_megnevezes VARCHAR(60) NOT NULL DEFAULT '',
  PRIMARY KEY (pp_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The counts of an opening or a closing: one row per denomination of the panel, zero counts included.
-- They belong to their row (the program never deletes one).
CREATE TABLE IF NOT EXISTS kv_pzaras_teteles (
  pzt_id INT NOT NULL AUTO_INCREMENT,
  pzt_zarasid INT NOT NULL,
  pzt_ppid INT NOT NULL,
  pzt_menny INT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (pzt_id),
  KEY ix_pzaras_teteles_closing (pzt_zarasid),
  CONSTRAINT fk_pzaras_teteles_closing FOREIGN KEY (pzt_zarasid) REFERENCES kv_pzaras (pz_id) ON DELETE CASCADE,
  CONSTRAINT fk_pzaras_teteles_denomination FOREIGN KEY (pzt_ppid) REFERENCES kv_ppenzek (pp_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The daily summary closings of a club's registers: one row per club and day summarised (pzo_mikorra),
-- with the day's cash items by closing group. Rows are only inserted.
CREATE TABLE IF NOT EXISTS kv_osszpzaras (
  pzo_id INT NOT NULL AUTO_INCREMENT,
  pzo_date DATETIME NULL DEFAULT NULL,
  pzo_mikorra DATE NULL DEFAULT NULL,
  pzo_login VARCHAR(80) NOT NULL DEFAULT '',
  pzo_ossz_be DECIMAL(15,4) NOT NULL DEFAULT 0,
  pzo_ossz_ki DECIMAL(15,4) NOT NULL DEFAULT 0,
  pzo_egyenleg DECIMAL(15,4) NOT NULL DEFAULT 0,
  pzo_teteles DECIMAL(15,4) NOT NULL DEFAULT 0,
  pzo_elteres DECIMAL(15,4) NOT NULL DEFAULT 0,
  pzo_osszbank DECIMAL(15,4) NOT NULL DEFAULT 0,
  pzo_osszegeszseg DECIMAL(15,4) NOT NULL DEFAULT 0,
  pzo_osszutalasos DECIMAL(15,4) NOT NULL DEFAULT 0,
  pzo_osszutalvanyos DECIMAL(15,4) NOT NULL DEFAULT 0,
  pzo_ossznyitasra DECIMAL(15,4) NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  pzo_storno_be DECIMAL(15,4) NOT NULL DEFAULT 0,
  pzo_storno_ki DECIMAL(15,4) NOT NULL DEFAULT 0,
  pzo_stornozott_be DECIMAL(15,4) NOT NULL DEFAULT 0,
  pzo_stornozott_ki DECIMAL(15,4) NOT NULL DEFAULT 0,
  pzo_nykapottpenz DECIMAL(15,4) NOT NULL DEFAULT 0,
  pzo_bank_stki DECIMAL(15,4) NOT NULL DEFAULT 0,
  pzo_bank_sttbe DECIMAL(15,4) NOT NULL DEFAULT 0,
  pzo_osszudulcsekk DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (pzo_id),
  KEY ix_osszpzaras_club_day (kv_klubid, pzo_mikorra)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The counts of a summary closing, one row per denomination.
CREATE TABLE IF NOT EXISTS kv_osszpzaras_teteles (
  pzto_id INT NOT NULL AUTO_INCREMENT,
  pzto_zarasid INT NOT NULL,
  pzto_ppid INT NOT NULL,
  pzto_menny INT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (pzto_id),
  KEY ix_osszpzaras_teteles_closing (pzto_zarasid),
  CONSTRAINT fk_osszpzaras_teteles_closing FOREIGN KEY (pzto_zarasid) REFERENCES kv_osszpzaras (pzo_id) ON DELETE CASCADE,
  CONSTRAINT fk_osszpzaras_teteles_denomination FOREIGN KEY (pzto_ppid) REFERENCES kv_ppenzek (pp_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The kinds of cash item (1 to 27): each one's name is a message key of the language tables.
CREATE TABLE IF NOT EXISTS kv_penztype (
  ptyp_id INT NOT NULL,
  ptyp_name VARCHAR(64) NOT NULL DEFAULT '',
  PRIMARY KEY (ptyp_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Cash items: every movement of money, booked on one register under its opening (pt_nyitasid, the
-- kv_pzaras row of the shift), for a client (pt_uid), a client group (pt_ucsop) or nobody. Rows are
-- never changed in amount nor deleted: a reversal is a second row (pt_storno 1, pt_elozmeny the
-- reversed item) and marks the reversed one (pt_stornozott 1, pt_kovetkezmeny the reversing row).
-- The unique key on pt_elozmeny refuses a second reversal of one item.
CREATE TABLE IF NOT EXISTS kv_ptetel (
  pt_id INT NOT NULL AUTO_INCREMENT,
  pt_date DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  pt_uid INT NULL DEFAULT NULL,
  pt_cash DECIMAL(15,4) NOT NULL DEFAULT 0,
  pt_login VARCHAR(80) NOT NULL DEFAULT '',
  pt_mire VARCHAR(1000) NOT NULL DEFAULT '',
  pt_type INT NOT NULL DEFAULT 0,
  pt_irany TINYINT NOT NULL DEFAULT 1,
  pt_okid INT NOT NULL DEFAULT 0,
  pt_storno TINYINT NOT NULL DEFAULT 0,
  pt_stornozott TINYINT NOT NULL DEFAULT 0,
  pt_elozmeny INT NULL DEFAULT NULL,
  pt_kovetkezmeny INT NULL DEFAULT NULL,
  pt_ucsop INT NULL DEFAULT NULL,
  pt_penztar INT NOT NULL,
  kv_klubid INT NOT NULL DEFAULT 0,
  pt_nyitasid INT NOT NULL,
  PRIMARY KEY (pt_id),
  UNIQUE KEY ux_ptetel_elozmeny (pt_elozmeny),
  KEY ix_ptetel_register_date (pt_penztar, pt_date),
  KEY ix_ptetel_client_date (pt_uid, pt_date),
  KEY ix_ptetel_group_date (pt_ucsop, pt_date),
  -- A club's items of a time range; it also holds what the summary closing's day sums read.
  KEY ix_ptetel_club_date (kv_klubid, pt_date, pt_type, pt_irany, pt_storno, pt_stornozott, pt_cash),
  KEY ix_ptetel_closing (pt_nyitasid, pt_type, pt_irany, pt_storno, pt_stornozott, pt_cash),
  CONSTRAINT fk_ptetel_register FOREIGN KEY (pt_penztar) REFERENCES kv_penztarak (pz_id),
  CONSTRAINT fk_ptetel_opening FOREIGN KEY (pt_nyitasid) REFERENCES kv_pzaras (pz_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Health funds, to which invoices can be made out (kv_szla_fej.szla_epid); one list for every club.
CREATE TABLE IF NOT EXISTS kv_ep (
  ep_id INT NOT NULL AUTO_INCREMENT,
  ep_nev VARCHAR(200) NOT NULL DEFAULT '',
  ep_cim VARCHAR(300) NOT NULL DEFAULT '',
  ep_szamlaszam VARCHAR(100) NOT NULL DEFAULT '',
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ep_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
