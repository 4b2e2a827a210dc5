-- Tables of the passes and pricing.

-- Price categories. A client's effective category is his own, else the one of his groups with the
-- highest ak_priority (ties to the lower group id), else the default one (ak_default 1, at most one
-- row). ak_negtart is how far below zero a client's balance may stand, ak_negmax how far below zero a
-- payment from the balance may take it (both stored as whole amounts). kv_klubid is the club that
-- created the row; no list filters by it.
CREATE TABLE IF NOT EXISTS kv_arkategoriak (
  ak_id INT NOT NULL AUTO_INCREMENT,
  ak_nev VARCHAR(100) NOT NULL DEFAULT '',
  ak_priority INT NOT NULL DEFAULT 0,
  ak_negtart DECIMAL(15,4) NOT NULL DEFAULT 0,
  ak_negmax DECIMAL(15,4) NOT NULL DEFAULT 0,
  ak_default TINYINT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ak_id),
  KEY ix_arkategoriak_default (ak_default)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Sold passes, of a client (b_user) or of a client group (b_csoport); 0 where none (a pass sold from a
-- group's balance to a member names both). Amounts are exact decimals. b_allapot: 0 normal, 1 the
-- storno copy of a cancelled pass, 2 cancelled; b_elozmeny / b_kovetkezmeny link a cancelled pass and
-- its copy (0: none). b_alkalmak and b_napok are the occasions and days bought (0: no limit of that
-- kind), b_akt_alk the occasions left; b_tol and b_ig the first and last day of validity as YYYYMMDD.
-- b_fizmod is the payment mode (0 balance, 1 cash, 2 card, 3 health fund, 4 voucher, 5 transfer,
-- 6 mixed, 7 holiday cheque, 8 instalments); b_penztetel the last cash item of the sale (0: none).
-- An instalment pass carries the day of its last instalment in b_reszlet_date (YYYYMMDD; 0 on every
-- other pass) and is switched on (b_aktiv 1) by each instalment and off by the monthly run. b_rev is
-- raised by every unit that decides on the pass under its lock (a storno, a change, an instalment): the
-- write that orders two desks, on one server and on the nodes of a cluster.
CREATE TABLE IF NOT EXISTS kv_berletek (
  b_id INT NOT NULL AUTO_INCREMENT,
  b_minta INT NOT NULL DEFAULT 0,
  b_user INT NOT NULL DEFAULT 0,
  b_csoport INT NOT NULL DEFAULT 0,
  b_alkalmak INT NOT NULL DEFAULT 0,
  b_napok INT NOT NULL DEFAULT 0,
  b_netto DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_afa INT NOT NULL DEFAULT 0,
  b_brutto DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_arkat INT NOT NULL DEFAULT 0,
  b_akar DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_kedvezmeny DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_visszaforgat DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_kedv DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_kedvo DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_vkedv DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_vkedvo DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_eladas DATETIME NULL DEFAULT NULL,
  b_tol VARCHAR(8) NOT NULL DEFAULT '',
  b_ig VARCHAR(8) NOT NULL DEFAULT '',
  b_allapot TINYINT NOT NULL DEFAULT 0,
  b_elozmeny INT NOT NULL DEFAULT 0,
  b_kovetkezmeny INT NOT NULL DEFAULT 0,
  b_login VARCHAR(80) NOT NULL DEFAULT '',
  b_akt_alk INT NOT NULL DEFAULT 0,
  b_fizmod INT NOT NULL DEFAULT 0,
  b_mod TINYINT NOT NULL DEFAULT 0,
  b_penztar INT NOT NULL DEFAULT 0,
  b_penztetel INT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  b_edzoid INT NOT NULL DEFAULT 0,
  b_osszbelep INT NOT NULL DEFAULT 0,
  b_szamla INT NOT NULL DEFAULT 0,
  b_aktiv TINYINT NOT NULL DEFAULT 1,
  b_reszlet_date INT NOT NULL DEFAULT 0,
  b_rev INT UNSIGNED NOT NULL DEFAULT 0,
  PRIMARY KEY (b_id),
  KEY ix_berletek_user (b_user, b_allapot, b_ig),
  KEY ix_berletek_group (b_csoport, b_allapot, b_ig),
  KEY ix_berletek_eladas (b_eladas),
  KEY ix_berletek_minta (b_minta),
  KEY ix_berletek_arkat (b_arkat),
  KEY ix_berletek_reszlet (b_reszlet_date, b_aktiv)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- One row per instalment paid on an instalment pass: its client (0 for a group's pass), the pass and
-- the cash item that booked it.
CREATE TABLE IF NOT EXISTS kv_reszlet_fiz (
  rf_id INT NOT NULL AUTO_INCREMENT,
  rf_userid INT NOT NULL DEFAULT 0,
  rf_berletid INT NOT NULL DEFAULT 0,
  rf_ptetelid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (rf_id),
  KEY ix_reszlet_fiz_berlet (rf_berletid),
  KEY ix_reszlet_fiz_ptetel (rf_ptetelid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- One row per monthly switch-off of the instalment passes, with its day (YYYYMMDD); one run a day.
CREATE TABLE IF NOT EXISTS kv_reszlet_datum (
  rd_id INT NOT NULL AUTO_INCREMENT,
  rd_datum CHAR(8) NOT NULL,
  PRIMARY KEY (rd_id),
  UNIQUE KEY ux_reszlet_datum (rd_datum)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Discount rules: a percentage (gk_szazalek, 10 is 10 %) and an amount (gk_osszeg) off the gross price,
-- or, with gk_visszaforgat 1, credited to the client's balance as a rebate. A rule applies while every
-- condition holds: gk_interval 0, or 1 and today within gk_start..gk_stop (both included); the client
-- (gk_user), client group (gk_ucsop), price category (gk_arkat), product category (gk_cikkat; such a
-- rule never applies to a pass), product group (gk_cikkcsop) and loyalty group (gk_pontcsop) equal
-- the sale's or are 0 (any; NULL reads as 0 too).
CREATE TABLE IF NOT EXISTS kv_globalkedv (
  gk_id INT NOT NULL AUTO_INCREMENT,
  gk_szazalek DECIMAL(15,4) NOT NULL DEFAULT 0,
  gk_osszeg DECIMAL(15,4) NOT NULL DEFAULT 0,
  gk_visszaforgat TINYINT NOT NULL DEFAULT 0,
  gk_interval TINYINT NOT NULL DEFAULT 0,
  gk_start DATE NULL DEFAULT NULL,
  gk_stop DATE NULL DEFAULT NULL,
  gk_user INT NOT NULL DEFAULT 0,
  gk_ucsop INT NOT NULL DEFAULT 0,
  gk_arkat INT NOT NULL DEFAULT 0,
  gk_cikkat INT NOT NULL DEFAULT 0,
  gk_cikkcsop INT NOT NULL DEFAULT 0,
  gk_pontcsop INT NOT NULL DEFAULT 0,
  gk_login VARCHAR(80) NOT NULL DEFAULT '',
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (gk_id),
  KEY ix_globalkedv_match (gk_user, gk_ucsop, gk_arkat),
  KEY ix_globalkedv_group (gk_ucsop),
  KEY ix_globalkedv_arkat (gk_arkat)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Pass templates. bm_alkalmak and bm_napok are the occasions and days a pass gets (0: no limit, not
-- both); bm_csoportos its type (kv_bm_typ); bm_cikkcsop the product group it is listed under (the
-- discount rules match on it); bm_vezerlo_szolg the product a controller switches for it (0: none);
-- bm_tol and bm_ig the daily entry window as HHMM; bm_ossz_db how many may be sold (0: no limit) and
-- bm_akt_db how many were; bm_reszlet_ar one instalment. bm_vonalkod is unique (NULL: none yet).
CREATE TABLE IF NOT EXISTS kv_berletmintak (
  bm_id INT NOT NULL AUTO_INCREMENT,
  bm_name VARCHAR(100) NOT NULL DEFAULT '',
  bm_alkalmak INT NOT NULL DEFAULT 0,
  bm_napok INT NOT NULL DEFAULT 0,
  bm_csoportos INT NOT NULL DEFAULT 0,
  bm_afa INT NOT NULL DEFAULT 0,
  bm_vonalkod VARCHAR(50) NULL DEFAULT NULL,
  bm_cikkcsop INT NOT NULL DEFAULT 0,
  bm_aktiv TINYINT NOT NULL DEFAULT 1,
  kv_klubid INT NOT NULL DEFAULT 0,
  bm_vezerlo_szolg INT NOT NULL DEFAULT 0,
  bm_tol CHAR(4) NOT NULL DEFAULT '0000',
  bm_ig CHAR(4) NOT NULL DEFAULT '0000',
  bm_csucsidon_kivul TINYINT NOT NULL DEFAULT 0,
  bm_ucsop_egyenleg TINYINT NOT NULL DEFAULT 0,
  bm_ossz_db INT NOT NULL DEFAULT 0,
  bm_akt_db INT NOT NULL DEFAULT 0,
  bm_reszlet TINYINT NOT NULL DEFAULT 0,
  bm_reszlet_ar INT NOT NULL DEFAULT 0,
  PRIMARY KEY (bm_id),
  UNIQUE KEY ux_berletmintak_vonalkod (bm_vonalkod),
  KEY ix_berletmintak_cikkcsop (bm_cikkcsop),
  KEY ix_berletmintak_list (bm_aktiv, bm_name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The gross price of a pass template in a price category: one row per pair.
CREATE TABLE IF NOT EXISTS kv_bm_arkat (
  bma_berletminta INT NOT NULL,
  bma_arkat INT NOT NULL,
  bma_brutto DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (bma_berletminta, bma_arkat),
  KEY ix_bm_arkat_arkat (bma_arkat)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Pass types: bmt_name is a message key. The reception desk treats 2 (group classes), 3 (a room) and
-- 4, 5 (a personal trainer) apart.
CREATE TABLE IF NOT EXISTS kv_bm_typ (
  bmt_id INT NOT NULL,
  bmt_name VARCHAR(50) NOT NULL DEFAULT '',
  PRIMARY KEY (bmt_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The pass list: one row per pass with its template's and owner's names. erv is 1 for a pass the desk
-- can use: a normal one (state 0) whose days (or missing day limit) include today and that has
-- occasions left (or no occasion limit). allapot is the message key of the state.
CREATE OR REPLACE VIEW kw_berletek AS
SELECT b.b_id, b.b_minta, m.bm_name,
       ELT(b.b_allapot + 1, 'ball_0', 'ball_1', 'ball_2') AS allapot,
       IF(b.b_user = 0, '', CONCAT(IFNULL(u.u_vezeteknev, ''), ' ', IFNULL(u.u_keresztnev, ''))) AS name,
       IFNULL(g.ucs_csoport, '') AS ucs_csoport,
       b.b_alkalmak, b.b_akt_alk, b.b_osszbelep, b.b_brutto, b.b_tol, b.b_ig, b.b_napok, b.b_fizmod,
       b.b_aktiv, b.b_reszlet_date, b.kv_klubid, b.b_penztetel,
       IF(b.b_allapot = 0
          AND (b.b_napok = 0 OR (b.b_tol <= DATE_FORMAT(CURDATE(), '%Y%m%d')
                                 AND b.b_ig >= DATE_FORMAT(CURDATE(), '%Y%m%d')))
          AND (b.b_alkalmak = 0 OR b.b_akt_alk > 0), 1, 0) AS erv,
       b.b_allapot, b.b_user, b.b_csoport, b.b_eladas AS f_eladas_date
FROM kv_berletek b
LEFT JOIN kv_berletmintak m ON m.bm_id = b.b_minta
LEFT JOIN kv_users u ON u.u_id = b.b_user
LEFT JOIN kv_ucsoportok g ON g.ucs_id = b.b_csoport;

-- One pass as the pass screen loads it (the current pass), in the order of its record.
CREATE OR REPLACE VIEW kw_berletek_full AS
SELECT b.b_id, b.b_minta, IFNULL(m.bm_name, '') AS bm_name, b.b_user,
       IF(b.b_user = 0, '', CONCAT(IFNULL(u.u_vezeteknev, ''), ' ', IFNULL(u.u_keresztnev, ''))) AS name,
       b.b_csoport, IFNULL(g.ucs_csoport, '') AS ucs_csoport, b.b_alkalmak, b.b_napok, b.b_tol, b.b_ig,
       b.b_arkat, IFNULL(a.ak_nev, '') AS ak_nev, b.b_akt_alk, b.b_edzoid, b.b_elozmeny, b.b_kovetkezmeny,
       b.b_penztar, b.b_penztetel, b.b_kedv, b.b_kedvo, b.b_vkedv, b.b_vkedvo, b.b_akar, b.b_visszaforgat,
       b.b_brutto
FROM kv_berletek b
LEFT JOIN kv_berletmintak m ON m.bm_id = b.b_minta
LEFT JOIN kv_users u ON u.u_id = b.b_user
LEFT JOIN kv_ucsoportok g ON g.ucs_id = b.b_csoport
LEFT JOIN kv_arkategoriak a ON a.ak_id = b.b_arkat;
