-- Tables of the invoicing.

-- Payment methods of invoices (not the payment means of the selling screens): a name and the days from
-- the fulfilment date to the due date. A built-in row (fiz_fix 1) holds in fiz_mod the message key of
-- its name, shown in the current language.
CREATE TABLE IF NOT EXISTS kv_fiz_mod (
  fiz_id INT NOT NULL AUTO_INCREMENT,
  fiz_mod VARCHAR(100) NOT NULL DEFAULT '',
  fiz_hatido INT NOT NULL DEFAULT 0,
  fiz_fix TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (fiz_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Invoice types: the default payment method and the numbering series of an invoice. Numbers run per
-- series and club, so several types may share a series. A built-in row (tipus_fix 1) holds in
-- tipus_nev the message key of its name.
CREATE TABLE IF NOT EXISTS kv_szla_tipus (
  tipus_id INT NOT NULL AUTO_INCREMENT,
  tipus_nev VARCHAR(100) NOT NULL DEFAULT '',
  tipus_fizmod INT NOT NULL,
  tipus_sorszamoszto INT NOT NULL DEFAULT 0,
  tipus_fix TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (tipus_id),
  KEY ix_szla_tipus_fizmod (tipus_fizmod),
  CONSTRAINT fk_szla_tipus_fizmod FOREIGN KEY (tipus_fizmod) REFERENCES kv_fiz_mod (fiz_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Invoice headers. szla_szam is the number in the series of the type and the club (kv_klubid) of the
-- invoice; szla_epid names the health fund the invoice is made out to (0: none), szla_vevo_id the
-- client named on a health-fund invoice (0: none). szla_print counts the copies of the latest print
-- run, szla_ossz_print the runs (0: never printed). A storno invoice has state 1 and points to the
-- reversed one (szla_elozmeny), which has state 2 and points back (szla_kovetkezmeny).
CREATE TABLE IF NOT EXISTS kv_szla_fej (
  szla_id INT NOT NULL AUTO_INCREMENT,
  szla_tipus_id INT NOT NULL,
  szla_epid INT NOT NULL DEFAULT 0,
  szla_szam INT NOT NULL DEFAULT 0,
  szla_fiz_mod INT NOT NULL,
  szla_kelt DATE NULL DEFAULT NULL,
  szla_telj DATE NULL DEFAULT NULL,
  szla_hat DATE NULL DEFAULT NULL,
  szla_vevo_id INT NOT NULL DEFAULT 0,
  szla_vevo_cegnev VARCHAR(200) NOT NULL DEFAULT '',
  szla_vevo_ugyfelnev VARCHAR(200) NOT NULL DEFAULT '',
  szla_vevo_ugyfelkod VARCHAR(50) NOT NULL DEFAULT '',
  szla_vevo_ugyfelcim VARCHAR(250) NOT NULL DEFAULT '',
  szla_vevo_szlsz VARCHAR(100) NOT NULL DEFAULT '',
  szla_kiall_login VARCHAR(80) NOT NULL DEFAULT '',
  szla_megj VARCHAR(1000) NOT NULL DEFAULT '',
  szla_workstation VARCHAR(100) NOT NULL DEFAULT '',
  szla_print INT NOT NULL DEFAULT 0,
  szla_ossz_print INT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  szla_allapot TINYINT NOT NULL DEFAULT 0,
  szla_elozmeny INT NOT NULL DEFAULT 0,
  szla_kovetkezmeny INT NOT NULL DEFAULT 0,
  PRIMARY KEY (szla_id),
  KEY ix_szla_fej_ep (szla_epid),
  KEY ix_szla_fej_tipus (szla_tipus_id),
  KEY ix_szla_fej_fizmod (szla_fiz_mod),
  KEY ix_szla_fej_szam (szla_szam),
  KEY ix_szla_fej_kelt (szla_kelt),
  CONSTRAINT fk_szla_fej_tipus FOREIGN KEY (szla_tipus_id) REFERENCES kv_szla_tipus (tipus_id),
  CONSTRAINT fk_szla_fej_fizmod FOREIGN KEY (szla_fiz_mod) REFERENCES kv_fiz_mod (fiz_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Invoice lines: a pass (a_tetel_tipus 1, a_tetel_kod its b_id) or a buffet sale line (2, the b_id of
-- kv_bufe) with its quantity (negative on a storno invoice), VAT rate as a fraction and net unit price.
-- A staged line has head id 0 and belongs to the login, workstation and club that staged it.
CREATE TABLE IF NOT EXISTS kv_szla_tetelek (
  a_tetel_id INT NOT NULL AUTO_INCREMENT,
  a_tetel_fej_id INT NOT NULL DEFAULT 0,
  a_tetel_sorszam INT NOT NULL DEFAULT 0,
  a_tetel_kod INT NOT NULL DEFAULT 0,
  a_tetel_tipus TINYINT NOT NULL DEFAULT 0,
  a_tetel_menny INT NOT NULL DEFAULT 0,
  a_tetel_afa DECIMAL(4,2) NOT NULL DEFAULT 0,
  a_tetel_ear_netto DECIMAL(15,2) NOT NULL DEFAULT 0,
  a_tetel_login VARCHAR(80) NOT NULL DEFAULT '',
  a_tetel_workstation VARCHAR(100) NOT NULL DEFAULT '',
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (a_tetel_id),
  KEY ix_szla_tetelek_fej (a_tetel_fej_id, a_tetel_login, a_tetel_workstation, kv_klubid, a_tetel_sorszam),
  KEY ix_szla_tetelek_item (a_tetel_tipus, a_tetel_kod)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The numbers given: one row per number of a series (the type's tipus_sorszamoszto) in a club, with
-- the invoice it went to. A number is never given twice nor given back.
CREATE TABLE IF NOT EXISTS kv_szla_szam (
  szla_sz_id INT NOT NULL AUTO_INCREMENT,
  szla_sz_szam INT NOT NULL DEFAULT 0,
  szla_sz_sorszamtip INT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  szla_sz_szla_id INT NOT NULL DEFAULT 0,
  PRIMARY KEY (szla_sz_id),
  UNIQUE KEY ux_szla_szam (szla_sz_sorszamtip, kv_klubid, szla_sz_szam),
  KEY ix_szla_szam_szla (szla_sz_szla_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The counter of each series and club: the last number given. A save locks its row, raises it and
-- records the number in the same unit, so two desks never take one number and a rolled-back save
-- leaves no hole.
CREATE TABLE IF NOT EXISTS kv_szla_sorozat (
  szs_sorszamtip INT NOT NULL,
  kv_klubid INT NOT NULL,
  szs_utolso INT NOT NULL DEFAULT 0,
  PRIMARY KEY (szs_sorszamtip, kv_klubid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
