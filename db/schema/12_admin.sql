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
