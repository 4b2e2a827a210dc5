-- Tables of the cash desk.

-- Cash registers.
CREATE TABLE IF NOT EXISTS kv_penztarak (
  pz_id INT NOT NULL AUTO_INCREMENT,
  pz_name VARCHAR(100) NOT NULL DEFAULT '',
  kv_klubid INT NOT NULL DEFAULT 0,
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
  PRIMARY KEY (pz_id),
  KEY ix_pzaras_register (pz_penztar, pz_id),
  KEY ix_pzaras_club_date (kv_klubid, pz_date),
  CONSTRAINT fk_pzaras_register FOREIGN KEY (pz_penztar) REFERENCES kv_penztarak (pz_id)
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
  KEY ix_ptetel_club_date (kv_klubid, pt_date),
  KEY ix_ptetel_closing (pt_nyitasid, pt_type, pt_irany, pt_storno, pt_stornozott, pt_cash),
  CONSTRAINT fk_ptetel_register FOREIGN KEY (pt_penztar) REFERENCES kv_penztarak (pz_id),
  CONSTRAINT fk_ptetel_opening FOREIGN KEY (pt_nyitasid) REFERENCES kv_pzaras (pz_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
