-- Tables of the buffet, products and stock.

-- Stores; their ids are unique over all clubs.
CREATE TABLE IF NOT EXISTS kv_raktarak (
  rakt_id INT NOT NULL AUTO_INCREMENT,
  rakt_name VARCHAR(100) NOT NULL DEFAULT '',
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (rakt_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
