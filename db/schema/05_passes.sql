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

-- Sold passes, of a client (b_user) or of a client group (b_csoport); 0 where none.
CREATE TABLE IF NOT EXISTS kv_berletek (
  b_id INT NOT NULL AUTO_INCREMENT,
  b_minta INT NOT NULL DEFAULT 0,
  b_user INT NOT NULL DEFAULT 0,
  b_csoport INT NOT NULL DEFAULT 0,
  b_brutto DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_visszaforgat DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_eladas DATETIME NULL DEFAULT NULL,
  b_allapot TINYINT NOT NULL DEFAULT 0,
  b_login VARCHAR(80) NOT NULL DEFAULT '',
  b_fizmod INT NOT NULL DEFAULT 0,
  b_aktiv TINYINT NOT NULL DEFAULT 1,
  b_reszlet_date VARCHAR(16) NOT NULL DEFAULT '0',
  b_arkat INT NOT NULL DEFAULT 0,
  b_alkalmak INT NOT NULL DEFAULT 0,
  b_napok INT NOT NULL DEFAULT 0,
  b_tol CHAR(8) NOT NULL DEFAULT '',
  b_ig CHAR(8) NOT NULL DEFAULT '',
  b_akt_alk INT NOT NULL DEFAULT 0,
  b_osszbelep INT NOT NULL DEFAULT 0,
  b_szamla INT NOT NULL DEFAULT 0,
  PRIMARY KEY (b_id),
  KEY ix_berletek_user (b_user),
  KEY ix_berletek_group (b_csoport),
  KEY ix_berletek_minta (b_minta),
  KEY ix_berletek_arkat (b_arkat)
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
