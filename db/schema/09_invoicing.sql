-- Tables of the invoicing.

-- Invoice headers; szla_epid names the health fund the invoice is made out to (0: none).
CREATE TABLE IF NOT EXISTS kv_szla_fej (
  szla_id INT NOT NULL AUTO_INCREMENT,
  szla_epid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (szla_id),
  KEY ix_szla_fej_ep (szla_epid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
