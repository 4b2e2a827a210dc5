-- Tables of the application core.

-- Operators who may log in by fingerprint or bar code. ql_pwd holds the login's password in the
-- stored-password cipher's text form (Base64 of AES-256 blocks: 24, 44, 64 ... characters); empty
-- means no password. The pre-login account reads this table before anybody has logged in.
CREATE TABLE IF NOT EXISTS kv_quicklogin (
  ql_id INT NOT NULL AUTO_INCREMENT,
  ql_name VARCHAR(80) NOT NULL DEFAULT '',
  ql_pwd VARCHAR(255) NOT NULL DEFAULT '',
  ql_fingerid INT NOT NULL DEFAULT 0,
  ql_vonalkod VARCHAR(64) NOT NULL DEFAULT '',
  ql_uid INT NULL DEFAULT NULL,
  ql_jogosultsagmod INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ql_id),
  UNIQUE KEY uq_quicklogin_name (ql_name),
  KEY ix_quicklogin_uid (ql_uid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The languages a workstation may offer, by code, with their names.
CREATE TABLE IF NOT EXISTS kv_nyelvek (
  ny_code VARCHAR(16) NOT NULL,
  ny_leiras VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (ny_code)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
