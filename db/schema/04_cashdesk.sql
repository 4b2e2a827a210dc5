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
