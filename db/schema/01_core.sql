-- Tables of the application core.

-- Operators who may log in by fingerprint or bar code. ql_pwd holds the login's password in the
-- stored-password cipher's text form (Base64 of AES-256 blocks: 24, 44, 64 ... characters); empty
-- means no password. The pre-login account reads this table before anybody has logged in. ql_vprev
-- counts the copies onto the login's list of disabled controls: a copy writes it first, so that two
-- copies onto one login are ordered, on one server or on the nodes of a cluster.
CREATE TABLE IF NOT EXISTS kv_quicklogin (
  ql_id INT NOT NULL AUTO_INCREMENT,
  ql_name VARCHAR(80) NOT NULL DEFAULT '',
  ql_pwd VARCHAR(255) NOT NULL DEFAULT '',
  ql_fingerid INT NOT NULL DEFAULT 0,
  ql_vonalkod VARCHAR(64) NOT NULL DEFAULT '',
  ql_uid INT NULL DEFAULT NULL,
  ql_jogosultsagmod INT NOT NULL DEFAULT 0,
  ql_vprev INT NOT NULL DEFAULT 0,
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

-- Message texts: the text of a message key in a language. A key is looked up without regard to case.
CREATE TABLE IF NOT EXISTS kv_lng_text (
  lt_lngcode VARCHAR(16) NOT NULL,
  lt_code VARCHAR(64) NOT NULL,
  lt_text TEXT NOT NULL,
  PRIMARY KEY (lt_lngcode, lt_code)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Component texts: the text, hint and caption of a control in a language. A control is keyed by its
-- name and its parent path (the names of its parents, outermost first, joined by ";"); its class name
-- is stored as the screens know it ("TEdit", "TSpeedButton"). The rows of the language "code" are the
-- master list of every control (l_text and l_caption its name, l_hint its running number).
CREATE TABLE IF NOT EXISTS kv_lng (
  l_id INT NOT NULL AUTO_INCREMENT,
  l_component VARCHAR(100) NOT NULL DEFAULT '',
  l_classname VARCHAR(60) NOT NULL DEFAULT '',
  l_parents VARCHAR(500) NOT NULL DEFAULT '',
  l_lngcode VARCHAR(16) NOT NULL DEFAULT '',
  l_text TEXT NULL DEFAULT NULL,
  l_hint TEXT NULL DEFAULT NULL,
  l_caption TEXT NULL DEFAULT NULL,
  PRIMARY KEY (l_id),
  KEY ix_lng_lngcode (l_lngcode)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Rights to single controls: a control (keyed as in kv_lng) disabled for a login.
CREATE TABLE IF NOT EXISTS kv_visual_priv (
  vp_id INT NOT NULL AUTO_INCREMENT,
  vp_component VARCHAR(100) NOT NULL DEFAULT '',
  vp_classname VARCHAR(60) NOT NULL DEFAULT '',
  vp_parents VARCHAR(500) NOT NULL DEFAULT '',
  vp_loginname VARCHAR(80) NOT NULL DEFAULT '',
  PRIMARY KEY (vp_id),
  KEY ix_visual_priv_login (vp_loginname)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The version of the database: the row with the highest ver_id (a major and a minor number joined by
-- a point). The upgrade statements write it.
CREATE TABLE IF NOT EXISTS kv_version (
  ver_id INT NOT NULL AUTO_INCREMENT,
  ver_num VARCHAR(20) NOT NULL DEFAULT '',
  PRIMARY KEY (ver_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- One row at every login (loginlog_direction 1) and every logout (0) of an operator, with the
-- database's time, the workstation and its club.
CREATE TABLE IF NOT EXISTS kv_login_log (
  loginlog_id INT NOT NULL AUTO_INCREMENT,
  loginlog_login VARCHAR(80) NOT NULL DEFAULT '',
  loginlog_direction TINYINT NOT NULL DEFAULT 1,
  loginlog_date DATETIME NULL DEFAULT NULL,
  loginlog_munkaall VARCHAR(100) NOT NULL DEFAULT '',
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (loginlog_id),
  KEY ix_login_log_login_date (loginlog_login, loginlog_date),
  KEY ix_login_log_date (loginlog_date)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- One row at every successful login: when and where the program was used.
CREATE TABLE IF NOT EXISTS kv_date_log (
  dl_id INT NOT NULL AUTO_INCREMENT,
  dl_date DATETIME NULL DEFAULT NULL,
  dl_munkaall VARCHAR(100) NOT NULL DEFAULT '',
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (dl_id),
  KEY ix_date_log_date (dl_date)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Known given names (the member-list import tells given names from surnames by them).
CREATE TABLE IF NOT EXISTS kv_nevek (
  nev_id INT NOT NULL AUTO_INCREMENT,
  nev VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (nev_id),
  KEY ix_nevek_nev (nev)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- One row for every unit of work that wrote, inserted in its own transaction just before its COMMIT:
-- when the answer to a COMMIT is lost, the program looks the token up on a new session to learn
-- whether the unit committed. Rows older than a day are removed at login.
CREATE TABLE IF NOT EXISTS kv_unit_token (
  ut_token CHAR(32) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
  ut_time DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (ut_token),
  KEY ix_unit_token_time (ut_time)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Locks that put one kind of work of every workstation in turn (the database upgrade, a group's member
-- import), also on the nodes of a cluster, where the server's own named locks hold on one node only:
-- one row per lock, held by lk_owner (its holder's token) until lk_until (UTC). The holder renews it
-- while it works and deletes it when done; a row whose time has passed holds nothing.
CREATE TABLE IF NOT EXISTS kv_lock (
  lk_name VARCHAR(100) NOT NULL,
  lk_owner CHAR(32) CHARACTER SET ascii COLLATE ascii_bin NOT NULL DEFAULT '',
  lk_holder VARCHAR(200) NOT NULL DEFAULT '',
  lk_until DATETIME NOT NULL,
  PRIMARY KEY (lk_name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
