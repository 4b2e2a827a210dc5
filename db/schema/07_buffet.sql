-- Tables of the buffet, products and stock.

-- Product categories: ck_name is a message key shown in the current language. Ids 1 to 4 carry fixed
-- behaviour (sold at the buffet, counted at stocktaking, lendable).
CREATE TABLE IF NOT EXISTS kv_cikkkat (
  ck_id INT NOT NULL,
  ck_name VARCHAR(50) NOT NULL DEFAULT '',
  PRIMARY KEY (ck_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- VAT rates; afa_percent is the rate as a fraction (0.27 for 27 %).
CREATE TABLE IF NOT EXISTS kv_afa (
  afa_id INT NOT NULL AUTO_INCREMENT,
  afa_percent DECIMAL(7,4) NOT NULL DEFAULT 0,
  afa_text VARCHAR(20) NOT NULL DEFAULT '',
  PRIMARY KEY (afa_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Product groups: the touch buttons of the buffet and the group pick lists.
CREATE TABLE IF NOT EXISTS kv_cikkcsop (
  ccs_id INT NOT NULL AUTO_INCREMENT,
  ccs_name VARCHAR(100) NOT NULL DEFAULT '',
  ccs_ikon VARCHAR(255) NOT NULL DEFAULT '',
  ccs_bufe TINYINT NOT NULL DEFAULT 0,
  ccs_berletminta TINYINT NOT NULL DEFAULT 0,
  ccs_button VARCHAR(50) NOT NULL DEFAULT '',
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ccs_id),
  KEY ix_cikkcsop_name (ccs_name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Products. c_vonalkod is the product's own bar code ("000000" and the id for a new product);
-- c_icon is "group folder\file" under the icon folder; c_inaktiv 1 takes a product off every list.
CREATE TABLE IF NOT EXISTS kv_cikk (
  c_id INT NOT NULL AUTO_INCREMENT,
  c_name VARCHAR(100) NOT NULL DEFAULT '',
  c_csid INT NOT NULL DEFAULT 0,
  c_kategoria INT NOT NULL DEFAULT 0,
  c_afa INT NOT NULL DEFAULT 0,
  c_vonalkod VARCHAR(50) NOT NULL DEFAULT '',
  c_icon VARCHAR(255) NOT NULL DEFAULT '',
  c_button VARCHAR(50) NOT NULL DEFAULT '',
  c_min DECIMAL(15,4) NOT NULL DEFAULT 0,
  c_max DECIMAL(15,4) NOT NULL DEFAULT 0,
  c_stand TINYINT NOT NULL DEFAULT 0,
  c_percek INT NOT NULL DEFAULT 0,
  c_mach_type INT NOT NULL DEFAULT 0,
  c_vtsz INT NOT NULL DEFAULT 0,
  c_utolsobeker DECIMAL(15,4) NOT NULL DEFAULT 0,
  c_inaktiv TINYINT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (c_id),
  KEY ix_cikk_name (c_name),
  KEY ix_cikk_vonalkod (c_vonalkod),
  KEY ix_cikk_csid (c_csid),
  KEY ix_cikk_inaktiv (c_inaktiv, c_name),
  KEY ix_cikk_mach_type (c_mach_type)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The gross price of a product in a price category: one row per pair.
CREATE TABLE IF NOT EXISTS kv_cikkarak (
  car_cikk INT NOT NULL,
  car_arkat INT NOT NULL,
  car_brutto DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (car_cikk, car_arkat),
  KEY ix_cikkarak_arkat (car_arkat)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Further bar codes of a product, found before the products' own codes.
CREATE TABLE IF NOT EXISTS kv_cikk_vonalkod (
  cv_id INT NOT NULL AUTO_INCREMENT,
  cv_cikk_id INT NOT NULL DEFAULT 0,
  cv_vonalkod VARCHAR(50) NOT NULL DEFAULT '',
  PRIMARY KEY (cv_id),
  KEY ix_cikk_vonalkod_code (cv_vonalkod),
  KEY ix_cikk_vonalkod_cikk (cv_cikk_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Store restrictions of a product: cr_mozg / cr_bevet 1 allowed, 2 refused (transfers into the store,
-- goods receipts into it). No row: both allowed.
CREATE TABLE IF NOT EXISTS kv_cikk_mozg_rakt (
  cr_id INT NOT NULL AUTO_INCREMENT,
  cr_cikkid INT NOT NULL DEFAULT 0,
  cr_raktarid INT NOT NULL DEFAULT 0,
  cr_mozg TINYINT NOT NULL DEFAULT 1,
  cr_bevet TINYINT NOT NULL DEFAULT 1,
  PRIMARY KEY (cr_id),
  UNIQUE KEY ux_cikk_mozg_rakt (cr_cikkid, cr_raktarid),
  KEY ix_cikk_mozg_rakt_rakt (cr_raktarid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Stores; their ids are unique over all clubs. rakt_rev is raised by the save and the close of a
-- stocktaking of the store: the write that orders them, on one server and on the nodes of a cluster.
CREATE TABLE IF NOT EXISTS kv_raktarak (
  rakt_id INT NOT NULL AUTO_INCREMENT,
  rakt_name VARCHAR(100) NOT NULL DEFAULT '',
  kv_klubid INT NOT NULL DEFAULT 0,
  rakt_rev INT UNSIGNED NOT NULL DEFAULT 0,
  PRIMARY KEY (rakt_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Stock on hand: one row per store and product, created by the first movement and changed only by
-- stock movements (and the recalculation). May be negative.
CREATE TABLE IF NOT EXISTS kv_raktmenny (
  rm_rakt INT NOT NULL,
  rm_cikk INT NOT NULL,
  rm_menny DECIMAL(15,4) NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (rm_rakt, rm_cikk),
  KEY ix_raktmenny_cikk (rm_cikk)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Buffet sales (heads), their lines and the open carts, each of a client (0: no client). A sale line
-- lowers the stock of its product in its store by its quantity; a reversing line carries the negated
-- quantity. A head is normal, reversed (bh_stornozott, bh_kovetkezmeny its counter-head) or a
-- counter-head (bh_storno, bh_elozmeny the reversed head); a new head is neither invoiced nor linked.
CREATE TABLE IF NOT EXISTS kv_bufehead (
  bh_id INT NOT NULL AUTO_INCREMENT,
  bh_user INT NOT NULL DEFAULT 0,
  bh_date DATETIME NULL DEFAULT NULL,
  bh_summa DECIMAL(15,4) NOT NULL DEFAULT 0,
  bh_storno TINYINT NOT NULL DEFAULT 0,
  bh_stornozott TINYINT NOT NULL DEFAULT 0,
  bh_stornodate DATETIME NULL DEFAULT NULL,
  bh_login VARCHAR(80) NOT NULL DEFAULT '',
  bh_elozmeny INT NOT NULL DEFAULT 0,
  bh_kovetkezmeny INT NOT NULL DEFAULT 0,
  bh_kp INT NOT NULL DEFAULT 0,
  bh_visszaforgat DECIMAL(15,4) NOT NULL DEFAULT 0,
  bh_penztar INT NOT NULL DEFAULT 0,
  bh_penztetel INT NOT NULL DEFAULT 0,
  bh_szamla INT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (bh_id),
  KEY ix_bufehead_user (bh_user, bh_date),
  KEY ix_bufehead_date (bh_date),
  KEY ix_bufehead_club_date (kv_klubid, bh_date)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE IF NOT EXISTS kv_bufe (
  b_id INT NOT NULL AUTO_INCREMENT,
  b_head INT NOT NULL DEFAULT 0,
  b_userid INT NOT NULL DEFAULT 0,
  b_cikk INT NOT NULL DEFAULT 0,
  b_date DATETIME NULL DEFAULT NULL,
  b_enetto DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_ebrutto DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_menny DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_netto DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_brutto DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_afa INT NOT NULL DEFAULT 0,
  b_visszaforgat DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_kedvezmeny DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_arkat INT NOT NULL DEFAULT 0,
  b_raktar INT NOT NULL DEFAULT 0,
  b_kedv DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_kedvo DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_vkedv DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_vkedvo DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_akar DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_visszaear DECIMAL(15,4) NOT NULL DEFAULT 0,
  b_ervenyes INT NOT NULL DEFAULT 1,
  b_szamla INT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (b_id),
  KEY ix_bufe_head (b_head),
  KEY ix_bufe_arkat (b_arkat),
  KEY ix_bufe_user (b_userid),
  KEY ix_bufe_cikk (b_cikk),
  KEY ix_bufe_stock (b_raktar, b_cikk, b_menny)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The open carts: one row per product, store and net unit price of a client; every desk that serves
-- the client sees and changes the same cart.
CREATE TABLE IF NOT EXISTS kv_bufe_temp (
  bt_id INT NOT NULL AUTO_INCREMENT,
  bt_userid INT NOT NULL DEFAULT 0,
  bt_cikk INT NOT NULL DEFAULT 0,
  bt_date DATETIME NULL DEFAULT NULL,
  bt_enetto DECIMAL(15,4) NOT NULL DEFAULT 0,
  bt_ebrutto DECIMAL(15,4) NOT NULL DEFAULT 0,
  bt_menny DECIMAL(15,4) NOT NULL DEFAULT 0,
  bt_netto DECIMAL(15,4) NOT NULL DEFAULT 0,
  bt_brutto DECIMAL(15,4) NOT NULL DEFAULT 0,
  bt_afa INT NOT NULL DEFAULT 0,
  bt_visszaforgat DECIMAL(15,4) NOT NULL DEFAULT 0,
  bt_kedvezmeny DECIMAL(15,4) NOT NULL DEFAULT 0,
  bt_arkat INT NOT NULL DEFAULT 0,
  bt_raktar INT NOT NULL DEFAULT 0,
  bt_kedv DECIMAL(15,4) NOT NULL DEFAULT 0,
  bt_kedvo DECIMAL(15,4) NOT NULL DEFAULT 0,
  bt_vkedv DECIMAL(15,4) NOT NULL DEFAULT 0,
  bt_vkedvo DECIMAL(15,4) NOT NULL DEFAULT 0,
  bt_akar DECIMAL(15,4) NOT NULL DEFAULT 0,
  bt_visszaear DECIMAL(15,4) NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (bt_id),
  KEY ix_bufe_temp_user (bt_userid, bt_cikk, bt_raktar),
  KEY ix_bufe_temp_cikk (bt_cikk),
  KEY ix_bufe_temp_arkat (bt_arkat)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The cash items of a sale (its document), for the reversal of a mixed payment.
CREATE INDEX IF NOT EXISTS ix_ptetel_document ON kv_ptetel (pt_okid, pt_type);

-- Goods receipt types: btyp_name is a message key. Type 1 books its money on a register, type 3 is
-- written by the stocktaking close.
CREATE TABLE IF NOT EXISTS kv_bevet_typ (
  btyp_id INT NOT NULL,
  btyp_name VARCHAR(50) NOT NULL DEFAULT '',
  PRIMARY KEY (btyp_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The pending receipt lines of each login: one line per store and product, shared by every desk where
-- the login works, until its receipt is committed.
CREATE TABLE IF NOT EXISTS kv_bevet_temp (
  bet_id INT NOT NULL AUTO_INCREMENT,
  bet_login VARCHAR(80) NOT NULL DEFAULT '',
  bet_date DATETIME NULL DEFAULT NULL,
  bet_raktar INT NOT NULL DEFAULT 0,
  bet_cikk INT NOT NULL DEFAULT 0,
  bet_menny DECIMAL(15,4) NOT NULL DEFAULT 0,
  bet_bekerar DECIMAL(15,4) NOT NULL DEFAULT 0,
  bet_bekersum DECIMAL(15,4) NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (bet_id),
  UNIQUE KEY ux_bevet_temp_line (bet_login, bet_raktar, bet_cikk),
  KEY ix_bevet_temp_cikk (bet_cikk)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Goods receipts (heads) and their lines; the lines of receipts, of their reversals (negated) and of
-- stocktaking differences. Each line moves the stock by its quantity read as a whole number (an exact
-- half to the even neighbour). A head is reversed by a second head (beh_storno 1, beh_elozmeny the
-- reversed one) that marks the reversed one (beh_stornozott 1, beh_kovetkezmeny); beh_stornodate is
-- NULL until then. beh_ptetel is the cash item booked for the head (0: none), beh_kp its payment mode
-- (1 cash, 2 transfer, 3 none; 0 on stocktaking receipts).
CREATE TABLE IF NOT EXISTS kv_bevet_head (
  beh_id INT NOT NULL AUTO_INCREMENT,
  beh_date DATETIME NULL DEFAULT NULL,
  beh_summa DECIMAL(15,4) NOT NULL DEFAULT 0,
  beh_stornozott TINYINT NOT NULL DEFAULT 0,
  beh_storno TINYINT NOT NULL DEFAULT 0,
  beh_stornodate DATETIME NULL DEFAULT NULL,
  beh_login VARCHAR(80) NOT NULL DEFAULT '',
  beh_typ INT NOT NULL DEFAULT 0,
  beh_elozmeny INT NOT NULL DEFAULT 0,
  beh_kovetkezmeny INT NOT NULL DEFAULT 0,
  beh_penztar INT NOT NULL DEFAULT 0,
  beh_ptetel INT NOT NULL DEFAULT 0,
  beh_kp INT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (beh_id),
  KEY ix_bevet_head_date (beh_date),
  KEY ix_bevet_head_ptetel (beh_ptetel)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE IF NOT EXISTS kv_bevetelezes (
  be_id INT NOT NULL AUTO_INCREMENT,
  be_hid INT NOT NULL DEFAULT 0,
  be_date DATETIME NULL DEFAULT NULL,
  be_raktar INT NOT NULL DEFAULT 0,
  be_cikk INT NOT NULL DEFAULT 0,
  be_menny DECIMAL(15,4) NOT NULL DEFAULT 0,
  be_bekerar DECIMAL(15,4) NOT NULL DEFAULT 0,
  be_bekersum DECIMAL(15,4) NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (be_id),
  KEY ix_bevetelezes_head (be_hid),
  KEY ix_bevetelezes_cikk (be_cikk),
  KEY ix_bevetelezes_stock (be_raktar, be_cikk, be_menny)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Stocktakings (heads: kv_lezart 0 open, 1 closed, 2 voided; kv_bevetid the goods receipt of type 3
-- that the close booked) and their lines (ste_id is the head): the book quantity read when it was
-- saved, the counted quantity and their difference.
CREATE TABLE IF NOT EXISTS kv_stand (
  kv_id INT NOT NULL AUTO_INCREMENT,
  kv_datum DATETIME NULL DEFAULT NULL,
  kv_login VARCHAR(80) NOT NULL DEFAULT '',
  kv_lezart TINYINT NOT NULL DEFAULT 0,
  kv_rakt INT NOT NULL DEFAULT 0,
  kv_bevetid INT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (kv_id),
  KEY ix_stand_rakt (kv_rakt, kv_lezart),
  KEY ix_stand_datum (kv_datum)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE IF NOT EXISTS kv_standelteres (
  ste_id INT NOT NULL DEFAULT 0,
  ste_cikkid INT NOT NULL DEFAULT 0,
  ste_prgmenny DECIMAL(15,4) NOT NULL DEFAULT 0,
  ste_realmenny DECIMAL(15,4) NOT NULL DEFAULT 0,
  ste_mennydiff DECIMAL(15,4) NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  KEY ix_standelteres_head (ste_id),
  KEY ix_standelteres_cikk (ste_cikkid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The share of each login of the shift before a stocktaking in the value of its differences at sale
-- price: negative for a shortage, positive for a surplus.
CREATE TABLE IF NOT EXISTS kv_logintart (
  lt_id INT NOT NULL AUTO_INCREMENT,
  lt_login VARCHAR(80) NOT NULL DEFAULT '',
  lt_stand INT NOT NULL DEFAULT 0,
  lt_tartozas DECIMAL(15,2) NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (lt_id),
  KEY ix_logintart_stand (lt_stand),
  KEY ix_logintart_login (lt_login)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Transfers between stores (heads: tmh_closed 1 once their lines have moved the stock) and their
-- lines, each from tmt_rakt into tmt_raktto. tmh_rev is raised by every line added or taken out: the
-- write that orders it with the close, on one server and on the nodes of a cluster.
CREATE TABLE IF NOT EXISTS kv_tm_head (
  tmh_id INT NOT NULL AUTO_INCREMENT,
  tmh_date DATETIME NULL DEFAULT NULL,
  tmh_login VARCHAR(80) NOT NULL DEFAULT '',
  tmh_closed TINYINT NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  tmh_rev INT UNSIGNED NOT NULL DEFAULT 0,
  PRIMARY KEY (tmh_id),
  KEY ix_tm_head_date (tmh_date)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

CREATE TABLE IF NOT EXISTS kv_tm_tetel (
  tmt_id INT NOT NULL AUTO_INCREMENT,
  tmt_headid INT NOT NULL DEFAULT 0,
  tmt_cikkid INT NOT NULL DEFAULT 0,
  tmt_rakt INT NOT NULL DEFAULT 0,
  tmt_raktto INT NOT NULL DEFAULT 0,
  tmt_menny DECIMAL(15,2) NOT NULL DEFAULT 0,
  kv_klubid INT NOT NULL DEFAULT 0,
  PRIMARY KEY (tmt_id),
  KEY ix_tm_tetel_head (tmt_headid),
  KEY ix_tm_tetel_cikk (tmt_cikkid),
  KEY ix_tm_tetel_from (tmt_rakt, tmt_cikkid),
  KEY ix_tm_tetel_to (tmt_raktto, tmt_cikkid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
