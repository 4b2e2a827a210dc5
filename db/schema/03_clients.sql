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
-- given name) the list is ordered by; ix_users_list gives the ids, names and booking flags of one
-- initial from the index alone (with the category, which the list's view joins on), already in that order;
-- ix_users_surname serves the label sheets' surname and given-name prefixes. u_kosarrev is raised by
-- every change of the client's buffet cart and by its sale: the write that orders them, on one server
-- and on the nodes of a cluster.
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
  u_kosarrev INT UNSIGNED NOT NULL DEFAULT 0,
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
  KEY ix_users_list (u_inaktiv, u_elso, u_nev, u_kategoria, u_foglalhat),
  KEY ix_users_reg_date (u_reg_date),
  KEY ix_users_surname (u_inaktiv, u_vezeteknev, u_keresztnev),
  -- The reception desk's name lists: the active clients in the order of their names, from the index.
  KEY ix_users_name (u_inaktiv, u_nev, u_kategoria)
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

-- The counter of fingerprint ids: one row (fs_id 1), whose lock puts the desks that choose a new id one
-- after the other; fs_last is the last id handed out, which is never handed out again.
CREATE TABLE IF NOT EXISTS kv_fingerseq (
  fs_id TINYINT NOT NULL,
  fs_last INT NOT NULL DEFAULT 0,
  PRIMARY KEY (fs_id)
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

-- The ready-made name lists of the reception desk, each over the active clients. Staff are the clients
-- of the categories 5, 6 and 7 (employees and the two kinds of trainers); kw_ugyf holds everybody else,
-- kw_cegesugyf the clients who belong to a client group (a company), once each.
CREATE OR REPLACE VIEW kw_dolgozok AS
SELECT u_id, u_tgsid, uk_chrcode, name, szul, cim, u_kategoria AS uk_id, u_vonalkod, u_sorszam,
       u_vezeteknev, u_keresztnev
FROM kw_ugyfelek_ossz
WHERE u_inaktiv = 0 AND u_kategoria IN (5, 6, 7);

CREATE OR REPLACE VIEW kw_ugyf AS
SELECT u_id, u_tgsid, uk_chrcode, name, szul, cim, u_kategoria AS uk_id, u_vonalkod, u_sorszam
FROM kw_ugyfelek_ossz
WHERE u_inaktiv = 0 AND u_kategoria NOT IN (5, 6, 7);

CREATE OR REPLACE VIEW kw_cegesugyf AS
SELECT u_id, u_tgsid, uk_chrcode, name, szul, cim, u_kategoria AS uk_id, u_vonalkod, u_sorszam
FROM kw_ugyfelek_ossz
WHERE u_inaktiv = 0 AND EXISTS (SELECT 1 FROM kv_ucsusers WHERE uu_userid = kw_ugyfelek_ossz.u_id);

-- The signatures of the entries of groups that require one: ala_belepid is the entry's kb_id (no
-- foreign key: the entry list deletes entries), ala_alairas the picture as a 1-bit BMP file,
-- ala_width and ala_height its size in pixels.
CREATE TABLE IF NOT EXISTS kv_alairasok (
  ala_id INT NOT NULL AUTO_INCREMENT,
  ala_belepid INT NOT NULL DEFAULT 0,
  ala_alairas MEDIUMBLOB NULL DEFAULT NULL,
  ala_width INT NOT NULL DEFAULT 0,
  ala_height INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ala_id),
  KEY ix_alairasok_belepid (ala_belepid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Name days: for each given name (compared as a whole with u_keresztnev) its days of the year, a list
-- such as "03-08*,05-17" (month-day, "*" marks a day).
CREATE TABLE IF NOT EXISTS kv_nevnapok (
  nn_nevnap INT NOT NULL AUTO_INCREMENT,
  nn_nev VARCHAR(100) NOT NULL DEFAULT '',
  nn_date VARCHAR(255) NOT NULL DEFAULT '',
  PRIMARY KEY (nn_nevnap),
  KEY ix_nevnapok_nev (nn_nev)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- CRM contacts: a register of its own beside the clients, seen by every club. Numbers typed that are
-- not numbers are stored as 0. cu_elso is the surname's initial folded as u_elso: the letter bar
-- groups and filters by it, so a surname beginning with Ö or Ű is under O or U. The two list indexes
-- hold every column the list shows, so a letter's list (or all of them) is read from an index alone.
CREATE TABLE IF NOT EXISTS kv_crm_ugyfelek (
  cu_id INT NOT NULL AUTO_INCREMENT,
  cu_nevelotag VARCHAR(40) NOT NULL DEFAULT '',
  cu_vezeteknev VARCHAR(100) NOT NULL DEFAULT '',
  cu_keresztnev VARCHAR(100) NOT NULL DEFAULT '',
  cu_szuletett_datum VARCHAR(32) NOT NULL DEFAULT '',
  cu_szuletett_varos VARCHAR(100) NOT NULL DEFAULT '',
  cu_massag INT NOT NULL DEFAULT 0,
  cu_suly INT NOT NULL DEFAULT 0,
  cu_orszag VARCHAR(60) NOT NULL DEFAULT '',
  cu_varos VARCHAR(100) NOT NULL DEFAULT '',
  cu_irsz INT NOT NULL DEFAULT 0,
  cu_ut VARCHAR(150) NOT NULL DEFAULT '',
  cu_hsz VARCHAR(40) NOT NULL DEFAULT '',
  cu_tel VARCHAR(40) NOT NULL DEFAULT '',
  cu_fax VARCHAR(40) NOT NULL DEFAULT '',
  cu_mobil VARCHAR(40) NOT NULL DEFAULT '',
  cu_email VARCHAR(150) NOT NULL DEFAULT '',
  cu_web VARCHAR(200) NOT NULL DEFAULT '',
  cu_munkatel VARCHAR(40) NOT NULL DEFAULT '',
  cu_munkahely VARCHAR(150) NOT NULL DEFAULT '',
  cu_munkacim VARCHAR(200) NOT NULL DEFAULT '',
  cu_adoszam VARCHAR(40) NOT NULL DEFAULT '',
  cu_rendszam VARCHAR(60) NOT NULL DEFAULT '',
  cu_szamlaszam VARCHAR(64) NOT NULL DEFAULT '',
  cu_nem SMALLINT NOT NULL DEFAULT 0,
  cu_media VARCHAR(150) NOT NULL DEFAULT '',
  cu_elso CHAR(1) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin AS (
    REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(
      UPPER(LEFT(cu_vezeteknev, 1)),
      'Á', 'A'), 'É', 'E'), 'Í', 'I'), 'Ó', 'O'), 'Ö', 'O'), 'Ő', 'O'), 'Ú', 'U'), 'Ü', 'U'), 'Ű', 'U')
  ) STORED,
  PRIMARY KEY (cu_id),
  KEY ix_crm_ugyfelek_list (cu_elso, cu_vezeteknev, cu_keresztnev, cu_tel, cu_email),
  KEY ix_crm_ugyfelek_all (cu_vezeteknev, cu_keresztnev, cu_tel, cu_email)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- CRM questionnaires: the questionnaire, its questions (ck_tipus n: the answer type whose text is
-- the language code "ktip_<n>"; -1 none) and the answer options of each question. No club column:
-- every club sees every questionnaire. A child never outlives its parent.
CREATE TABLE IF NOT EXISTS kv_crm_kerdoiv_fejlec (
  ckf_id INT NOT NULL AUTO_INCREMENT,
  ckf_kerdoiv_neve VARCHAR(200) NOT NULL DEFAULT '',
  ckf_login VARCHAR(80) NOT NULL DEFAULT '',
  ckf_datum DATETIME NULL DEFAULT NULL,
  PRIMARY KEY (ckf_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE IF NOT EXISTS kv_crm_kerdes (
  ck_id INT NOT NULL AUTO_INCREMENT,
  ckf_id INT NOT NULL,
  ck_kerdes TEXT NOT NULL DEFAULT '',
  ck_tipus INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ck_id),
  KEY ix_crm_kerdes_kerdoiv (ckf_id),
  CONSTRAINT fk_crm_kerdes_kerdoiv FOREIGN KEY (ckf_id) REFERENCES kv_crm_kerdoiv_fejlec (ckf_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE IF NOT EXISTS kv_crm_kerdes_tipus (
  ckt_id INT NOT NULL AUTO_INCREMENT,
  ck_id INT NOT NULL,
  ckf_id INT NOT NULL,
  ckt_szoveg VARCHAR(250) NOT NULL DEFAULT '',
  PRIMARY KEY (ckt_id),
  KEY ix_crm_kerdes_tipus_kerdes (ck_id),
  KEY ix_crm_kerdes_tipus_kerdoiv (ckf_id),
  CONSTRAINT fk_crm_kerdes_tipus_kerdes FOREIGN KEY (ck_id) REFERENCES kv_crm_kerdes (ck_id),
  CONSTRAINT fk_crm_kerdes_tipus_kerdoiv FOREIGN KEY (ckf_id) REFERENCES kv_crm_kerdoiv_fejlec (ckf_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
