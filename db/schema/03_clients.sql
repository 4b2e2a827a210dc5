-- Tables and views of the clients.

-- Client categories. uk_name is a language code (its text in kv_lng_text), uk_chrcode the short code
-- shown in the lists and on the card.
CREATE TABLE IF NOT EXISTS kv_ukategoriak (
  uk_id INT NOT NULL AUTO_INCREMENT,
  uk_name VARCHAR(64) NOT NULL DEFAULT '',
  uk_chrcode VARCHAR(4) NOT NULL DEFAULT '',
  PRIMARY KEY (uk_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Where clients heard of the club.
CREATE TABLE IF NOT EXISTS kv_media (
  md_id INT NOT NULL AUTO_INCREMENT,
  md_media VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (md_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The clients. The balance u_egyenleg (positive credit, negative debt) only ever changes by relative
-- updates. u_inaktiv 1 takes a client out of every list and lookup. u_finger is the fingerprint id
-- under which the fingerprint server keeps his finger (NULL or 0: none). Bar codes and card ids
-- compare exactly (binary, without padding: "C1 " is not "C1"), as the readers send them. u_elso is
-- the surname's initial in capitals with the Hungarian accents folded (Ö, Ő, Ó to O ...), kept by
-- the server on every write: the
-- letter bar of the client list groups and filters by it. u_nev is the display name (surname, blank,
-- given name) the list is ordered by; ix_users_list gives the ids and names of one initial from the
-- index alone (with the category, which the list's view joins on), already in that order.
CREATE TABLE IF NOT EXISTS kv_users (
  u_id INT NOT NULL AUTO_INCREMENT,
  u_kategoria INT NOT NULL DEFAULT 1,
  u_arkategoria INT NOT NULL DEFAULT 0,
  u_vonalkod VARCHAR(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  u_finger INT NULL DEFAULT NULL,
  u_tgsid VARCHAR(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  u_nevelotag VARCHAR(40) NOT NULL DEFAULT '',
  u_vezeteknev VARCHAR(100) NOT NULL DEFAULT '',
  u_keresztnev VARCHAR(100) NOT NULL DEFAULT '',
  u_szuletett VARCHAR(16) NOT NULL DEFAULT '',
  u_massag DOUBLE NOT NULL DEFAULT 0,
  u_suly DOUBLE NOT NULL DEFAULT 0,
  u_orszag VARCHAR(60) NOT NULL DEFAULT '',
  u_varos VARCHAR(100) NOT NULL DEFAULT '',
  u_irsz VARCHAR(20) NOT NULL DEFAULT '',
  u_ut VARCHAR(150) NOT NULL DEFAULT '',
  u_hsz VARCHAR(40) NOT NULL DEFAULT '',
  u_tel VARCHAR(40) NOT NULL DEFAULT '',
  u_fax VARCHAR(40) NOT NULL DEFAULT '',
  u_mobil VARCHAR(40) NOT NULL DEFAULT '',
  u_email VARCHAR(150) NOT NULL DEFAULT '',
  u_web VARCHAR(200) NOT NULL DEFAULT '',
  u_munkatel VARCHAR(40) NOT NULL DEFAULT '',
  u_munkahely VARCHAR(150) NOT NULL DEFAULT '',
  u_munkacim VARCHAR(200) NOT NULL DEFAULT '',
  u_adoszam VARCHAR(40) NOT NULL DEFAULT '',
  u_rendszam VARCHAR(60) NOT NULL DEFAULT '',
  u_foglalhat SMALLINT NOT NULL DEFAULT 0,
  u_fenykep VARCHAR(500) NOT NULL DEFAULT '',
  u_nyilatkozat SMALLINT NOT NULL DEFAULT 0,
  u_megjegyzes TEXT NOT NULL DEFAULT '',
  u_egyenleg DECIMAL(15,4) NOT NULL DEFAULT 0,
  u_nem SMALLINT NOT NULL DEFAULT 0,
  u_limit DECIMAL(15,4) NOT NULL DEFAULT 0,
  u_lastlogin VARCHAR(30) NOT NULL DEFAULT '',
  u_sorszam INT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  u_inclub INT NOT NULL DEFAULT 0,
  u_tagkod VARCHAR(64) NOT NULL DEFAULT '',
  u_media INT NOT NULL DEFAULT 0,
  u_szamlaszam VARCHAR(64) NOT NULL DEFAULT '',
  u_md5_azon VARCHAR(32) NOT NULL DEFAULT '',
  u_inaktiv TINYINT NOT NULL DEFAULT 0,
  u_kedv_pont INT NOT NULL DEFAULT 0,
  u_reg_date DATE NOT NULL DEFAULT (CURDATE()),
  u_elso CHAR(1) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin AS (
    REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(
      UPPER(LEFT(u_vezeteknev, 1)),
      'Á', 'A'), 'É', 'E'), 'Í', 'I'), 'Ó', 'O'), 'Ö', 'O'), 'Ő', 'O'), 'Ú', 'U'), 'Ü', 'U'), 'Ű', 'U')
  ) STORED,
  u_nev VARCHAR(201) AS (CONCAT(u_vezeteknev, ' ', u_keresztnev)) STORED,
  PRIMARY KEY (u_id),
  KEY ix_users_vonalkod (u_vonalkod),
  KEY ix_users_tgsid (u_tgsid),
  KEY ix_users_tel (u_tel),
  KEY ix_users_mobil (u_mobil),
  KEY ix_users_finger (u_finger),
  KEY ix_users_tagkod (u_tagkod),
  KEY ix_users_list (u_inaktiv, u_elso, u_nev, u_kategoria),
  KEY ix_users_reg_date (u_reg_date)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Client groups, shown as the code "B " and the id. ucs_egyenleg is the group's own balance (money
