-- Tables of the administration.

-- Clubs: the club of a row is its kv_klubid column (the id of this table); a club's company data are
-- the seller of its invoices.
CREATE TABLE IF NOT EXISTS kv_klubid (
  ki_id INT NOT NULL AUTO_INCREMENT,
  ki_name VARCHAR(100) NOT NULL DEFAULT '',
  ki_cim VARCHAR(200) NOT NULL DEFAULT '',
  ki_cegnev VARCHAR(200) NOT NULL DEFAULT '',
  ki_adoszam VARCHAR(40) NOT NULL DEFAULT '',
  ki_szamlaszam VARCHAR(60) NOT NULL DEFAULT '',
  ki_email VARCHAR(200) NOT NULL DEFAULT '',
  PRIMARY KEY (ki_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Workstations: the computers from which operators may work, by the name under which the database
-- server sees each (the host part of the accounts made for it). The server compares host names without
-- regard to case, and so does the name's key.
CREATE TABLE IF NOT EXISTS kv_munkaallomasok (
  mu_id INT NOT NULL AUTO_INCREMENT,
  mu_name VARCHAR(255) NOT NULL DEFAULT '',
  PRIMARY KEY (mu_id),
  UNIQUE KEY uq_munkaallomas_name (mu_name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The workstations a login may work on: a row stands for the login's account at the workstation's host.
CREATE TABLE IF NOT EXISTS kv_login_workstation (
  lw_loginid INT NOT NULL,
  lw_muid INT NOT NULL,
  PRIMARY KEY (lw_loginid, lw_muid),
  KEY ix_login_workstation_mu (lw_muid),
  CONSTRAINT fk_login_workstation_login FOREIGN KEY (lw_loginid) REFERENCES kv_quicklogin (ql_id),
  CONSTRAINT fk_login_workstation_mu FOREIGN KEY (lw_muid) REFERENCES kv_munkaallomasok (mu_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The document archive: files by their path as the workstation that added them saw it, with a
-- description; shared by every workstation and club.
CREATE TABLE IF NOT EXISTS kv_irattar (
  it_id INT NOT NULL AUTO_INCREMENT,
  it_utvonal TEXT NOT NULL DEFAULT '',
  it_megnevezes VARCHAR(255) NOT NULL DEFAULT '',
  PRIMARY KEY (it_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
