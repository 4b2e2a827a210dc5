-- Tables of the buffet, products and stock.

-- Stores; their ids are unique over all clubs.
CREATE TABLE IF NOT EXISTS kv_raktarak (
  rakt_id INT NOT NULL AUTO_INCREMENT,
  rakt_name VARCHAR(100) NOT NULL DEFAULT '',
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (rakt_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Buffet sales (heads), their lines and the open carts, each of a client (0: no client).
CREATE TABLE IF NOT EXISTS kv_bufehead (
  bh_id INT NOT NULL AUTO_INCREMENT,
  bh_user INT NOT NULL DEFAULT 0,
  PRIMARY KEY (bh_id),
  KEY ix_bufehead_user (bh_user)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE IF NOT EXISTS kv_bufe (
  b_id INT NOT NULL AUTO_INCREMENT,
  b_head INT NOT NULL DEFAULT 0,
  b_userid INT NOT NULL DEFAULT 0,
  b_cikk INT NOT NULL DEFAULT 0,
  b_menny DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (b_id),
  KEY ix_bufe_head (b_head),
  KEY ix_bufe_user (b_userid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE IF NOT EXISTS kv_bufe_temp (
  bt_id INT NOT NULL AUTO_INCREMENT,
  bt_userid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (bt_id),
  KEY ix_bufe_temp_user (bt_userid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Products; c_mach_type is the device type of a product that switches a controller channel (0: none).
CREATE TABLE IF NOT EXISTS kv_cikk (
  c_id INT NOT NULL AUTO_INCREMENT,
  c_mach_type INT NOT NULL DEFAULT 0,
  PRIMARY KEY (c_id),
  KEY ix_cikk_mach_type (c_mach_type)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
