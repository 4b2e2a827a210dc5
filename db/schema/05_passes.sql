-- Tables of the passes and pricing.

-- Price categories. A client's effective category is his own, else the one of his groups with the
-- highest ak_priority, else the default one (ak_default 1). ak_negtart is how far below zero a
-- client's balance may stand, ak_negmax how far below zero a payment from the balance may take it
-- (both whole amounts).
CREATE TABLE IF NOT EXISTS kv_arkategoriak (
  ak_id INT NOT NULL AUTO_INCREMENT,
  ak_nev VARCHAR(100) NOT NULL DEFAULT '',
  ak_priority INT NOT NULL DEFAULT 0,
  ak_negtart DECIMAL(15,4) NOT NULL DEFAULT 0,
  ak_negmax DECIMAL(15,4) NOT NULL DEFAULT 0,
  ak_default TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (ak_id),
  KEY ix_arkategoriak_default (ak_default)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Sold passes, of a client (b_user) or of a client group (b_csoport); 0 where none.
CREATE TABLE IF NOT EXISTS kv_berletek (
  b_id INT NOT NULL AUTO_INCREMENT,
  b_minta INT NOT NULL DEFAULT 0,
  b_user INT NOT NULL DEFAULT 0,
  b_csoport INT NOT NULL DEFAULT 0,
  b_aktiv TINYINT NOT NULL DEFAULT 1,
  b_reszlet_date VARCHAR(16) NOT NULL DEFAULT '0',
  PRIMARY KEY (b_id),
  KEY ix_berletek_user (b_user),
  KEY ix_berletek_group (b_csoport)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Discount rules, each bound to a client, a client group or a loyalty group (0: any).
CREATE TABLE IF NOT EXISTS kv_globalkedv (
  gk_id INT NOT NULL AUTO_INCREMENT,
  gk_user INT NOT NULL DEFAULT 0,
  gk_ucsop INT NOT NULL DEFAULT 0,
  gk_pontcsop INT NOT NULL DEFAULT 0,
  PRIMARY KEY (gk_id),
  KEY ix_globalkedv_user (gk_user),
  KEY ix_globalkedv_group (gk_ucsop)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Pass templates; bm_cikkcsop is the product group the template is listed under.
CREATE TABLE IF NOT EXISTS kv_berletmintak (
  bm_id INT NOT NULL AUTO_INCREMENT,
  bm_cikkcsop INT NOT NULL DEFAULT 0,
  PRIMARY KEY (bm_id),
  KEY ix_berletmintak_cikkcsop (bm_cikkcsop)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