-- paid in for its members); ucs_uid the contact person (NULL: none).
CREATE TABLE IF NOT EXISTS kv_ucsoportok (
  ucs_id INT NOT NULL AUTO_INCREMENT,
  ucs_csoport VARCHAR(100) NOT NULL DEFAULT '',
  ucs_megjegyzes TEXT NOT NULL DEFAULT '',
  ucs_arkategoria INT NOT NULL DEFAULT 0,
  ucs_belepeslimit INT NOT NULL DEFAULT 0,
  ucs_uid INT NULL DEFAULT NULL,
  kv_klubid INT NOT NULL DEFAULT 0,
  ucs_egyenleg DECIMAL(15,4) NOT NULL DEFAULT 0,
  ucs_alair TINYINT NOT NULL DEFAULT 0,
  ucs_cegkod TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (ucs_id),
  KEY ix_ucsoportok_name (ucs_csoport),
  KEY ix_ucsoportok_contact (ucs_uid),
  CONSTRAINT fk_ucsoportok_contact FOREIGN KEY (ucs_uid) REFERENCES kv_users (u_id) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Group membership: a client is in a group once.
CREATE TABLE IF NOT EXISTS kv_ucsusers (
  uu_userid INT NOT NULL,
  uu_ucsop INT NOT NULL,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (uu_userid, uu_ucsop),
  KEY ix_ucsusers_group (uu_ucsop),
  CONSTRAINT fk_ucsusers_client FOREIGN KEY (uu_userid) REFERENCES kv_users (u_id),
  CONSTRAINT fk_ucsusers_group FOREIGN KEY (uu_ucsop) REFERENCES kv_ucsoportok (ucs_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Loyalty groups: a client belongs to the group whose range (both ends included) holds his points.
CREATE TABLE IF NOT EXISTS kv_pontcsoportok (
  pcs_id INT NOT NULL AUTO_INCREMENT,
  pcs_tol INT NOT NULL DEFAULT 0,
  pcs_ig INT NOT NULL DEFAULT 0,
  pcs_megnevezes VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (pcs_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Every client (the statements pick the active ones) with his category code, display name, address
-- and birth date for display: the client list and the client pop-ups of every screen.
CREATE OR REPLACE VIEW kw_ugyfelek_ossz AS
SELECT u_id, u_id AS id, u_sorszam, u_vonalkod, u_tgsid, uk_chrcode, u_vezeteknev, u_keresztnev,
       u_nev AS name,
       CONCAT(IFNULL(u_irsz, ''), ' ', IFNULL(u_ut, ''), ' ', IFNULL(u_hsz, '')) AS cim,
       IF(CHAR_LENGTH(u_szuletett) = 8,
          CONCAT(SUBSTRING(u_szuletett, 1, 4), '.', SUBSTRING(u_szuletett, 5, 2), '.', SUBSTRING(u_szuletett, 7, 2), '.'),
          '') AS szul,
       u_inaktiv, u_foglalhat, u_kategoria, u_elso, kv_users.kv_klubid
FROM kv_users
LEFT OUTER JOIN kv_ukategoriak ON u_kategoria = uk_id;

-- Clients with their groups, one row per membership.
CREATE OR REPLACE VIEW kw_ucsopugyf AS
SELECT u_id, u_tgsid, u_vonalkod, uk_chrcode, u_vezeteknev, u_keresztnev,
       CONCAT(IFNULL(u_vezeteknev, ''), ' ', IFNULL(u_keresztnev, '')) AS name,
       CONCAT(IFNULL(u_irsz, ''), ' ', IFNULL(u_ut, ''), ' ', IFNULL(u_hsz, '')) AS cim,
       u_szuletett,
       IF(CHAR_LENGTH(u_szuletett) = 8,
          CONCAT(SUBSTRING(u_szuletett, 1, 4), '.', SUBSTRING(u_szuletett, 5, 2), '.', SUBSTRING(u_szuletett, 7, 2), '.'),
          '') AS szul,
       u_sorszam, u_rendszam, u_megjegyzes, u_inaktiv, u_foglalhat,
       ucs_id, ucs_csoport, ucs_megjegyzes, ucs_arkategoria
FROM kv_ucsusers
JOIN kv_users ON uu_userid = u_id
JOIN kv_ucsoportok ON uu_ucsop = ucs_id
LEFT OUTER JOIN kv_ukategoriak ON u_kategoria = uk_id;

-- Group members by their serial number within the group (the reception's code search).
CREATE OR REPLACE VIEW kw_ucsop_users AS
SELECT ucs_id, u_id, u_sorszam, ucs_megjegyzes, u_inaktiv
FROM kv_ucsusers
JOIN kv_users ON uu_userid = u_id
JOIN kv_ucsoportok ON uu_ucsop = ucs_id;
